// What the markdown editor item puts into its document apart from typing:
// pasted pictures, the insert commands, and the refit when its width changes.
#include "browsermainloop.h"
#include "fakecachedelegate.h"
#include "logcapture.h"
#include "markdowneditorhelpers.h"
#include "renderhelpers.h"
#include "roundtrip.h"
#include "textformat/mtextformatproperty.h"
#include "theme/mtheme.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

#include <gtest/gtest.h>

using editortest::RecordingTextEdit;

namespace {

// Saves and uploads that can fail.
class PasteDelegate : public pennaro::test::FakeCacheDelegate
{
public:
    // The directory receives the pictures this delegate saves, so each test's files land in its
    // own temporary directory.
    explicit PasteDelegate(const QString &dir)
        : dir_(dir)
    {
    }
    // Calls the base first so the image is recorded before the name is chosen; the first save
    // therefore counts one image and writes "saved1.png", the name the tests expect.
    QString saveImage(QImage image) override
    {
        FakeCacheDelegate::saveImage(image);
        // A failed save still leaves the image recorded by the base; only the returned path is
        // empty.
        if (failSave)
            return QString();
        const QString path = QStringLiteral("%1/saved%2.png").arg(dir_).arg(savedImages.size());
        image.save(path);
        return path;
    }
    QString uploadImage(QString path) override
    {
        // Every upload attempt is recorded, failed or not, so a test can show that no upload was
        // even tried.
        uploads << path;
        // An empty string is the failure the editor must handle; it then keeps the local file
        // instead.
        return failUpload ? QString() : FakeCacheDelegate::uploadImage(path);
    }

    bool failSave = false;
    bool failUpload = false;
    QStringList uploads;

private:
    QString dir_;
};

class EditorContent : public editortest::MarkdownEditorTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        edit_ = open();
        ASSERT_TRUE(edit_);
        // insertFormulaImage drops a picture when the editor's "text_id" differs from the id it
        // was asked with, so the editor gets a fixed id before any formula is rendered.
        edit_->setProperty("text_id", 1);
        delegate_ = new PasteDelegate(dir_.path());
        edit_->setCacheDelegate(delegate_);
        // Each test starts from an empty document, whatever open() loaded.
        edit_->setText(QString());
    }

    // Writes an 8 x 4 red picture into the temporary directory; `format` lets the content follow
    // the extension, as in "b.gif" saved as GIF.
    QString picture(const QString &name, const char *format = "PNG")
    {
        QImage image(8, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString path = dir_.filePath(name);
        image.save(path, format);
        return path;
    }

    // Puts both the file URLs and their paths as text on the clipboard, as a file manager copy
    // would; the clipboard takes ownership of the mime data.
    static void putUrls(const QStringList &paths)
    {
        auto *mime = new QMimeData;
        QList<QUrl> urls;
        for (const QString &path : paths)
            urls << QUrl::fromLocalFile(path);
        mime->setUrls(urls);
        mime->setText(paths.join('\n'));
        QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
    }

    QString text() const { return edit_->document()->toPlainText(); }

    QTemporaryDir dir_;
    RecordingTextEdit *edit_ = nullptr;
    PasteDelegate *delegate_ = nullptr;
};

// --- Paste ----------------------------------------------------------------------

TEST_F(EditorContent, TwoFilesTheSecondUnreadableKeepsTheFirstAndPastesNoPaths)
{
    const QString good = picture("a.png");
    const QString bad = dir_.filePath("b.png");
    // A file with a picture's extension but bytes that no image reader accepts.
    QFile broken(bad);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    putUrls({ good, bad });
    pennaro::test::LogCapture log;
    // The paste still counts as done because the first file went in.
    EXPECT_TRUE(edit_->pasteImage());
    // Only one link: the unreadable file contributes no markdown and no path text.
    EXPECT_EQ(text(), "![](https://img.example.invalid/saved1.png)");
    EXPECT_TRUE(log.contains("[BaseTextEdit] paste local image error:"));
    // The error line must not carry the file path.
    EXPECT_FALSE(log.contains(bad)); // no file names in the log
}

TEST_F(EditorContent, CapitalExtensionTakenGifSkipped)
{
    // "A.PNG" is taken despite its upper-case extension; the GIF never reaches the delegate, as
    // the single saved image shows.
    putUrls({ picture("A.PNG"), picture("b.gif", "GIF") });
    EXPECT_TRUE(edit_->pasteImage());
    EXPECT_EQ(text(), "![](https://img.example.invalid/saved1.png)");
    EXPECT_EQ(delegate_->savedImages.size(), 1);
}

