// What the rest of the program relies on from the markdown editor item
// MarkdownTextEdit: ownership of the cache delegate, its accessors, the QML
// surface the screens use, and that the render tree writes a page into it
// exactly as into a plain document. The editor's later parts (block event
// context, shortcuts, paste) and the shell add their cases here.
#include "basedocumentlayout.h"
#include "browsermainloop.h"
#include "documentdump.h"
#include "fakecachedelegate.h"
#include "fakeeditorhost.h"
#include "markdowneditorhelpers.h"
#include "meventcontext.h"
#include "mmathrenderer.h"
#include "renderhelpers.h"
#include "shortcutadapter.h"

#include <QBuffer>
#include <QImage>
#include <QSignalSpy>
#include <QTextDocument>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using editortest::RecordingTextEdit;
using pennaro::test::dumpDocument;
using pennaro::test::FakeCacheDelegate;

namespace {

class CountedDelegate : public FakeCacheDelegate
{
public:
    explicit CountedDelegate(int *deleted)
        : deleted_(deleted)
    {
    }
    ~CountedDelegate() override { ++*deleted_; }

private:
    int *deleted_;
};

using EditorContract = editortest::MarkdownEditorTest;

TEST_F(EditorContract, OwnsItsCacheDelegate)
{
    int deleted = 0;
    {
        RecordingTextEdit edit;
        EXPECT_EQ(edit.cacheDelegate(), nullptr);
        auto *first = new CountedDelegate(&deleted);
        edit.setCacheDelegate(first);
        EXPECT_EQ(edit.cacheDelegate(), first);
        auto *second = new CountedDelegate(&deleted);
        edit.setCacheDelegate(second);
        EXPECT_EQ(deleted, 1);
        EXPECT_EQ(edit.cacheDelegate(), second);
    }
    EXPECT_EQ(deleted, 2);
}

TEST_F(EditorContract, OffersItsDocumentContextShortcutsAndCaret)
{
    RecordingTextEdit *edit = open();
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->document(), edit->textDocument()->textDocument());
    EXPECT_TRUE(qobject_cast<BaseDocumentLayout *>(edit->document()->documentLayout()));
    ASSERT_TRUE(edit->eventContext());
    ASSERT_TRUE(edit->shortcutAdapter());
    EXPECT_EQ(edit->shortcutAdapter()->parent(), edit);
    EXPECT_EQ(edit->object(), edit);

    edit->setText("first line");
    edit->setCursorPosition(6);
    QTextCursor cursor = edit->textCursor();
    EXPECT_EQ(cursor.position(), 6);
    cursor.insertText("*"); // a new cursor: the caret is not moved by it
    EXPECT_EQ(edit->getText(0, edit->length()), "first *line");

    QSignalSpy swapped(window_->window(), &QQuickWindow::frameSwapped);
    edit->refresh();
    EXPECT_TRUE(swapped.wait(5000));
}

// The screens set and read these and call these; a missing one fails the
// component or the function.
TEST_F(EditorContract, QmlSurfaceOfTheScreens)
{
    RecordingTextEdit *edit = open("text: 'hello'; textFormat: TextEdit.PlainText; renderType: Text.QtRendering\n"
                                   "tabStopDistance: 40; color: 'black'; selectionColor: 'blue'\n"
                                   "selectedTextColor: 'white'; padding: 2; topPadding: 3; leftPadding: 4\n"
                                   "rightPadding: 5; selectByMouse: true; cursorVisible: true\n"
                                   "cursorDelegate: Component { Item { width: 1 } }\n"
                                   "function exercise() {\n"
                                   "  insert(5, ' world'); insert(-1, 'x'); insert(1000, 'x');\n"
                                   "  select(0, 5);\n"
                                   "  var s = [length, selectionStart, selectionEnd, typeof cursorVisible,\n"
                                   "           cursorRectangle.height > 0].join(',');\n"
                                   "  copy(); select(5, 11); cut(); cursorPosition = 0; paste(); update();\n"
                                   "  onMousePositionChanged(1, 2);\n"
                                   "  return s + ';' + text + ';' + getFrameLanguage(0);\n"
                                   "}");
    ASSERT_TRUE(edit);
    QVariant result;
    ASSERT_TRUE(QMetaObject::invokeMethod(edit, "exercise", Q_RETURN_ARG(QVariant, result)));
    EXPECT_EQ(result.toString(), "11,0,5,boolean,true; worldhello;None");
    EXPECT_EQ(edit->tabStopDistance(), 40);
    EXPECT_EQ(edit->leftPadding(), 4);
}

// The page with a cached picture and formulas: rendered into the editor and
// into a plain document of the same width, then completed.
TEST_F(EditorContract, RenderTreeWritesAPageAsIntoAPlainDocument)
{
    BrowserMainLoop::GetInstance()->CreateThreads();
    QImage picture(12, 6, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    picture.save(&png, "PNG");
    const QString url = "http://127.0.0.1:9/p.png";
    const QString page = "# Title\n\na ![pic](http://127.0.0.1:9/p.png) b $a^2$\n\n"
                         "$$\\frac{1}{2}$$\n\n```cpp\nint x;\n```\n\n| a | b |\n|---|---|\n| 1 | 2 |\n";

    RecordingTextEdit *edit = open();
    ASSERT_TRUE(edit);
    edit->setProperty("text_id", 7);
    auto *editCache = new FakeCacheDelegate;
    editCache->images.insert(url, png.data());
    edit->setCacheDelegate(editCache);
    FakeCacheDelegate plainCache;
    plainCache.images.insert(url, png.data());
    pennaro::test::FakeEditorHost plain(7, &plainCache);
    plain.setWidth(edit->width());
    plain.document()->setDefaultFont(edit->font());

    editortest::renderPage(edit, page);
    pennaro::test::RenderMarkdownPage(&plain, page);
    EXPECT_GT(edit->getLoadingObject(), 0); // the formulas are being typeset

    bool drained = false;
    silk::MMathRenderer::queueTask("x", 16, 1, "span", [&drained](const QImage &) { drained = true; });
    ASSERT_TRUE(pennaro::test::WaitUntil([&] { return drained && edit->getLoadingObject() == 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(dumpDocument(edit->document()).toStdString(), dumpDocument(plain.document()).toStdString());
    EXPECT_EQ(edit->document()->toPlainText(), plain.document()->toPlainText());
    EXPECT_FALSE(edit->isInserting());
    BrowserMainLoop::GetInstance()->ShutdownThreads();
}

} // namespace
