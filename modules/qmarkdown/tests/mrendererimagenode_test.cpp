// Picture nodes: cached pictures, downloads from a loopback HTTP server,
// bytes that are no picture, refused addresses and sizes, and completions
// that arrive after the page or the placeholder has gone.
#include "fakecachedelegate.h"
#include "fakeeditorhost.h"
#include "fakerendererdelegate.h"
#include "logcapture.h"
#include "loopbackhttpserver.h"
#include "mtextformatproperty.h"
#include "render/mrendererimagenode.h"
#include "renderhelpers.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QTcpSocket>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>

#include <gtest/gtest.h>

using pennaro::test::FakeCacheDelegate;
using pennaro::test::FakeEditorHost;
using pennaro::test::LoopbackHttpServer;
using pennaro::test::WaitUntil;

namespace {

// Encodes a solid picture as real PNG bytes, so decoding gives exactly width by height pixels; the
// same bytes serve as cache entries and as server bodies.
QByteArray PngBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

// Bitwise checksum that starts from all ones and inverts the result; PngChunk needs it because
// each chunk ends with a checksum of its type and data.
quint32 Crc32(const QByteArray &bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        crc ^= static_cast<quint8>(byte);
        // `0u - (crc & 1u)` is all ones when the low bit is set and zero otherwise, so the
        // constant is mixed in only for odd values, without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray BigEndian(quint32 value)
{
    // Most significant byte first: for 0x01020304 the shifts 24, 16, 8 and 0 give the bytes 01 02
    // 03 04.
    QByteArray bytes(4, 0);
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>(value >> (24 - 8 * i));
    return bytes;
}

QByteArray PngChunk(const QByteArray &type, const QByteArray &data)
{
    // A chunk is length, type, data and checksum, and the length counts the data only: the empty
    // IEND chunk is four zero bytes, its type and its checksum, twelve bytes in all.
    return BigEndian(data.size()) + type + data + BigEndian(Crc32(type + data));
}

// A small PNG file whose header claims the size; its pixel data is a stub.
QByteArray PngHeader(quint32 width, quint32 height)
{
    // Only the claimed width and height change between calls, so the refused-size cases differ in
    // nothing but those two numbers.
    return QByteArray::fromHex("89504e470d0a1a0a")
        + PngChunk("IHDR", BigEndian(width) + BigEndian(height) + QByteArray::fromHex("0802000000"))
        + PngChunk("IDAT", QByteArray::fromHex("789c030000000001")) + PngChunk("IEND", {});
}

QByteArray PictureXhtml(const QString &url)
{
    // The picture stands between "ab" and "cd", at position 2 of the first block; tests look it up
    // there and compare the block with kPlaceholderText or with the fallback "ab![A](url)cd".
    return QStringLiteral("<p>ab<img src=\"%1\" alt=\"A\"/>cd</p>").arg(url).toUtf8();
}

// The image format of the character at `position`, or an invalid format.
QTextImageFormat ImageAt(QTextDocument *document, int position)
{
    // QTextCursor::charFormat reports the format of the character before the cursor, so the cursor
    // goes one past `position` to read the character at it.
    QTextCursor cursor(document);
    cursor.setPosition(position + 1);
    const QTextCharFormat format = cursor.charFormat();
    // A placeholder is also an image format, but it carries PicturePlaceholderProperty; it counts
    // as invalid here, so isValid() tells a loaded picture from one still waiting.
    return format.isImageFormat() && !format.hasProperty(silk::PicturePlaceholderProperty)
        ? format.toImageFormat()
        : QTextImageFormat();
}

QString FirstBlockText(FakeEditorHost &host)
{
    return host.document()->begin().text();
}

// Finished downloads delete themselves, with their network objects, from
// the event loop; they must be gone before the application is.
class DrainFinishedDownloads : public testing::Environment
{
public:
    void TearDown() override
    {
        // Several rounds let a deletion that posts more work finish too; sendPostedEvents delivers
        // the deleteLater requests that processEvents alone may leave pending.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
};

// gtest owns the environment added at static initialisation and runs its TearDown once after all
// tests.
testing::Environment *const kDrainFinishedDownloads
    = testing::AddGlobalTestEnvironment(new DrainFinishedDownloads);

// A page put in place of the document's empty block, its tasks run when
// the test says.
MRendererTreeOptions DeferredTasks(pennaro::test::FakeRendererDelegate *delegate)
{
    MRendererTreeOptions options;
    // With deferTasks the picture's work waits in the delegate until runTasks, so a test can edit
    // the document or switch the page in between.
    options.deferTasks = true;
    options.deletePrevious = true;
    options.delegate = delegate;
    return options;
}

// The block holds one object replacement character between "ab" and "cd" both while the picture
// waits and once it is in, so only ImageAt tells the two states apart.
const QString kPlaceholderText
    = QStringLiteral("ab") + QChar(QChar::ObjectReplacementCharacter) + "cd";

TEST(PictureNode, CachedPictureIsInsertedInsideTheRenderPass)
{
    FakeCacheDelegate cache;
    const QString url = "http://127.0.0.1:9/cached.png";
    cache.images.insert(url, PngBytes(40, 20));
    FakeEditorHost host(1, &cache);
    // The picture comes from the cache during the render pass: no loading object is left, one
    // refresh happened, and width 40 and origin height 20 match PngBytes(40, 20).
    pennaro::test::RenderPage(&host, PictureXhtml(url));

    const QTextImageFormat image = ImageAt(host.document(), 2);
    ASSERT_TRUE(image.isValid());
    EXPECT_EQ(image.name(), url);
    EXPECT_EQ(image.toolTip(), "A");
    EXPECT_EQ(image.width(), 40);
    EXPECT_EQ(image.property(silk::ImageOriginHeightProperty).toDouble(), 20);
    EXPECT_FALSE(host.document()->resource(QTextDocument::ImageResource, QUrl(url)).isNull());
    EXPECT_EQ(FirstBlockText(host), kPlaceholderText);
    EXPECT_EQ(host.loadingObjects(), 0);
    EXPECT_EQ(host.refreshes(), 1);
    EXPECT_EQ(cache.storedImages, QStringList({ url }));
}

// What the markdown said around a picture stays with it for the save path:
// its title, and the link it stands in.
TEST(PictureNode, PictureKeepsItsTitleAndItsLink)
{
    FakeCacheDelegate cache;
    const QString url = "http://127.0.0.1:9/titled.png";
    cache.images.insert(url, PngBytes(4, 2));
    FakeEditorHost host(1, &cache);
    pennaro::test::RenderPage(&host,
        QStringLiteral(
            "<p>ab<a href=\"http://h/\" title=\"L\"><img src=\"%1\" alt=\"A\" title=\"Fig 1\"/></a>"
            "cd</p>")
            .arg(url)
            .toUtf8());
    const QTextImageFormat image = ImageAt(host.document(), 2);
    ASSERT_TRUE(image.isValid());
    EXPECT_EQ(image.toolTip(), "A");
    EXPECT_EQ(image.property(silk::PictureTitleProperty).toString(), "Fig 1");
    EXPECT_TRUE(image.isAnchor());
    EXPECT_EQ(image.anchorHref(), "http://h/");
    EXPECT_EQ(image.stringProperty(silk::LinkTitleProperty), "L");
}

TEST(PictureNode, DownloadedPictureReplacesExactlyItsPlaceholderLater)
{
    LoopbackHttpServer server;
    server.respond("/p.png", { "200 OK", PngBytes(30, 10) });
    // Holding the response keeps the download open while the test types before the placeholder.
    server.hold("/p.png");
    FakeCacheDelegate cache;
    FakeEditorHost host(1, &cache);
    pennaro::test::FakeRendererDelegate delegate;
    QTextCursor cursor(host.document());
    const MRendererTreeOptions options = DeferredTasks(&delegate);
    MThemePrivate::setScale(1);
    silk::MRendererTree *tree = insertNodeTree(
        1, &host, &cursor, xhtmlToNodeTree(PictureXhtml(server.url("/p.png"))), options);
    delegate.runTasks();
    ASSERT_TRUE(WaitUntil([&] { return server.requests.size() == 1; }));

    // Typing before the placeholder moves it.
    QTextCursor typing(host.document());
    // Two characters at position 0 move the placeholder from 2 to 4, so the picture must be looked
    // up at 4.
    typing.insertText("zz");
    server.release("/p.png");
    ASSERT_TRUE(WaitUntil([&] { return host.loadingObjects() == 0; }));

    EXPECT_EQ(FirstBlockText(host), "zz" + kPlaceholderText);
    EXPECT_TRUE(ImageAt(host.document(), 4).isValid());
    EXPECT_EQ(cache.storedImages, QStringList({ server.url("/p.png") }));
    // One task for text id 1 is queued, begun and ended, and no other call reaches the delegate.
    EXPECT_EQ(delegate.calls, QStringList({ "queue 1", "begin 1 1/1", "end 1 1/1" }));
    // The tree from insertNodeTree stays alive until the test destroys it.
    tree->destroy();
}

// The picture replaces its placeholder alone, not a combining mark after it.
TEST(PictureNode, DownloadedPictureKeepsTheCombiningMarkAfterIt)
{
    LoopbackHttpServer server;
    server.respond("/p.png", { "200 OK", PngBytes(30, 10) });
    FakeCacheDelegate cache;
    FakeEditorHost host(1, &cache);
    pennaro::test::FakeRendererDelegate delegate;
    QTextCursor cursor(host.document());
    const MRendererTreeOptions options = DeferredTasks(&delegate);
    // U+0301 follows the image directly; the finished block must keep it right after the picture's
    // character.
    const QString xhtml
        = QStringLiteral("<p>ab<img src=\"%1\" alt=\"A\"/>\u0301cd</p>").arg(server.url("/p.png"));
    silk::MRendererTree *tree
        = insertNodeTree(1, &host, &cursor, xhtmlToNodeTree(xhtml.toUtf8()), options);
    delegate.runTasks();
    ASSERT_TRUE(WaitUntil([&] { return host.loadingObjects() == 0; }));

    EXPECT_TRUE(ImageAt(host.document(), 2).isValid());
    EXPECT_EQ(FirstBlockText(host),
        QStringLiteral("ab") + QChar(QChar::ObjectReplacementCharacter) + QChar(0x0301) + "cd");
    tree->destroy();
}

TEST(PictureNode, DataAddressIsDecodedWithoutTheNetwork)
{
    // No cache delegate is given: the picture must come from the data address itself.
    FakeEditorHost host;
    const QString url = "data:image/png;base64," + PngBytes(8, 8).toBase64();
    pennaro::test::RenderPage(&host, PictureXhtml(url));
    ASSERT_TRUE(WaitUntil([&] { return host.loadingObjects() == 0; }));
    EXPECT_TRUE(ImageAt(host.document(), 2).isValid());
}

struct RefusedCase
{
    const char *name;
    // A path starting with '/' is served by the loopback server; anything else is used as the
    // address unchanged, with no route set up.
    const char *path; // served by the loopback server, or a whole address
    LoopbackHttpServer::Response response;
    const char *log; // a line the refusal writes
};

class PictureRefused : public testing::TestWithParam<RefusedCase>
{
};

// What cannot become a picture keeps the page's markdown for it.
TEST_P(PictureRefused, BecomesItsMarkdownText)
{
    LoopbackHttpServer server;
    QString url = GetParam().path;
    if (url.startsWith('/')) {
        server.respond(GetParam().path, GetParam().response);
        // Relative paths become full loopback addresses here, so the expected fallback text
        // carries the whole address.
        url = server.url(url);
    }
    FakeCacheDelegate cache;
    FakeEditorHost host(1, &cache);
    pennaro::test::LogCapture log;
    pennaro::test::RenderPage(&host, PictureXhtml(url));
    ASSERT_TRUE(WaitUntil([&] { return host.loadingObjects() == 0; }));
    // The fallback is the markdown image syntax with the alt text and the address as used.
    EXPECT_EQ(FirstBlockText(host), "ab![A](" + url + ")cd");
    EXPECT_TRUE(cache.storedImages.isEmpty());
    EXPECT_TRUE(log.contains(GetParam().log)) << log.lines().join('\n').toStdString();
}

// Each case must leave the markdown text, store nothing in the cache and write its log line;
// HtmlErrorPage is a successful response whose body is no picture.
const RefusedCase kRefusedCases[] = {
    { "HtmlErrorPage", "/page", { "200 OK", "<html><body>gone</body></html>" }, "main insert end" },
    { "NotFound", "/missing", { "404 Not Found", "" }, "[MPictureDownload] get data error:" },
    { "ServerError", "/broken", { "500 Internal Server Error", "oops" },
        "[MPictureDownload] get data error:" },
    // Headers that claim a picture far too large to decode.
    { "AbsurdPixelCount", "/huge.png", { "200 OK", PngHeader(20000, 20000) },
        "[MRendererImageNode] picture refused, size: QSize(20000, 20000)" },
    { "AbsurdSide", "/wide.png", { "200 OK", PngHeader(40000, 2) },
        "[MRendererImageNode] picture refused, size: QSize(40000, 2)" },
    { "BodyOverTheCap", "/endless", { "200 OK", "PNG", 1LL << 40 },
        "[MPictureDownload] body over" },
    { "FileAddress", "file:///etc/hostname", {}, "[MPictureDownload] refused address:" },
    { "RelativeAddress", "pictures/a.png", {}, "[MPictureDownload] refused address:" },
};

INSTANTIATE_TEST_SUITE_P(Pictures, PictureRefused, testing::ValuesIn(kRefusedCases),
    [](const testing::TestParamInfo<RefusedCase> &info) { return std::string(info.param.name); });

// The server of the cases above may go while a client still holds a
// connection open: a refused download's connection can close after the test
// has ended.
TEST(LoopbackServer, GoesWhileAClientStillHoldsItsConnection)
{
    // The client outlives the server's scope, so the server goes while the connection is still
    // open.
    QTcpSocket client;
    {
        LoopbackHttpServer server;
        server.respond("/endless", { "200 OK", "PNG", 1LL << 40 });
        client.connectToHost(QHostAddress::LocalHost, QUrl(server.url("/")).port());
        client.write("GET /endless HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        QByteArray answer;
        ASSERT_TRUE(WaitUntil([&] {
            answer += client.readAll();
            // The header's blank line followed by "PNG" shows that the body has started streaming.
            return answer.endsWith("\r\n\r\nPNG");
        }));
        // The connection must still be open when the server is destroyed, or the test would prove
        // nothing.
        EXPECT_EQ(client.state(), QAbstractSocket::ConnectedState);
    }
    EXPECT_TRUE(WaitUntil([&] { return client.state() == QAbstractSocket::UnconnectedState; }));
}

TEST(PictureNode, PageSwitchDuringTheDownloadDropsTheResult)
{
    LoopbackHttpServer server;
    server.respond("/p.png", { "200 OK", PngBytes(30, 10) });
    server.hold("/p.png");
    FakeCacheDelegate cache;
    FakeEditorHost host(1, &cache);
    pennaro::test::RenderPage(&host, PictureXhtml(server.url("/p.png")));
    ASSERT_TRUE(WaitUntil([&] { return server.requests.size() == 1; }));

    pennaro::test::LogCapture log;
    // The page id changes after the request but before the response, so the completion finds a
    // different id and must drop its result.
    host.setTextId(2);
    server.release("/p.png");
    ASSERT_TRUE(log.waitFor("insert image text id changed  1   2"));
    // The placeholder stays in place and nothing is cached for the superseded page.
    EXPECT_EQ(FirstBlockText(host), kPlaceholderText);
    EXPECT_TRUE(cache.storedImages.isEmpty());
}

// Tasks of a superseded page that start after the switch must not raise the
// new page's loading counter: it would never come down again.
TEST(PictureNode, TaskOfASupersededPageLeavesTheLoadingCounterAlone)
{
    FakeCacheDelegate cache;
    const QString url = "http://127.0.0.1:9/cached.png";
    cache.images.insert(url, PngBytes(4, 4));
    FakeEditorHost host(1, &cache);
    pennaro::test::FakeRendererDelegate delegate;
    QTextCursor cursor(host.document());
    MRendererTreeOptions options;
    options.deferTasks = true;
    options.delegate = &delegate;
    silk::MRendererTree *tree
        = insertNodeTree(1, &host, &cursor, xhtmlToNodeTree(PictureXhtml(url)), options);
    // The id changes before the task runs: the task begins and ends, but it neither looks anything
    // up in the cache nor raises the counter.
    host.setTextId(2);
    delegate.runTasks();
    EXPECT_EQ(host.loadingObjects(), 0);
    EXPECT_TRUE(cache.imageLookups.isEmpty());
    EXPECT_EQ(delegate.calls, QStringList({ "queue 1", "begin 1 1/1", "end 1 1/1" }));
    tree->destroy();
}

TEST(PictureNode, PlaceholderDeletedBeforeCompletionLeavesTheTextIntact)
{
    LoopbackHttpServer server;
    server.respond("/p.png", { "200 OK", PngBytes(30, 10) });
    server.hold("/p.png");
    FakeEditorHost host;
    pennaro::test::RenderPage(&host, PictureXhtml(server.url("/p.png")));
    ASSERT_TRUE(WaitUntil([&] { return server.requests.size() == 1; }));

    // The user deletes the placeholder and another picture takes its place.
    QTextCursor edit(host.document());
    edit.setPosition(2);
    // Deleting at position 2 removes the placeholder; the image inserted there gives the same
    // text, so only its name shows whether the completion overwrote it.
    edit.deleteChar();
    QTextImageFormat other;
    other.setName("other.png");
    edit.insertImage(other);
    server.release("/p.png");
    ASSERT_TRUE(WaitUntil([&] { return host.loadingObjects() == 0; }));

    EXPECT_EQ(FirstBlockText(host), kPlaceholderText);
    EXPECT_EQ(ImageAt(host.document(), 2).name(), "other.png");
}

struct FitCase
{
    // Device pixels of the decoded picture.
    QSize pixels;
    qreal ratio;
    qreal editorWidth;
    // Expected logical size after fitting, then the unfitted logical size kept as origin
    // properties.
    qreal width, height, originWidth, originHeight;
};

TEST(PictureFit, FittedToTheEditorWidthAfterTheScreenRatio)
{
    const FitCase cases[] = {
        { { 1600, 1200 }, 2, 600, 600, 450, 800, 600 },
        { { 1600, 1200 }, 2, 900, 800, 600, 800, 600 },
        { { 300, 100 }, 1, 600, 300, 100, 300, 100 },
    };
    for (const FitCase &c : cases) {
        const QTextImageFormat format = silk::fittedPictureFormat(c.pixels, c.ratio, c.editorWidth);
        EXPECT_EQ(format.width(), c.width);
        EXPECT_EQ(format.height(), c.height);
        EXPECT_EQ(format.property(silk::ImageOriginWidthProperty).toDouble(), c.originWidth);
        EXPECT_EQ(format.property(silk::ImageOriginHeightProperty).toDouble(), c.originHeight);
    }
}

} // namespace
