// The item's document: natural sizes of inline pictures, pictures fetched
// through Qt Quick's pixmap cache, and what is never fetched.
#include <atomic>
#include <memory>
#include <thread>

#include <QBuffer>
#include <QMutex>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickAsyncImageProvider>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextImageFormat>
#include <private/qquickpixmapcache_p.h>

#include <gtest/gtest.h>

#include "heldimageprovider.h"
#include "logcapture.h"
#include "quicktextdocument.h"

namespace {

// Builds an image format for a picture name, setting width or height only when given; a negative
// argument leaves that side unset, so the tests can tell "no size" apart from a size of zero.
QTextImageFormat imageFormat(const QString &name, qreal width = -1, qreal height = -1)
{
    QTextImageFormat format;
    format.setName(name);
    if (width >= 0)
        format.setWidth(width);
    if (height >= 0)
        format.setHeight(height);
    return format;
}

using editortest::HeldProvider;

QImage picture(int width, int height)
{
    return editortest::redPicture(width, height);
}

struct Document : ::testing::Test
{
    Document()
    {
        provider = new HeldProvider;
        // The engine takes ownership of the provider; the fixture keeps the raw pointer only to
        // count requests and release answers.
        engine.addImageProvider(QStringLiteral("held"), provider);
        doc = new QuickTextDocumentWithImageResources(&item);
    }
    // Gives the item the engine's root context. Only tests that call this can reach the held
    // provider or any other engine-backed loading.
    void attachContext() { QQmlEngine::setContextForObject(&item, engine.rootContext()); }

    QQmlEngine engine;
    HeldProvider *provider;
    QQuickItem item;
    QuickTextDocumentWithImageResources *doc;
};

} // namespace

TEST_F(Document, IntrinsicSizeTable)
{
    // Registered resources are looked up by name, so these two pictures need no fetch: p400 is
    // 400x300 and p200 is 200x100.
    doc->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("p400")), picture(400, 300));
    doc->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("p200")), picture(200, 100));
    struct Case { QTextImageFormat format; QSizeF size; };
    // Worked cases: p400 with width 100 keeps its ratio, 100*300/400 = 75. For p200 with width 0.4
    // and height 50, the expected 100x50 is what height 50 alone gives (50*200/100), so that width
    // has no effect. Height 150 on p400 gives 150*400/300 = 200 wide. 30.5x40.4 is rounded to
    // 31x40. A missing picture is 16x16, and a given width replaces only its 16 wide.
    const Case cases[] = {
        { imageFormat("p400", 100), QSizeF(100, 75) },
        { imageFormat("p200", 0.4, 50), QSizeF(100, 50) },
        { imageFormat("p400", -1, 150), QSizeF(200, 150) },
        { imageFormat("p400"), QSizeF(400, 300) },
        { imageFormat("p400", 30.5, 40.4), QSizeF(31, 40) },
        { imageFormat("missing"), QSizeF(16, 16) },
        { imageFormat("missing", 50), QSizeF(50, 16) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format.name().toStdString());
        EXPECT_EQ(doc->intrinsicSize(doc, 0, c.format), c.size);
    }
    // A format that is not an image format gets an invalid size, not the 16x16 used for a missing
    // picture.
    EXPECT_FALSE(doc->intrinsicSize(doc, 0, QTextCharFormat()).isValid());

    // The document's own layout asks the same for the pictures it places.
    QTextCursor cursor(doc);
    cursor.insertImage(imageFormat("p400", 100));
    doc->setTextWidth(500);
    // Asking for the block's rectangle forces the layout to lay the block out, so lineAt(0) exists
    // below.
    doc->documentLayout()->blockBoundingRect(doc->firstBlock());
    // The line is as tall as the picture's scaled height of 75 plus the font's descent, which
    // shows the layout used the same 100x75 that intrinsicSize gave.
    EXPECT_DOUBLE_EQ(doc->firstBlock().layout()->lineAt(0).height(), 75 + doc->firstBlock().layout()->lineAt(0).descent());
}

