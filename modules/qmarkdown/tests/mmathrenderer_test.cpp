// Formula pictures: the typeset picture with its margin, the one callback on
// the UI thread (also on failure), and writing the picture over its
// placeholder in a document.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "browsermainloop.h"
#include "logcapture.h"
#include "mathtypesetter.h"
#include "mmathrenderer.h"
#include "moduleoption.h"
#include "notethread.h"

namespace {

using silk::MathRendererInfo;
using silk::MMathRenderer;

// Every test needs the typesetter ready. TearDown shuts the worker threads down whether or not the
// test created them, so none outlive a test.
class MMathRendererTest : public testing::Test
{
protected:
    void SetUp() override
    {
        MMathRenderer::init(QString());
        ASSERT_TRUE(silk::mmath::MathTypesetter::IsReady());
    }

    void TearDown() override { BrowserMainLoop::GetInstance()->ShutdownThreads(); }

    // What reached the callback, and where.
    struct Delivery
    {
        // Counts deliveries, so a second delivery shows up as 2.
        int calls = 0;
        QImage image;
        // True when the callback ran on the thread that made the recorder.
        bool onUiThread = false;
    };
    static std::function<void(QImage)> recorder(Delivery *d)
    {
        // The thread is taken when the recorder is made, on the test's own thread, which these
        // tests treat as the UI thread. The lambda keeps a raw pointer to d, so d must outlive any
        // delivery.
        QThread *ui = QThread::currentThread();
        return [d, ui](QImage image) {
            ++d->calls;
            d->image = image;
            d->onUiThread = QThread::currentThread() == ui;
        };
    }
    // Waits for the first callback, then long enough for a second to show.
    static void waitFor(const Delivery &d)
    {
        // qWaitFor processes events while it waits up to five seconds, which lets a callback
        // posted to this thread run. The extra 50 ms gives a duplicate delivery time to arrive
        // before calls is checked.
        EXPECT_TRUE(QTest::qWaitFor([&] { return d.calls > 0; }, 5000));
        QTest::qWait(50);
    }
    // Typesets on the CACHE worker, as the formula node does.
    static Delivery process(
        const QString &latex, int size, qreal scale = 1, const QString &kind = "block")
    {
        // Threads are created on each call and shut down by TearDown; the Delivery is returned
        // only after waitFor.
        BrowserMainLoop::GetInstance()->CreateThreads();
        Delivery d;
        MMathRenderer::queueTask(latex, size, scale, kind, recorder(&d));
        waitFor(d);
        return d;
    }
};

// A formula within text ("span") is set in text style, a formula block in
// display style; both pictures carry a margin of 2 x scale pixels.
TEST_F(MMathRendererTest, PictureIsTheTypesetSizeInItsKindsStylePlusAMarginOfTwoScalePixels)
{
    const struct
    {
        const char *kind;
        silk::mmath::MathStyle style;
    } kinds[] = { { "block", silk::mmath::MathStyle::Display },
        { "span", silk::mmath::MathStyle::Text } };
    const QString latex = QStringLiteral("\\sum_{i=0}^{n} \\frac{a}{b}");
    for (const auto &kind : kinds) {
        for (qreal scale : { 1.0, 1.25, 2.0 }) {
            SCOPED_TRACE(std::string(kind.kind) + " at " + std::to_string(scale));
            // The reference typeset at size 20 in the kind's style gives the size the picture must
            // match.
            auto typeset = silk::mmath::MathTypesetter::Parse(latex, 20, 0xFF000000, kind.style);
            ASSERT_TRUE(typeset.ok());
            QString error;
            const QImage image
                = MMathRenderer::renderLatexImage(latex, 20, scale, kind.kind, &error);
            ASSERT_FALSE(image.isNull()) << error.toStdString();
            // The margin is 2 x scale on each side, 4 x scale in all, truncated by int(): at scale
            // 1.25 a formula 100 pixels wide becomes a picture 105 wide.
            EXPECT_EQ(image.width(), int(typeset.render->width() + 4 * scale));
            EXPECT_EQ(image.height(), int(typeset.render->height() + 4 * scale));
            // The picture is premultiplied ARGB, and its corners lie inside the margin, so they
            // must be fully transparent.
            EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
            for (QPoint corner : { QPoint(0, 0), QPoint(image.width() - 1, 0),
                     QPoint(0, image.height() - 1), QPoint(image.width() - 1, image.height() - 1) })
                EXPECT_EQ(qAlpha(image.pixel(corner)), 0);
            // Counts opaque near-black pixels; more than 20 shows that glyphs were drawn, not just
            // an empty transparent picture.
            int dark = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QRgb px = image.pixel(x, y);
                    dark += qAlpha(px) > 200 && qRed(px) < 60 && qGreen(px) < 60 && qBlue(px) < 60;
                }
            }
            EXPECT_GT(dark, 20);
        }
    }
}

