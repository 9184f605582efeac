// The library `document` and the class `BaseTextEdit` on a real editor
// item in a window: the calls reach the page controller's editor wrapper on
// the UI thread, and answer something sensible while it is loading or when
// there is none.
#include "browsermainloop.h"
#include "fakecachedelegate.h"
#include "logcapture.h"
#include "luabinding.h"
#include "markdowneditorhelpers.h"
#include "mmathrenderer.h"
#include "notethread.h"
#include "plainstate.h"
#include "qmlmarkdown.h"
#include "render/debugobjectregistry.h"
#include "scripthost.h"
#include "scripttestlib.h"
#include "theme/mtheme_p.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <future>
#include <memory>

namespace silk::test {
namespace {

// This counts live objects registered under that class name while tracking is on. TearDown waits
// for it to reach zero.
int TreeCount()
{
    return DebugObjectRegistry::count(QStringLiteral("silk::MRendererTree"));
}

// The number of markdown lines that are table rows (the separator
// included), and the cells of the first.
std::pair<int, int> TableShape(const QString &markdown)
{
    // For example, "| a | b |" has three bars, so it has 2 cells. The post-increment means only
    // the first table line sets the cell count.
    int rows = 0;
    int cells = 0;
    for (const QString &line : markdown.split('\n')) {
        if (!line.startsWith('|'))
            continue;
        if (rows++ == 0)
            cells = line.count('|') - 1;
    }
    return { rows, cells };
}

class DocumentLibrary : public editortest::MarkdownEditorTest
{
protected:
    void SetUp() override
    {
        // Tracking starts before open() so every tree made by the editor is counted. The threads
        // are created before the editor is opened.
        DebugObjectRegistry::track();
        MThemePrivate::setScale(1);
        MMathRenderer::init(QString());
        BrowserMainLoop::GetInstance()->CreateThreads();
        edit_ = open();
        ASSERT_TRUE(edit_);
        edit_->setCacheDelegate(new pennaro::test::FakeCacheDelegate);
        wrapper_ = std::make_unique<QmlMarkdown>(edit_, false);
        ScriptHost host;
        // bound_ is read on every call. Setting it to false makes the host report no editor, while
        // the wrapper stays alive for Load and Text.
        host.editor = [this] { return bound_ ? wrapper_.get() : nullptr; };
        SetScriptHost(std::move(host));
    }

    void TearDown() override
    {
        // The host is cleared before the wrapper is reset, so no later script call can reach it.
        // The trees must all be gone before the threads are shut down.
        SetScriptHost({});
        wrapper_.reset();
        WaitUntil([] { return TreeCount() == 0; });
        BrowserMainLoop::GetInstance()->ShutdownThreads();
    }

    // Loads the page and waits until it has ended.
    void Load(const QString &markdown)
    {
        // toPlainText returning 0 is taken as the end of loading. The text it fills is not used
        // here.
        wrapper_->setPlainText(markdown, 1);
        QString text;
        ASSERT_TRUE(WaitUntil([&] { return wrapper_->toPlainText(&text) == 0; }));
    }

    // The page's markdown once nothing renders any more.
    QString Text()
    {
        QString text;
        EXPECT_TRUE(WaitUntil([&] { return wrapper_->toPlainText(&text) == 0; }));
        return text;
    }