TEST_F(EditorContent, EmptySavedPathInsertsNothing)
{
    // With the save failing there is no path to upload or link, so pasteImage reports false and
    // the text stays empty.
    delegate_->failSave = true;
    putUrls({ picture("a.png") });
    EXPECT_FALSE(edit_->pasteImage());
    EXPECT_EQ(text(), QString());
    EXPECT_TRUE(delegate_->uploads.isEmpty());
}

TEST_F(EditorContent, EmptyUploadKeepsTheLocalFile)
{
    delegate_->failUpload = true;
    putUrls({ picture("a.png") });
    pennaro::test::LogCapture log;
    // The paste still succeeds when only the upload fails.
    EXPECT_TRUE(edit_->pasteImage());
    const QUrl local = QUrl::fromLocalFile(dir_.filePath("saved1.png"));
    // The link falls back to the local file URL of the saved copy.
    EXPECT_EQ(text(), QStringLiteral("![](%1)").arg(local.toString()));
    EXPECT_TRUE(log.contains("the upload failed"));
    // The picture is registered as a document resource under that local URL, so it can be shown
    // without the upload.
    EXPECT_FALSE(edit_->document()->resource(QTextDocument::ImageResource, local).isNull());
}

TEST_F(EditorContent, ClipboardImageIsSavedUploadedAndRegistered)
{
    QImage image(5, 5, QImage::Format_RGB32);
    image.fill(Qt::green);
    // A bitmap on the clipboard rather than file URLs takes the same save-and-upload path.
    QGuiApplication::clipboard()->setImage(image, QClipboard::Clipboard);
    EXPECT_TRUE(edit_->pasteImage());
    EXPECT_EQ(text(), "![](https://img.example.invalid/saved1.png)");
    ASSERT_EQ(delegate_->savedImages.size(), 1);
    // The saved image is the clipboard picture itself, at its 5 x 5 size.
    EXPECT_EQ(delegate_->savedImages.front().size(), QSize(5, 5));
    const QUrl local = QUrl::fromLocalFile(dir_.filePath("saved1.png"));
    EXPECT_FALSE(edit_->document()->resource(QTextDocument::ImageResource, local).isNull());
}

TEST_F(EditorContent, NoDelegateNoPicturePaste)
{
    // Without a delegate there is nowhere to save, so nothing is pasted.
    edit_->setCacheDelegate(nullptr);
    putUrls({ picture("a.png") });
    EXPECT_FALSE(edit_->pasteImage());
}

TEST(LoadImageWithFormats, ReadsByContentWhatTheNameHides)
{
    QTemporaryDir dir;
    QImage image(3, 3, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // The ".data" name gives no hint of the format; the PNG must be recognised from its bytes.
    const QString path = dir.filePath("picture.data");
    ASSERT_TRUE(image.save(path, "PNG"));
    EXPECT_EQ(loadImageWithFormats(path).size(), QSize(3, 3));
    // A missing file yields a null image rather than an error.
    EXPECT_TRUE(loadImageWithFormats(dir.filePath("missing.png")).isNull());
}

// --- Insert commands ---------------------------------------------------------------

TEST_F(EditorContent, InsertMathRendersABlockFormulaInANewBlock)
{
    // queueTask posts the typesetting to worker thread CACHE, so the threads must exist before
    // insertMath and are shut down after.
    BrowserMainLoop::GetInstance()->CreateThreads();
    edit_->setText("before");
    edit_->setCursorPosition(6);
    edit_->insertMath("x^2");
    // The editor's loading counter is lowered once the formula picture has been handled; zero
    // means every queued formula has come back.
    ASSERT_TRUE(pennaro::test::WaitUntil([this] { return edit_->getLoadingObject() == 0; }));
    EXPECT_EQ(edit_->document()->firstBlock().text(), "before");
    const QTextBlock formula = edit_->document()->firstBlock().next();
    const QTextCharFormat format = formula.begin().fragment().charFormat();
    EXPECT_TRUE(format.boolProperty(silk::MathImageProperty));
    EXPECT_EQ(format.stringProperty(silk::MathTypeProperty), "block");
    // The image's tooltip carries the formula source.
    EXPECT_EQ(format.toImageFormat().toolTip().trimmed(), "x^2");
    BrowserMainLoop::GetInstance()->ShutdownThreads();
}

TEST_F(EditorContent, InsertTableAsWideAsTheItemLessFourScaledPixels)
{
    edit_->setText("before");
    edit_->setCursorPosition(6);
    edit_->insertTable(2, 3);
    const QTextBlock first = edit_->document()->firstBlock();
    EXPECT_EQ(first.text(), "before");
    // The table is expected to start at the second block after "before".
    QTextTable *table = QTextCursor(first.next().next()).currentTable();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->rows(), 2);
    EXPECT_EQ(table->columns(), 3);
    // The table takes a fixed width: the item's width less 4 pixels scaled by the theme.
    EXPECT_EQ(table->format().width(),
        QTextLength(QTextLength::FixedLength, edit_->width() - MTheme::pixelRelative(4)));
}