// Through the worker, as a page's formulas are typeset: the same source is
// smaller as a span than as a block, and each is the picture of its style.
TEST_F(MMathRendererTest, QueuedSpanAndBlockFormulasTypesetAtTheirOwnStyleAndScale)
{
    const QString latex = QStringLiteral("\\sum_{i=0}^{n} \\frac{a}{b}");
    // Both formulas go through the worker at scale 1.5 and must equal the direct renders exactly.
    // Text style sets the sum and fraction smaller, so the span gives the shorter picture.
    const Delivery span = process(latex, 20, 1.5, "span");
    const Delivery block = process(latex, 20, 1.5, "block");
    ASSERT_FALSE(span.image.isNull());
    ASSERT_FALSE(block.image.isNull());
    QString error;
    EXPECT_EQ(span.image, MMathRenderer::renderLatexImage(latex, 20, 1.5, "span", &error));
    EXPECT_EQ(block.image, MMathRenderer::renderLatexImage(latex, 20, 1.5, "block", &error));
    EXPECT_LT(span.image.height(), block.image.height());
}

TEST_F(MMathRendererTest, ErrorImageShowsTheSourceInRed)
{
    // The source is an unfinished fraction; the error picture must be wider than it is tall and
    // transparent at its corner.
    const QImage image = MMathRenderer::errorImage(QStringLiteral("\\frac{a}{"), 20, 1);
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(image.width(), image.height());
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    int red = 0, other = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb px = image.pixel(x, y);
            // Pixels under alpha 200 are skipped, so antialiased edges, being partly transparent,
            // count as neither red nor other; every opaque pixel must be red.
            if (qAlpha(px) < 200)
                continue;
            ++(qRed(px) > 150 && qGreen(px) < 60 && qBlue(px) < 60 ? red : other);
        }
    }
    EXPECT_GT(red, 20);
    EXPECT_EQ(other, 0);
}

TEST_F(MMathRendererTest, CallbackRunsOnceOnTheUiThreadWithThePicture)
{
    // The source mixes math with a \text holding CJK characters; it must still give one non-null
    // picture on the UI thread.
    const Delivery d = process(QStringLiteral("x^2 + y^2 \\text{ 中文}"), 24);
    EXPECT_EQ(d.calls, 1);
    EXPECT_TRUE(d.onUiThread);
    EXPECT_FALSE(d.image.isNull());
}

TEST_F(MMathRendererTest, FailureStillCallsBackOnceWithANullImageAndKeepsTheSourceOutOfTheLog)
{
    // The capture is installed before the task, so the worker's failure line is caught; exactly
    // one failure line must be logged, without the formula's source.
    pennaro::test::LogCapture log;
    const Delivery d = process(QStringLiteral("\\frac{secret}{"), 24);
    EXPECT_EQ(d.calls, 1);
    EXPECT_TRUE(d.onUiThread);
    EXPECT_TRUE(d.image.isNull());
    EXPECT_EQ(log.count("[processLatexImage] failed:"), 1);
    EXPECT_FALSE(log.contains("secret"));
}

TEST_F(MMathRendererTest, FormulasComeBackInPostingOrder)
{
    // Five tasks on one worker must call back in posting order. order is captured by reference, so
    // the wait below keeps it alive until all five have run.
    BrowserMainLoop::GetInstance()->CreateThreads();
    std::vector<int> order;
    for (int i = 0; i < 5; ++i) {
        MMathRenderer::queueTask(
            QStringLiteral("x_%1").arg(i), 16, 1, "span", [&order, i](QImage image) {
                EXPECT_FALSE(image.isNull());
                order.push_back(i);
            });
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return order.size() == 5; }, 5000));
    EXPECT_EQ(order, (std::vector<int> { 0, 1, 2, 3, 4 }));
}

TEST_F(MMathRendererTest, WithoutTheWorkerTheCallbackStillRunsOnceWithANullImage)
{
    // There is no CreateThreads call here, so no worker exists; queueTask must still call back
    // once, on the UI thread, with a null image.
    Delivery d;
    MMathRenderer::queueTask(QStringLiteral("x"), 16, 1, "block", recorder(&d));
    waitFor(d);
    EXPECT_EQ(d.calls, 1);
    EXPECT_TRUE(d.onUiThread);
    EXPECT_TRUE(d.image.isNull());
}