TEST_F(Document, UnloadablePictureWarnsOncePerUrl)
{
    attachContext();
    pennaro::test::LogCapture log;
    const QTextImageFormat format = imageFormat(QStringLiteral("image://nosuchprovider/x.png"));
    QSignalSpy loaded(doc, &QuickTextDocumentWithImageResources::imagesLoaded);
    EXPECT_EQ(doc->intrinsicSize(doc, 0, format), QSizeF(16, 16));
    // Loading may fail at once or later. The test waits for imagesLoaded only when neither the
    // signal nor the warning has appeared yet.
    if (loaded.isEmpty() && log.count(QStringLiteral("nosuchprovider")) == 0) {
        ASSERT_TRUE(loaded.wait(5000));
    }
    EXPECT_EQ(doc->intrinsicSize(doc, 0, format), QSizeF(16, 16));
    EXPECT_EQ(doc->intrinsicSize(doc, 0, format), QSizeF(16, 16));
    // Three lookups of the same failing URL produce exactly one warning.
    EXPECT_EQ(log.count(QStringLiteral("nosuchprovider")), 1);

    // Once per process: another document says nothing more.
    QQuickItem other;
    QQmlEngine::setContextForObject(&other, engine.rootContext());
    QuickTextDocumentWithImageResources second(&other);
    second.image(format);
    // Lets any late failure of the second document's load arrive before the warning count is
    // checked again.
    QTest::qWait(50);
    second.image(format);
    EXPECT_EQ(log.count(QStringLiteral("nosuchprovider")), 1);
}

TEST_F(Document, TwoPendingPicturesGiveOneImagesLoaded)
{
    attachContext();
    QSignalSpy loaded(doc, &QuickTextDocumentWithImageResources::imagesLoaded);
    // The held provider answers only when the test releases a response, so both pictures stay
    // pending at first.
    const QTextImageFormat a = imageFormat(QStringLiteral("image://held/a"));
    const QTextImageFormat b = imageFormat(QStringLiteral("image://held/b"));
    EXPECT_TRUE(doc->image(a).isNull());
    EXPECT_TRUE(doc->image(b).isNull());
    // Both lookups returned null at once and started two requests.
    ASSERT_TRUE(QTest::qWaitFor([&] { return provider->requests() == 2; }));
    provider->response(0)->release();
    // After only the first answer, imagesLoaded must not have fired; it waits until no picture is
    // pending.
    QTest::qWait(100);
    EXPECT_EQ(loaded.count(), 0);
    provider->response(1)->release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.count() == 1; }));
    // Waits a little longer to show that the two answers gave exactly one signal, not one each.
    QTest::qWait(50);
    EXPECT_EQ(loaded.count(), 1);
    // The held provider's picture is 20x10, so width 40 scales b to 40x20. The request count
    // staying at 2 shows these answers come from what is already loaded.
    EXPECT_EQ(doc->image(a).size(), QSize(20, 10));
    EXPECT_EQ(doc->intrinsicSize(doc, 0, imageFormat(QStringLiteral("image://held/b"), 40)), QSizeF(40, 20));
    EXPECT_EQ(provider->requests(), 2);

    // The scene graph's render thread only looks up what is here; what it
    // missed is requested afterwards on the GUI thread, once.
    QImage onRenderThread;
    // Starts non-null, so the isNull check below proves the thread really stored a null image.
    QImage unknownOnRenderThread(1, 1, QImage::Format_ARGB32);
    // Runs the lookups off the GUI thread: a known picture is found, while an unknown one gives
    // null and, as the checks below show, starts no request on that thread.
    std::thread render([&] {
        onRenderThread = doc->image(a);
        unknownOnRenderThread = doc->image(imageFormat(QStringLiteral("image://held/c")));
        doc->image(imageFormat(QStringLiteral("image://held/c")));
    });
    render.join();
    EXPECT_EQ(onRenderThread.size(), QSize(20, 10));
    EXPECT_TRUE(unknownOnRenderThread.isNull());
    // Right after the join nothing has been requested yet; the missed picture is asked for later
    // from the GUI event loop.
    EXPECT_EQ(provider->requests(), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return provider->requests() == 3; }));
    QTest::qWait(50);
    // The render thread looked up picture c twice, but only one request follows.
    EXPECT_EQ(provider->requests(), 3);
}