TEST_F(EditorContent, InsertCodeRendersAnEmptyCppBlock)
{
    edit_->insertCode();
    QTextFrame *frame = nullptr;
    // Keeps the last child frame, the one insertCode just added to an otherwise empty document.
    for (QTextFrame *child : edit_->document()->rootFrame()->childFrames())
        frame = child;
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->frameFormat().stringProperty(silk::FrameTypeProperty), "blockcode");
}

// --- Width fitting ------------------------------------------------------------------

class WidthFit : public EditorContent
{
protected:
    // A picture whose unscaled size is 800 x 400, shown at `shown` wide.
    void addPicture(qreal shown)
    {
        // Name "p" is never loaded; only the format's sizes and origin properties matter to the
        // refit.
        QTextImageFormat format;
        format.setName("p");
        format.setWidth(shown);
        format.setHeight(shown / 2);
        format.setProperty(silk::ImageOriginWidthProperty, 800.0);
        format.setProperty(silk::ImageOriginHeightProperty, 400.0);
        // A cursor on a new document sits at position 0, so the picture becomes the first
        // character.
        QTextCursor(edit_->document()).insertImage(format);
    }
    qreal pictureWidth() const
    {
        QTextCursor cursor(edit_->document());
        // A cursor's char format is that of the character before it, so position 1 reads the
        // picture at position 0.
        cursor.setPosition(1);
        return cursor.charFormat().toImageFormat().width();
    }
    void resize(qreal width)
    {
        edit_->setWidth(width);
    }
    // A refit comes once a burst of width changes settles; `ms` is long for a
    // refit that must come and just past the settling time for one that must not.
    bool waitForWidth(qreal width, int ms = 30000)
    {
        // qFuzzyCompare avoids failing on rounding in the scaled width.
        return pennaro::test::WaitUntil([&] { return qFuzzyCompare(pictureWidth(), width); }, ms);
    }
};

TEST_F(WidthFit, ChangesOfTenOrMoreEitherWayRefit)
{
    resize(700);
    addPicture(700);
    resize(709); // +9
    // A change of 9 must not refit; waiting 2000 ms shows none arrives.
    EXPECT_FALSE(waitForWidth(709, 2000));
    resize(719); // +10
    // Ten pixels in either direction is enough to trigger a refit.
    EXPECT_TRUE(waitForWidth(719));
    resize(709); // -10
    EXPECT_TRUE(waitForWidth(709));
}

TEST_F(WidthFit, PictureNarrowsAndGrowsBackToItsUnscaledWidth)
{
    resize(800);
    addPicture(800);
    resize(600);
    // Narrowing scales the picture to the new width.
    ASSERT_TRUE(waitForWidth(600));
    QTextCursor cursor(edit_->document());
    cursor.setPosition(1);
    // The height follows the 2:1 origin ratio: 600 wide gives 300 high.
    EXPECT_EQ(cursor.charFormat().toImageFormat().height(), 300);
    resize(1000);
    // At 1000 wide the picture grows back only to its 800-pixel origin width, never beyond.
    EXPECT_TRUE(waitForWidth(800));
}

TEST_F(WidthFit, ABurstGivesOneFit)
{
    resize(500);
    addPicture(500);
    int fits = 0;
    // Counts document changes; each refit rewrites the picture's format and shows up as one
    // change.
    QObject::connect(edit_->document(), &QTextDocument::contentsChange, [&fits] { ++fits; });
    // Six width changes, 520 to 620 in steps of 20, come too fast to settle in between.
    for (int w = 520; w <= 620; w += 20)
        resize(w);
    ASSERT_TRUE(waitForWidth(620));
    // Waits past the settling time so a second, late refit would still be counted.
    QTest::qWait(400);
    EXPECT_EQ(fits, 1);
}

TEST_F(WidthFit, FramesTakeTheWidthTablesKeepTheirs)
{
    editortest::renderPage(edit_, "```js\nx\n```\n\n| a |\n| --- |\n| b |\n");
    QTextTable *table = nullptr;
    QTextFrame *code = nullptr;
    for (QTextFrame *child : edit_->document()->rootFrame()->childFrames()) {
        if (auto *t = qobject_cast<QTextTable *>(child))
            table = t;
        else
            code = child;
    }
    ASSERT_TRUE(table && code);
    const QTextLength tableWidth = table->format().width();
    // Called directly, without waiting for a width change.
    edit_->fitContentToWidth(321);
    EXPECT_EQ(code->frameFormat().width(), QTextLength(QTextLength::FixedLength, 321));
    // The code frame takes the new fixed width while the table keeps the width it had.
    EXPECT_EQ(table->format().width(), tableWidth);
}

} // namespace