TEST_F(MMathRendererTest, InitOnceReadsTheFormulaDirectoryOptionOnceAcrossThreads)
{
    // The font is copied into a temporary directory and the option is pointed there. Four threads
    // then race into initOnce, and FontPath ending as the copy shows that the option was read.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString installed = silk::mmath::MathTypesetter::FontPath();
    const QString copy = dir.filePath("latinmodern-math.otf");
    ASSERT_TRUE(QFile::copy(installed, copy));
    silk::SetModuleOptionString(silk::kOptionFormulaResourceDir, dir.path());
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([] { MMathRenderer::initOnce(); });
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(silk::mmath::MathTypesetter::FontPath(), copy);
    // Later calls do nothing, even when the option changes.
    silk::SetModuleOptionString(silk::kOptionFormulaResourceDir, QString());
    // init is called directly with the option cleared and brings back the installed font; the
    // initOnce after it must leave that font as it is.
    MMathRenderer::init(QString());
    MMathRenderer::initOnce();
    EXPECT_EQ(silk::mmath::MathTypesetter::FontPath(), installed);
}

class WriteFormulaTest : public MMathRendererTest
{
protected:
    // A document holding "a", a placeholder, "b" in one block.
    void SetUp() override
    {
        MMathRendererTest::SetUp();
        // The placeholders end up at offsets 1 and 3, holding the sources x^2 and y.
        QTextCursor cursor(&document_);
        cursor.insertText(QStringLiteral("a"));
        // U+FFFC, the object replacement character, is also what an image occupies in a
        // QTextDocument, so writing a picture changes the format at that offset but not the text.
        cursor.insertText(
            QString(QChar(0xFFFC)), MMathRenderer::placeholderFormat(base_, "span", "x^2"));
        cursor.insertText(QStringLiteral("b"));
        cursor.insertText(
            QString(QChar(0xFFFC)), MMathRenderer::placeholderFormat(base_, "span", "y"));
        QString error;
        image_ = MMathRenderer::renderLatexImage(QStringLiteral("x^2"), 20, 1, "span", &error);
        ASSERT_FALSE(image_.isNull());
    }

    QTextCharFormat formatAt(int position)
    {
        QTextCursor c(&document_);
        // A cursor reports the format of the character before it, so position + 1 reads the
        // character at position.
        c.setPosition(position + 1);
        return c.charFormat();
    }

    QTextDocument document_;
    QTextCharFormat base_;
    QImage image_;
};

TEST_F(WriteFormulaTest, PlaceholderCarriesTheFormulaFromTheStart)
{
    // Before any picture arrives, the placeholder already holds the math flag, the kind and, as
    // its tool tip, the source.
    const QTextCharFormat f = formatAt(1);
    EXPECT_TRUE(f.property(silk::MathImageProperty).toBool());
    EXPECT_EQ(f.property(silk::MathTypeProperty).toString(), "span");
    EXPECT_EQ(f.toolTip(), "x^2");
}

TEST_F(WriteFormulaTest, PictureReplacesThePlaceholderWithItsProperties)
{
    const QTextBlock block = document_.firstBlock();
    // Writing id 42 at offset 1 keeps the text and turns the placeholder into an image named after
    // the id. The image has the picture's size, middle alignment and the kind passed in, block
    // here even though the placeholder said span. The block is centred vertically, and the picture
    // is stored as the document's resource under that name.
    ASSERT_TRUE(
        MMathRenderer::writeFormulaImage(&document_, base_, 1, block, 42, "block", "x^2", image_));
    EXPECT_EQ(document_.toPlainText(), QString("a") + QChar(0xFFFC) + "b" + QChar(0xFFFC));
    const QTextCharFormat f = formatAt(1);
    ASSERT_TRUE(f.isImageFormat());
    const QTextImageFormat img = f.toImageFormat();
    EXPECT_EQ(img.name(), "file://img_mathjax_42");
    EXPECT_EQ(img.width(), image_.width());
    EXPECT_EQ(img.height(), image_.height());
    EXPECT_EQ(img.verticalAlignment(), QTextCharFormat::AlignMiddle);
    EXPECT_TRUE(img.property(silk::MathImageProperty).toBool());
    EXPECT_EQ(img.property(silk::MathTypeProperty).toString(), "block");
    EXPECT_EQ(img.toolTip(), "x^2");
    EXPECT_EQ(document_.firstBlock().blockFormat().alignment(), Qt::AlignVCenter);
    const QVariant resource
        = document_.resource(QTextDocument::ImageResource, QUrl("file://img_mathjax_42"));
    EXPECT_EQ(resource.value<QImage>().size(), image_.size());
}