// While the item paints on the GUI thread the document only looks up too.
TEST_F(Document, LookupOnlyRequestsNothingUntilTheEventLoopRuns)
{
    attachContext();
    // With lookup-only set, a miss returns null and requests nothing. The request happens only
    // once the event loop runs, even after the flag is cleared again.
    doc->setLookupOnly(true);
    EXPECT_TRUE(doc->image(imageFormat(QStringLiteral("image://held/d"))).isNull());
    doc->setLookupOnly(false);
    EXPECT_EQ(provider->requests(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return provider->requests() == 1; }));
}

TEST_F(Document, NewBaseUrlThrowsPicturesAwaySameOneDoesNot)
{
    attachContext();
    doc->setBaseUrl(QUrl(QStringLiteral("file:///pages/one.qml")));
    const QTextImageFormat a = imageFormat(QStringLiteral("image://held/kept"));
    doc->image(a);
    ASSERT_TRUE(QTest::qWaitFor([&] { return provider->requests() == 1; }));
    QSignalSpy loaded(doc, &QuickTextDocumentWithImageResources::imagesLoaded);
    provider->response(0)->release();
    ASSERT_TRUE(loaded.wait(5000));

    doc->setBaseUrl(QUrl(QStringLiteral("file:///pages/one.qml")));
    // Purging Qt Quick's pixmap cache means a later hit can come only from the document's own copy
    // of the picture.
    QQuickPixmap::purgeCache();
    EXPECT_FALSE(doc->image(a).isNull()) << "kept: the same base URL changes nothing";
    EXPECT_EQ(provider->requests(), 1);

    // A different base URL drops the document's pictures, so the lookup misses and a second
    // request follows.
    doc->setBaseUrl(QUrl(QStringLiteral("file:///pages/two.qml")));
    QQuickPixmap::purgeCache();
    EXPECT_TRUE(doc->image(a).isNull()) << "asked for again";
    EXPECT_TRUE(QTest::qWaitFor([&] { return provider->requests() == 2; }));
}

TEST_F(Document, LocalAndEmptyNamesAreNeverFetched)
{
    attachContext();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("pic.png"));
    ASSERT_TRUE(picture(8, 8).save(file));
    // The base URL itself names a readable picture: an empty name resolves
    // to it, and must still give nothing.
    doc->setBaseUrl(QUrl::fromLocalFile(file));
    pennaro::test::LogCapture log;
    // Covers the empty name, a relative name, a file URL, a plain path and a qrc URL. Each must
    // give null, and none may log anything.
    for (const QString &name : { QString(), QStringLiteral("pic.png"), QUrl::fromLocalFile(file).toString(),
             file, QStringLiteral("qrc:/nothing.png") }) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(doc->image(imageFormat(name)).isNull());
    }
    QTest::qWait(50);
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('\n').toStdString();

    // Inline data is read.
    QByteArray png;
    QBuffer buffer(&png);
    picture(3, 2).save(&buffer, "PNG");
    // Only data URLs are decoded in place: a 3x2 PNG encoded as base64 comes back at its own size.
    const QString dataUrl = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
    EXPECT_EQ(doc->image(imageFormat(dataUrl)).size(), QSize(3, 2));
}

TEST_F(Document, WithoutQmlContextRemotePicturesStayMissing)
{
    // Without attachContext the item has no engine, so a remote URL is never loaded. It stays null
    // with the missing size of 16x16.
    const QTextImageFormat remote = imageFormat(QStringLiteral("http://127.0.0.1:9/x.png"));
    EXPECT_TRUE(doc->image(remote).isNull());
    EXPECT_EQ(doc->intrinsicSize(doc, 0, remote), QSizeF(16, 16));
    EXPECT_EQ(provider->requests(), 0);
}

TEST(QuickTextDocument, FollowsTheItemsDocument)
{
    QQuickItem item;
    auto *doc = new QuickTextDocumentWithImageResources(&item);
    // The document comes with undo and redo turned off.
    EXPECT_FALSE(doc->isUndoRedoEnabled());
    // The handle finds the document through the item it is given, and takes that item as its
    // parent.
    QuickTextDocument handle(&item);
    EXPECT_EQ(handle.textDocument(), doc);
    EXPECT_EQ(handle.parent(), &item);
    delete doc;
    // Deleting the document leaves the handle returning null, not a dangling pointer.
    EXPECT_EQ(handle.textDocument(), nullptr);
}