    // Lets posted calls run.
    static void RunUi()
    {
        // Two passes let calls that were posted while the first pass ran be handled too.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    editortest::RecordingTextEdit *edit_ = nullptr;
    std::unique_ptr<QmlMarkdown> wrapper_;
    bool bound_ = true;
    PlainScriptState state_;
    // pump_ is built from state_, so state_ must stay declared above it, because members are
    // initialised in declaration order.
    CompletionPump pump_ { state_ };
};

TEST_F(DocumentLibrary, AnInsertedTableIsInTheText)
{
    Load("First paragraph.\n");
    // characterCount counts the final paragraph separator, so subtracting 1 puts the cursor at the
    // end of the text.
    edit_->setCursorPosition(edit_->document()->characterCount() - 1);
    // run returns the error text, which is empty on success. The call is only posted, so RunUi
    // lets it run before the text is read.
    ASSERT_EQ(state_.run("document.insertTable(3, 4)"), "");
    RunUi();
    const QString text = pump_.RunWaiting("return document.getText()");
    EXPECT_TRUE(text.startsWith("First paragraph.")) << text.toStdString();
    // Three rows and the header's separator line, four cells each.
    EXPECT_EQ(TableShape(text), std::make_pair(4, 4)) << text.toStdString();
}

TEST_F(DocumentLibrary, TextCallsAndNonIntegerPositions)
{
    Load("abc\n");
    // The expected "YZXabc" shows that '3' and 3.5 both land at position 0, while 1 lands after
    // the first character: Xabc, then YXabc, then YZXabc.
    ASSERT_EQ(state_.run("document.insertText('3', 'X')\n"
                         "document.insertText(3.5, 'Y')\n"
                         "document.insertText(1, 'Z')"),
        "");
    RunUi();
    EXPECT_TRUE(Text().startsWith("YZXabc")) << Text().toStdString();
    ASSERT_EQ(state_.run("document.setText('# Title\\n')\n"
                         "document.appendText('more')"),
        "");
    RunUi();
    const QString text = Text();
    EXPECT_EQ(pump_.RunWaiting("return document.getText()"), text);
    EXPECT_TRUE(text.startsWith("# Title")) << text.toStdString();
    // The page's text ends with an extra blank line, as "kept\n\n" does below.
    EXPECT_TRUE(text.endsWith("more\n\n")) << text.toStdString();
    EXPECT_FALSE(text.contains("abc")) << text.toStdString();
}

TEST_F(DocumentLibrary, GetTextWhileAPageLoadsIsEmpty)
{
    Load("old page\n");
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // The task blocks that thread until release is set, which keeps the second page loading while
    // getText is asked. The future is shared so the lambda can hold a copy of it.
    ASSERT_TRUE(NoteThread::PostTask(NoteThread::FILE_USER_BLOCKING, FROM_HERE, [released] { released.wait(); }));
    wrapper_->setPlainText("new page\n", 2);
    // Brackets make an empty answer visible in the comparison.
    EXPECT_EQ(pump_.RunWaiting("return '[' .. document.getText() .. ']'"), "[]");
    release.set_value();
    QString text;
    ASSERT_TRUE(WaitUntil([&] { return wrapper_->toPlainText(&text) == 0; }));
    EXPECT_EQ(pump_.RunWaiting("return document.getText()"), "new page\n\n");
}

TEST_F(DocumentLibrary, PointsOnPlainTextHoldNoTableOrPicture)
{
    Load("plain words on a line\n\nanother paragraph\n");
    const QString before = Text();
    // Wrapping the call in braces keeps every value it returns, and the comparison below expects
    // exactly one.
    const QString answers = pump_.RunWaiting(
        "local out = { document.getPositionTextType(5, 5) }\n"
        "for _, f in ipairs({ 'copyCurrentImage', 'copyCurrentImageMarkdown', 'copyCurrentImageUrl',\n"
        "    'copyCurrentTableMarkdown', 'insertTableRowUp', 'insertTableRowDown',\n"
        "    'insertTableColumnLeft', 'insertTableColumnRight', 'removeCurrentTable',\n"
        "    'removeCurrentRow', 'removeCurrentColumn' }) do\n"
        "  out[#out + 1] = tostring(document[f](5, 5))\n"
        "end\n"
        "return table.concat(out, ' ')");
    // That is eleven calls, each answering false, after the type "text" or "none".
    EXPECT_TRUE(answers == "text" + QString(" false").repeated(11) || answers == "none" + QString(" false").repeated(11))
        << answers.toStdString();
    EXPECT_EQ(Text(), before);
}

TEST_F(DocumentLibrary, WithoutAnEditorNothingChanges)
{
    Load("kept\n");
    // From now on the host reports no editor, while the page stays loaded.
    bound_ = false;
    EXPECT_EQ(pump_.RunWaiting("return '[' .. document.getText() .. '] ' .. document.getPositionTextType(1, 1)"
                               " .. ' ' .. tostring(document.copyCurrentImage(1, 1))"),
        "[] none false");
    // Every write succeeds as a Lua call but changes nothing.
    ASSERT_EQ(state_.run("document.setText('x') document.appendText('y') document.insertText(0, 'z')\n"
                         "document.insertTable(2, 2) document.insertMath('x') document.insertCode()"),
        "");
    RunUi();
    EXPECT_EQ(Text(), "kept\n\n");
}

TEST_F(DocumentLibrary, FormulasAndCodeAtTheCursor)
{
    Load("text\n");
    edit_->setCursorPosition(edit_->document()->characterCount() - 1);
    ASSERT_EQ(state_.run("document.insertMath('x^2 + 1')"), "");
    RunUi();
    EXPECT_TRUE(Text().contains("$$x^2 + 1$$")) << Text().toStdString();
    // The cursor is put back at the end, because the formula made the text longer.
    edit_->setCursorPosition(edit_->document()->characterCount() - 1);
    ASSERT_EQ(state_.run("document.insertCode()"), "");
    RunUi();
    EXPECT_TRUE(Text().contains("``` Cpp\n```")) << Text().toStdString();
}

TEST_F(DocumentLibrary, TableSizesOutOfBoundsAreRefused)
{
    Load("text\n");
    pennaro::test::LogCapture log;
    // These are zero rows, minus one column and a size too large. Each refusal is logged rather
    // than raised, so run still returns an empty string.
    ASSERT_EQ(state_.run("document.insertTable(0, 4) document.insertTable(3, -1)"
                         " document.insertTable(1000, 1000)"),
        "");
    RunUi();
    EXPECT_EQ(log.count("insertTable refused"), 3);
    EXPECT_EQ(Text(), "text\n\n");
}

// No script is handed a BaseTextEdit; one made here shows what its methods
// would do.
TEST_F(DocumentLibrary, TheBaseTextEditClass)
{
    Load("text\n");
    edit_->setCursorPosition(edit_->document()->characterCount() - 1);
    static int tag = 0;
    // The box holds the address of a static int, and a second box holds null.
    script::PushBox(state_.L, "BaseTextEdit", &tag);
    lua_setglobal(state_.L, "edit");
    script::PushBox(state_.L, "BaseTextEdit", nullptr);
    lua_setglobal(state_.L, "freed");
    // A string row count and an extra argument are argument errors that name the method. The null
    // box is refused with Lua's invalid 'self' message.
    EXPECT_TRUE(state_.run("edit:insertTable('a', 2)").contains("insertTable")) << state_.run("edit:insertTable('a', 2)").toStdString();
    EXPECT_TRUE(state_.run("edit:insertMath('x', 1)").contains("insertMath"));
    EXPECT_TRUE(state_.run("freed:insertMath('x')").contains("invalid 'self' in function 'insertMath'"));
    // 2.9 rows become 2, so TableShape sees 2 rows plus the separator, which is 3 lines, each with
    // 3 cells.
    ASSERT_EQ(state_.run("edit:insertTable(2.9, 3)"), "");
    RunUi();
    EXPECT_EQ(TableShape(Text()), std::make_pair(3, 3)) << Text().toStdString();
    // The class table exposes its methods as plain functions.
    EXPECT_EQ(state_.eval("return type(BaseTextEdit.insertTable) .. type(BaseTextEdit.insertMath)"), "functionfunction");
}

} // namespace
} // namespace silk::test