TEST_F(WriteFormulaTest, CombiningMarkAfterThePlaceholderStays)
{
    QTextCursor cursor(&document_);
    // Offset 2 is just after the placeholder, so the combining acute accent attaches to it; the
    // write must replace only the placeholder and keep the mark.
    cursor.setPosition(2);
    cursor.insertText(QStringLiteral("\u0301"));
    ASSERT_TRUE(MMathRenderer::writeFormulaImage(
        &document_, base_, 1, document_.firstBlock(), 9, "span", "x^2", image_));
    EXPECT_EQ(document_.toPlainText(),
        QString("a") + QChar(0xFFFC) + QChar(0x0301) + "b" + QChar(0xFFFC));
    EXPECT_TRUE(formatAt(1).isImageFormat());
}

TEST_F(WriteFormulaTest, TwoFormulasGetDistinctResourceNames)
{
    const QTextBlock block = document_.firstBlock();
    // Ids 7 and 8 end up in the names, so two formulas in one block never share a resource.
    ASSERT_TRUE(
        MMathRenderer::writeFormulaImage(&document_, base_, 1, block, 7, "span", "x^2", image_));
    ASSERT_TRUE(MMathRenderer::writeFormulaImage(
        &document_, base_, 3, document_.firstBlock(), 8, "span", "y", image_));
    const QString first = formatAt(1).toImageFormat().name();
    const QString second = formatAt(3).toImageFormat().name();
    EXPECT_EQ(first, "file://img_mathjax_7");
    EXPECT_EQ(second, "file://img_mathjax_8");
}

TEST_F(WriteFormulaTest, AChangedTextIdDropsThePicture)
{
    pennaro::test::LogCapture log;
    QObject editor;
    // The editor's text_id is 5; a call made for text 4 returns TextChanged, writes nothing and
    // logs both ids.
    editor.setProperty("text_id", 5);
    const QString before = document_.toPlainText();
    EXPECT_EQ(MMathRenderer::insertFormulaImage(&editor, &document_, base_, 1,
                  document_.firstBlock(), 4, 9, "span", "x^2", image_),
        MMathRenderer::Insertion::TextChanged);
    EXPECT_EQ(document_.toPlainText(), before);
    EXPECT_FALSE(formatAt(1).isImageFormat());
    EXPECT_TRUE(log.contains("math text id changed 4 5"));

    EXPECT_EQ(MMathRenderer::insertFormulaImage(&editor, &document_, base_, 1,
                  document_.firstBlock(), 5, 9, "span", "x^2", image_),
        MMathRenderer::Insertion::Written);
    EXPECT_TRUE(formatAt(1).isImageFormat());
    // The same placeholder again: it is gone now, which the caller must tell
    // from a changed text (its loading counter still has to come down).
    EXPECT_EQ(MMathRenderer::insertFormulaImage(&editor, &document_, base_, 3,
                  document_.firstBlock(), 5, 10, "span", "y", image_),
        MMathRenderer::Insertion::Written);
    // Offset 0 holds a letter and offset 1 the picture of id 9. Neither is a placeholder, so both
    // calls return PlaceholderGone and that picture stays.
    for (int offset : { 0, 1 }) { // a letter, and the picture just written
        EXPECT_EQ(MMathRenderer::insertFormulaImage(&editor, &document_, base_, offset,
                      document_.firstBlock(), 5, 11, "span", "z", image_),
            MMathRenderer::Insertion::PlaceholderGone);
    }
    EXPECT_EQ(formatAt(1).toImageFormat().name(), "file://img_mathjax_9");
}

TEST_F(WriteFormulaTest, TextWhereThePlaceholderWasIsNeverDeleted)
{
    pennaro::test::LogCapture log;
    const QString before = document_.toPlainText();
    // Offset 0 is a letter, 99 lies past the block, and the last block is invalid. Each call
    // returns false, logs once and leaves the text as it was.
    EXPECT_FALSE(MMathRenderer::writeFormulaImage(
        &document_, base_, 0, document_.firstBlock(), 1, "span", "x", image_));
    EXPECT_FALSE(MMathRenderer::writeFormulaImage(
        &document_, base_, 99, document_.firstBlock(), 1, "span", "x", image_));
    EXPECT_FALSE(MMathRenderer::writeFormulaImage(
        &document_, base_, 1, QTextBlock(), 1, "span", "x", image_));
    EXPECT_EQ(document_.toPlainText(), before);
    EXPECT_EQ(log.count("placeholder is gone"), 3);
}

} // namespace
