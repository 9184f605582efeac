// The block event context in a real editor window: blocks shown as their
// markdown source and rendered again, read mode, table keys, text entry,
// the position actions and the popups.
#include "browsermainloop.h"
#include "fakecachedelegate.h"
#include "logcapture.h"
#include "markdowneditorhelpers.h"
#include "mblockdata.h"
#include "meventcontext.h"
#include "meventfilter.h"
#include "renderhelpers.h"
#include "roundtrip.h"
#include "roundtriphost.h"
#include "textformat/mtextformatproperty.h"
#include "theme/mtheme.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QtTest/QTest>

#include <gtest/gtest.h>

// Readable failures: texts and structures print as text.
void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// Joins the lines with newlines, so a failing comparison of two structures prints one line per
// entry.
void PrintTo(const QStringList &lines, std::ostream *os)
{
    *os << lines.join(QLatin1Char('\n')).toStdString();
}

using editortest::RecordingTextEdit;
using pennaro::roundtrip::describeStructure;
using pennaro::roundtrip::saveMarkdown;

namespace {

// Each test starts the main loop's threads in SetUp and shuts them down in TearDown, so the
// threads never outlive a single test.
class BlockContext : public editortest::MarkdownEditorTest
{
protected:
    void SetUp() override { BrowserMainLoop::GetInstance()->CreateThreads(); }
    void TearDown() override { BrowserMainLoop::GetInstance()->ShutdownThreads(); }

    // A window whose editor holds the page, every picture answered from the
    // round-trip cache, every formula typeset.
    RecordingTextEdit *openPage(const QString &markdown, const QByteArray &extra = QByteArray())
    {
        RecordingTextEdit *edit = open(extra);
        if (!edit)
            return nullptr;
        edit->setProperty("text_id", 1);
        edit->setCacheDelegate(new pennaro::roundtrip::RoundTripPictureCache);
        editortest::renderPage(edit, markdown);
        // Waits until the loading count falls to zero, so every picture and formula is in place
        // before a test reads the document. On timeout the failure is recorded but the editor is
        // still returned.
        EXPECT_TRUE(pennaro::test::WaitUntil([edit] { return edit->getLoadingObject() == 0; }));
        // Gives the editor focus so that pressed keys reach it; the read mode test checks that
        // this focus is taken away again.
        edit->forceActiveFocus();
        return edit;
    }

    MEventContext *context(RecordingTextEdit *edit) { return edit->eventContext(); }

    // Returns the first block, in document order, whose text contains the given text, or an
    // invalid block when none does. Because it matches substrings, a short key such as "a" or "d"
    // must occur in no earlier block.
    static QTextBlock blockWith(RecordingTextEdit *edit, const QString &text)
    {
        for (QTextBlock b = edit->document()->begin(); b.isValid(); b = b.next()) {
            if (b.text().contains(text))
                return b;
        }
        return QTextBlock();
    }

    // Enters the block holding `text`, `offset` characters in.
    void enter(RecordingTextEdit *edit, const QString &text, int offset = 0)
    {
        const QTextBlock block = blockWith(edit, text);
        ASSERT_TRUE(block.isValid()) << text.toStdString();
        // The caret is placed first and onBlockEnter is then called with that same position, so
        // the context sees the caret already inside the block it is asked to enter.
        edit->setCursorPosition(block.position() + offset);
        context(edit)->onBlockEnter(edit->cursorPosition());
    }

    // The centre of the first character of the block holding `text`, in
    // item coordinates.
    static QPoint pointOf(RecordingTextEdit *edit, const QString &text, int offset = 0)
    {
        const QTextBlock block = blockWith(edit, text);
        const QRectF r = edit->positionToRectangle(block.position() + offset);
        // Three pixels right of the caret rectangle's left edge lands inside the character rather
        // than on its boundary, and the vertical centre keeps the point on that line.
        return QPoint(int(r.x() + 3), int(r.center().y()));
    }
};

// --- Flipping blocks ----------------------------------------------------------

QStringList CorpusPages()
{
    // The corpus folder comes from a build-time macro; every markdown page found there is
    // returned.
    return pennaro::roundtrip::markdownPagesIn(QStringLiteral(PENNARO_ROUNDTRIP_CORPUS_DIR));
}

TEST_F(BlockContext, EveryCorpusBlockFlipsWithoutChangingThePage)
{
    const QStringList pages = CorpusPages();
    // More than 50 pages are required, so an empty or wrong corpus folder fails the test instead
    // of passing it with nothing checked.
    ASSERT_GT(pages.size(), 50);
    int undoneFlips = 0;
    for (const QString &path : pages) {
        // Setting PAGE limits the run to pages whose path contains it; the total flip count at the
        // end is then not checked.
        if (qEnvironmentVariableIsSet("PAGE") && !path.contains(qEnvironmentVariable("PAGE")))
            continue;
        SCOPED_TRACE(path.toStdString());
        RecordingTextEdit *edit = openPage(pennaro::roundtrip::readPage(path));
        ASSERT_TRUE(edit);
        QTextDocument *document = edit->document();
        // The reference save and structure are taken before any block is entered, and every flip
        // is compared against them.
        const QString saved = saveMarkdown(document);
        const QStringList structure = describeStructure(document);
        for (int n = 0; n < document->blockCount(); ++n) {
            const QString before = document->toPlainText();
            // Blocks are entered in order, so entering block n also renders block n-1 again; the
            // block count is read again on every pass.
            const QTextBlock block = document->findBlockByNumber(n);
            edit->setCursorPosition(block.position());
            context(edit)->onBlockEnter(block.position());
            // The step count is read right after entering and before waiting. If it is different
            // after the wait, a picture or formula finished and ended the undo history, and the
            // undo and redo check is skipped for this block.
            const int steps = document->availableUndoSteps();
            ASSERT_TRUE(pennaro::test::WaitUntil([edit] { return edit->getLoadingObject() == 0; }));
            // One undo step takes the switch back, one redo makes it again
            // (unless a formula typeset after the switch ended the page's
            // undo history, as every finished picture or formula does).
            const QString after = document->toPlainText();
            if (after != before && document->availableUndoSteps() == steps) {
                document->undo();
                EXPECT_EQ(document->toPlainText(), before) << "block " << n;
                document->redo();
                EXPECT_EQ(document->toPlainText(), after) << "block " << n;
                ++undoneFlips;
            }
            // Saved while the block is shown as its source: the same page.
            ASSERT_EQ(saveMarkdown(document).toStdString(), saved.toStdString()) << "block " << n
                << pennaro::roundtrip::exportedHtml(document).toStdString();
        }
        // Read mode has to render the last block shown as source, so no source block is left and
        // both the saved text and the structure match the page as first opened.
        context(edit)->enterRead();
        ASSERT_TRUE(pennaro::test::WaitUntil([edit] { return edit->getLoadingObject() == 0; }));
        EXPECT_FALSE(context(edit)->hasSourceBlock());
        EXPECT_EQ(saveMarkdown(document).toStdString(), saved.toStdString());
        EXPECT_EQ(describeStructure(document), structure);
    }
    if (!qEnvironmentVariableIsSet("PAGE")) {
        // Across the full corpus, more than 200 flips must have taken the undo and redo path;
        // without this the check above could be skipped on every block and still pass.
        EXPECT_GT(undoneFlips, 200);
    }
}

TEST_F(BlockContext, EnteringShowsSourceWithTheCaretAtTheSameCharacter)
{
    RecordingTextEdit *edit = openPage("one **bold** two\n\nnext\n");
    ASSERT_TRUE(edit);
    // Worked example: offset 5 in the rendered "one bold two" is the "o" of "bold". In the source,
    // the two asterisks before "bold" move that character to offset 7.
    enter(edit, "one", 5); // before "o" of "bold"
    const QTextBlock block = edit->document()->firstBlock();
    EXPECT_EQ(block.text(), "one **bold** two");
    EXPECT_EQ(edit->cursorPosition(), 7);
    ASSERT_TRUE(block.userData());
    // The block's user data records whether it is shown as its source or rendered.
    EXPECT_EQ(static_cast<MBlockData *>(block.userData())->state, MBlockData::Source);

    // Another block: the first is rendered again, as one undo step.
    enter(edit, "next");
    EXPECT_EQ(edit->document()->firstBlock().text(), "one bold two");
    EXPECT_EQ(static_cast<MBlockData *>(edit->document()->firstBlock().userData())->state,
        MBlockData::Rendered);
    // Entering the source block again changes nothing.
    const int steps = edit->document()->availableUndoSteps();
    enter(edit, "next");
    EXPECT_EQ(edit->document()->availableUndoSteps(), steps);
    // The first undo reverts the rendering of the first block. Entering "next" changed no text,
    // since that block has no markup, so a second undo is needed to return to the page as loaded.
    edit->document()->undo();
    EXPECT_EQ(edit->document()->toPlainText(), "one **bold** two\nnext");
    edit->document()->undo();
    EXPECT_EQ(edit->document()->toPlainText(), "one bold two\nnext");
}

// The hashes of a heading shown as its source decide its level: deleted,
// it is a paragraph; one more typed, level 3. The save says so before and
// after the block is rendered again.
TEST_F(BlockContext, TheHashesOfAHeadingSetItsLevel)
{
    // Worked example: removing 3 characters from "## Title" removes both hashes and the space,
    // leaving the paragraph "Title" at level 0. Typing "#" at the start makes "### Title" at level
    // 3.
    const struct {
        int removed; // hashes deleted at the start
        const char *typed; // then typed at the start
        int level;
        const char *saved;
    } cases[] = { { 3, "", 0, "Title\n\ntext\n\n" }, { 0, "#", 3, "### Title\n\ntext\n\n" } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.saved);
        RecordingTextEdit *edit = openPage("## Title\n\ntext\n");
        ASSERT_TRUE(edit);
        enter(edit, "Title");
        ASSERT_EQ(edit->document()->firstBlock().text(), "## Title");
        QTextCursor cursor(edit->document()->firstBlock());
        cursor.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor, c.removed);
        cursor.insertText(c.typed);
        // The save is taken while the first block still shows its source, so it is read from the
        // hashes as they are typed.
        EXPECT_EQ(saveMarkdown(edit->document()), c.saved);
        enter(edit, "text");
        EXPECT_EQ(edit->document()->firstBlock().blockFormat().headingLevel(), c.level);
        EXPECT_EQ(saveMarkdown(edit->document()), c.saved);
    }
}

TEST_F(BlockContext, NoFlipWhileLoadingOrWithASelection)
{
    RecordingTextEdit *edit = openPage("one *a*\n\ntwo *b*\n");
    ASSERT_TRUE(edit);
    pennaro::test::LogCapture log;
    // With a selection, onBlockEnter logs it and leaves the block rendered.
    edit->select(0, 3);
    context(edit)->onBlockEnter(0);
    EXPECT_EQ(edit->document()->firstBlock().text(), "one a");
    EXPECT_TRUE(log.contains("[MEventContext] onBlockEnter has selection: 0 0 3"));
    edit->deselect();
    // While the loading count is above zero, entering flips nothing and enterRead only logs the
    // count; once the count drops back, the same call shows the source.
    edit->increaseLoadingObject();
    context(edit)->onBlockEnter(0);
    EXPECT_EQ(edit->document()->firstBlock().text(), "one a");
    context(edit)->enterRead();
    EXPECT_TRUE(log.contains("[enterRead]getLoadingObject: 1"));
    edit->decreaseLoadingObject();
    context(edit)->onBlockEnter(0);
    EXPECT_EQ(edit->document()->firstBlock().text(), "one *a*");
}

TEST_F(BlockContext, ReadModeRendersTheSourceBlock)
{
    RecordingTextEdit *edit = openPage("one *a*\n");
    ASSERT_TRUE(edit);
    enter(edit, "one");
    EXPECT_TRUE(edit->hasActiveFocus());
    // Read mode takes focus from the editor and renders the source block.
    context(edit)->enterRead();
    EXPECT_FALSE(edit->hasActiveFocus());
    EXPECT_EQ(edit->document()->firstBlock().text(), "one a");
    EXPECT_FALSE(context(edit)->hasSourceBlock());
}

// --- Keys -----------------------------------------------------------------------

TEST_F(BlockContext, TabMovesBetweenCellsAndControlTabDoesNot)
{
    RecordingTextEdit *edit = openPage("| a | b |\n| --- | --- |\n| c | d |\n");
    ASSERT_TRUE(edit);
    const QTextBlock a = blockWith(edit, "a");
    edit->setCursorPosition(a.position());
    // Tab and Shift+Tab move the caret one cell across the table. With Control held, Tab must not
    // move it into cell "b".
    press(Qt::Key_Tab);
    EXPECT_EQ(edit->cursorPosition(), blockWith(edit, "b").position());
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(edit->cursorPosition(), blockWith(edit, "a").position());
    const QString before = edit->document()->toPlainText();
    press(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_NE(edit->cursorPosition(), blockWith(edit, "b").position());
    Q_UNUSED(before);
}

TEST_F(BlockContext, UndoRedoAndEscapeLeaveTheSourceBlock)
{
    RecordingTextEdit *edit = openPage("one *a*\n\ntwo *b*\n");
    ASSERT_TRUE(edit);
    // The first block has no markup before offset 3, so offset 3 is the same in the rendered text
    // and in the source, and "x" lands after "one".
    enter(edit, "one", 3);
    press(Qt::Key_X);
    ASSERT_EQ(edit->document()->firstBlock().text(), "onex *a*");
    // Undo and redo the typing; the block stays the source block, and the
    // caret, which they move, switches nothing. Escape neither.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char *text;
    } steps[] = { { Qt::Key_Z, Qt::ControlModifier, "one *a*" },
        // Redo's binding differs between desktops.
        { Qt::Key_Y, Qt::ControlModifier, nullptr }, { Qt::Key_Escape, Qt::NoModifier, nullptr } };
    for (const auto &step : steps) {
        const QString text = edit->document()->firstBlock().text();
        press(step.key, step.modifiers);
        EXPECT_EQ(edit->document()->firstBlock().text(), step.text ? QString(step.text) : text)
            << step.key;
        EXPECT_TRUE(MEventContext::isSourceBlock(edit->document()->firstBlock())) << step.key;
        EXPECT_EQ(edit->document()->lastBlock().text(), "two b") << step.key;
        EXPECT_TRUE(context(edit)->hasSourceBlock());
    }
}

TEST_F(BlockContext, CaretKeyIntoAnotherBlockFlipsIt)
{
    RecordingTextEdit *edit = openPage("one *a*\n\ntwo *b*\n");
    ASSERT_TRUE(edit);
    enter(edit, "one");
    // Down moves the caret into the second block. The first is rendered again and the second now
    // shows its source.
    press(Qt::Key_Down);
    EXPECT_EQ(edit->document()->firstBlock().text(), "one a");
    EXPECT_EQ(edit->document()->lastBlock().text(), "two *b*");
}

TEST_F(BlockContext, CodeBlocksAreNeverShownAsSource)
{
    // Entering the fenced code renders the paragraph before it but leaves the code text as it is,
    // with no fences shown.
    RecordingTextEdit *edit = openPage("one *a*\n\n```js\nf(x);\n```\n");
    ASSERT_TRUE(edit);
    enter(edit, "one");
    enter(edit, "f(x)");
    EXPECT_EQ(blockWith(edit, "f(x)").text(), "f(x);");
    EXPECT_EQ(edit->document()->firstBlock().text(), "one a");
    // And the code aids run there.
    edit->setCursorPosition(blockWith(edit, "f(x)").position() + 5);
    press(Qt::Key_BracketLeft);
    EXPECT_EQ(blockWith(edit, "f(x)").text(), "f(x);[]");
}

// --- Text entry -------------------------------------------------------------------

TEST_F(BlockContext, InsertTextPlainOrRendered)
{
    RecordingTextEdit *edit = openPage("start\n\n```\ncode\n```\n");
    ASSERT_TRUE(edit);
    // insertText adds the text without rendering it, so the asterisks stay as characters in the
    // paragraph.
    context(edit)->insertText(0, "**one line** ");
    EXPECT_EQ(edit->document()->firstBlock().text(), "**one line** start");
    // In code, several lines are plain text too, in the code's frame.
    context(edit)->insertText(blockWith(edit, "code").position(), "a\nb");
    EXPECT_EQ(blockWith(edit, "code").text(), "bcode");
    EXPECT_EQ(blockWith(edit, "code").previous().text(), "a");
    EXPECT_TRUE(MEventContext::isInCodeBlock(blockWith(edit, "code").previous()));
    // appendText and setText render their markdown, so the heading level, the italic format and
    // the removed asterisks show up in the document.
    context(edit)->appendText("\n# Head\n\n*x*\n");
    EXPECT_EQ(blockWith(edit, "Head").blockFormat().headingLevel(), 1);
    EXPECT_TRUE(blockWith(edit, "x").begin().fragment().charFormat().fontItalic());
    context(edit)->setText("only *this*\n\nand more\n");
    EXPECT_EQ(edit->document()->toPlainText(), "only this\nand more");
}

TEST_F(BlockContext, PastedLinesAreRenderedThenTheCaretBlockShownAsSource)
{
    RecordingTextEdit *edit = openPage("start\n\n```\ncode\n```\n");
    ASSERT_TRUE(edit);
    // The caret is placed at the end of "start". The pasted lines are rendered and only the block
    // holding the caret after the paste shows its source.
    edit->setCursorPosition(5);
    context(edit)->pasteText("\n\n**a**\n\n*b*");
    EXPECT_TRUE(blockWith(edit, "a").isValid());
    const QTextBlock caret = edit->document()->findBlock(edit->cursorPosition());
    EXPECT_EQ(caret.text(), "*b*");
    EXPECT_TRUE(MEventContext::isSourceBlock(caret));
    EXPECT_FALSE(MEventContext::isSourceBlock(blockWith(edit, "a")));

    // Pasting at the end of "code" inside the code frame gives the new line the theme's code
    // character format.
    edit->setCursorPosition(blockWith(edit, "code").position() + 4);
    context(edit)->pasteText("\nmore");
    const QTextBlock more = blockWith(edit, "more");
    EXPECT_EQ(more.begin().fragment().charFormat().fontFamily(),
        MTheme::codeCharFormat().fontFamily());
}

// --- Position actions ---------------------------------------------------------------

TEST_F(BlockContext, PositionTextTypes)
{
    RecordingTextEdit *edit
        = openPage("![pic](http://127.0.0.1:9/p.png)\n\n- item\n\ntext\n\n| a | b |\n| --- | --- |\n| c | d |\n");
    ASSERT_TRUE(edit);
    // A picture sits in the document as an object replacement character, so its point is looked up
    // by that character.
    const QPoint picture = pointOf(edit, QString(QChar::ObjectReplacementCharacter));
    EXPECT_EQ(context(edit)->getPositionTextType(picture.x(), picture.y()), "image");
    const QPoint item = pointOf(edit, "item");
    EXPECT_EQ(context(edit)->getPositionTextType(item.x(), item.y()), "list");
    const QPoint text = pointOf(edit, "text");
    EXPECT_EQ(context(edit)->getPositionTextType(text.x(), text.y()), "text");
    const QPoint cell = pointOf(edit, "d");
    EXPECT_EQ(context(edit)->getPositionTextType(cell.x(), cell.y()), "table");
    // A point 200 pixels below the editor's bottom hits no text and is reported as "none".
    EXPECT_EQ(context(edit)->getPositionTextType(10, int(edit->height()) + 200), "none");
}

TEST_F(BlockContext, CopyActionsFillTheClipboard)
{
    RecordingTextEdit *edit = openPage("![logo](http://127.0.0.1:9/n.png)\n\n| a | b |\n| --- | --- |\n| c | d |\n\ntext\n");
    ASSERT_TRUE(edit);
    QClipboard *clipboard = QGuiApplication::clipboard();
    const QPoint picture = pointOf(edit, QString(QChar::ObjectReplacementCharacter));
    // Each copy action returns true and fills the clipboard when the point is on a matching
    // object. On plain text the picture URL and table actions return false.
    EXPECT_TRUE(context(edit)->copyImageMarkdown(picture.x(), picture.y()));
    EXPECT_EQ(clipboard->text(), "![logo](http://127.0.0.1:9/n.png)");
    EXPECT_TRUE(context(edit)->copyImageUrl(picture.x(), picture.y()));
    EXPECT_EQ(clipboard->text(), "http://127.0.0.1:9/n.png");
    EXPECT_TRUE(context(edit)->copyImage(picture.x(), picture.y()));
    EXPECT_FALSE(clipboard->image().isNull());
    const QPoint cell = pointOf(edit, "c");
    EXPECT_TRUE(context(edit)->copyTableMarkdown(cell.x(), cell.y()));
    EXPECT_EQ(clipboard->text(), "| a | b | \n| --- | --- |\n| c | d |");
    const QPoint text = pointOf(edit, "text");
    EXPECT_FALSE(context(edit)->copyImageUrl(text.x(), text.y()));
    EXPECT_FALSE(context(edit)->copyTableMarkdown(text.x(), text.y()));
}

TEST_F(BlockContext, RowsAndColumnsAtTheCell)
{
    RecordingTextEdit *edit = openPage("| a | b |\n| --- | --- |\n| c | d |\n\ntext\n");
    ASSERT_TRUE(edit);
    // Looks the table up again on each call and returns the first table among the root frame's
    // child frames, or null when there is none.
    auto table = [edit] {
        for (QTextFrame *frame : edit->document()->rootFrame()->childFrames()) {
            if (auto *found = qobject_cast<QTextTable *>(frame))
                return found;
        }
        return static_cast<QTextTable *>(nullptr);
    };
    // The point of a cell is read again before every action, because each inserted row or column
    // moves that cell on screen.
    auto at = [edit](const char *text) { return pointOf(edit, text); };
    QPoint p = at("d");
    // Worked example: inserting a column to the left of "d" moves it from column 1 to 2 and gives
    // 3 columns. Inserting to the right keeps it at 2 and gives 4. The same pattern holds for
    // rows: above moves "d" to row 2, below keeps it there.
    EXPECT_TRUE(context(edit)->insertTableColumnLeft(p.x(), p.y()));
    EXPECT_EQ(table()->columns(), 3);
    EXPECT_EQ(table()->cellAt(QTextCursor(blockWith(edit, "d"))).column(), 2);
    p = at("d");
    EXPECT_TRUE(context(edit)->insertTableColumnRight(p.x(), p.y()));
    EXPECT_EQ(table()->columns(), 4);
    EXPECT_EQ(table()->cellAt(QTextCursor(blockWith(edit, "d"))).column(), 2);
    p = at("d");
    EXPECT_TRUE(context(edit)->insertTableRowUp(p.x(), p.y()));
    EXPECT_EQ(table()->rows(), 3);
    EXPECT_EQ(table()->cellAt(QTextCursor(blockWith(edit, "d"))).row(), 2);
    p = at("d");
    EXPECT_TRUE(context(edit)->insertTableRowDown(p.x(), p.y()));
    EXPECT_EQ(table()->rows(), 4);
    EXPECT_EQ(table()->cellAt(QTextCursor(blockWith(edit, "d"))).row(), 2);
    p = at("d");
    // Removing the row at "d" deletes the cell's text with it. Removing the column at "a" takes
    // the table from 4 columns to 3.
    EXPECT_TRUE(context(edit)->removeRow(p.x(), p.y()));
    EXPECT_EQ(table()->rows(), 3);
    EXPECT_FALSE(blockWith(edit, "d").isValid());
    p = at("a");
    EXPECT_TRUE(context(edit)->removeColumn(p.x(), p.y()));
    EXPECT_EQ(table()->columns(), 3);
    // A point outside any table makes every table action return false.
    p = at("text");
    EXPECT_FALSE(context(edit)->insertTableRowDown(p.x(), p.y()));
    EXPECT_FALSE(context(edit)->removeTable(p.x(), p.y()));
}

TEST_F(BlockContext, RemoveTableInTheMiddleAndAtTheEnd)
{
    RecordingTextEdit *edit = openPage("before\n\n| a | b |\n| --- | --- |\n| c | d |\n\nafter\n");
    ASSERT_TRUE(edit);
    QPoint p = pointOf(edit, "c");
    // Removing a table between paragraphs keeps both neighbours and leaves "before" outside any
    // table.
    EXPECT_TRUE(context(edit)->removeTable(p.x(), p.y()));
    EXPECT_FALSE(QTextCursor(blockWith(edit, "before")).currentTable());
    EXPECT_FALSE(blockWith(edit, "c").isValid());
    EXPECT_TRUE(blockWith(edit, "after").isValid());

    // The second page ends with the table, which checks removal when nothing follows it.
    edit = openPage("before\n\n| a | b |\n| --- | --- |\n| c | d |\n");
    ASSERT_TRUE(edit);
    p = pointOf(edit, "d");
    EXPECT_TRUE(context(edit)->removeTable(p.x(), p.y()));
    EXPECT_FALSE(blockWith(edit, "d").isValid());
    EXPECT_TRUE(blockWith(edit, "before").isValid());
}

// --- Popups ---------------------------------------------------------------------------

const QByteArray kPopups = "  QtObject { id: dummy }\n"
                           "  Rectangle { objectName: 'popup_math'; property string latex; "
                           "height: 60; visible: false }\n"
                           "  Rectangle { objectName: 'popup_image'; property int cursor_shape; "
                           "signal clickImage(); visible: false }\n"
                           "  Rectangle { objectName: 'popup_code'; property bool vis: false; "
                           "property int frame_position: 0;"
                           "    Rectangle { objectName: 'combo_code'; visible: false } }\n";

TEST_F(BlockContext, FormulaPopupAboveTheCaretOrBelowNearTheTop)
{
    QString page;
    // Twelve paragraphs push the formula far enough down that the popup fits above it.
    for (int i = 0; i < 12; ++i)
        page += QStringLiteral("line %1\n\n").arg(i);
    page += "$$\nx^2\n$$\n";
    RecordingTextEdit *edit = openPage(page, kPopups);
    ASSERT_TRUE(edit);
    QObject *popup = edit->findChild<QObject *>("popup_math");
    ASSERT_TRUE(popup);
    const QTextBlock formula = edit->document()->lastBlock();
    edit->setCursorPosition(formula.position());
    context(edit)->onBlockEnter(formula.position());
    EXPECT_TRUE(popup->property("visible").toBool());
    // The popup receives the formula with its line breaks removed.
    EXPECT_EQ(popup->property("latex").toString(), "$$x^2$$");
    const QRectF caret = edit->positionToRectangle(formula.position());
    // Worked example: the popup's top is the caret's top minus the popup's height of 60 minus a
    // gap of 2, and its width is the editor's width.
    EXPECT_EQ(popup->property("y").toReal(), caret.y() - 60 - 2);
    EXPECT_EQ(popup->property("width").toReal(), edit->width());

    // A formula in the first line has no room above it.
    edit = openPage("$$\ny\n$$\n\nend\n", kPopups);
    ASSERT_TRUE(edit);
    popup = edit->findChild<QObject *>("popup_math");
    edit->setCursorPosition(0);
    context(edit)->onBlockEnter(0);
    const QRectF top = edit->positionToRectangle(0);
    // With no room above the formula, the popup sits below the caret line: the line's bottom plus
    // 5.
    EXPECT_EQ(popup->property("y").toReal(), top.y() + top.height() + 5);
}

TEST_F(BlockContext, UpdateReplacesTheFormulaTheTextAboveMoved)
{
    RecordingTextEdit *edit = openPage("text\n\n$$\nx^2\n$$\n\nend\n", kPopups);
    ASSERT_TRUE(edit);
    const int formula = blockWith(edit, QString(QChar::ObjectReplacementCharacter)).position();
    edit->setCursorPosition(formula);
    context(edit)->onBlockEnter(formula);
    // A cursor on the document starts at position 0, so this line moves the formula down after it
    // was entered.
    QTextCursor(edit->document()).insertText("more text above\n");
    // The update is called through the meta-object system and must replace the formula at its new
    // position; the surrounding text must survive.
    QMetaObject::invokeMethod(edit, "onMathUpdate", Q_ARG(QString, "$$\ny^3\n$$"));
    ASSERT_TRUE(pennaro::test::WaitUntil([edit] { return edit->getLoadingObject() == 0; }));
    const QString saved = saveMarkdown(edit->document());
    EXPECT_TRUE(saved.contains("y^3")) << saved.toStdString();
    EXPECT_FALSE(saved.contains("x^2")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("more text above")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("end")) << saved.toStdString();
}

TEST_F(BlockContext, PictureHoverShowsAndHidesThePopupWithOneConnection)
{
    RecordingTextEdit *edit
        = openPage("![pic](http://127.0.0.1:9/p.png)\n\ntext\n", kPopups);
    ASSERT_TRUE(edit);
    // The fake delegate is installed after loading and records each picture the popup asks it to
    // show.
    auto *delegate = new pennaro::test::FakeCacheDelegate;
    edit->setCacheDelegate(delegate);
    QObject *popup = edit->findChild<QObject *>("popup_image");
    const QPoint picture = pointOf(edit, QString(QChar::ObjectReplacementCharacter));
    // Hovering a picture shows the popup and sets its cursor shape. The second hover one pixel
    // away must not connect clickImage again, or one click would show the picture twice.
    context(edit)->onMouseMove(picture.x(), picture.y());
    EXPECT_TRUE(popup->property("visible").toBool());
    EXPECT_EQ(popup->property("cursor_shape").toInt(), 13);
    context(edit)->onMouseMove(picture.x() + 1, picture.y());
    // One click opens the picture once, from the document's own resource.
    QMetaObject::invokeMethod(popup, "clickImage");
    EXPECT_EQ(delegate->shownImages.size(), 1);
    const QPoint text = pointOf(edit, "text");
    // Moving onto text hides the popup and sets its cursor shape again.
    context(edit)->onMouseMove(text.x(), text.y());
    EXPECT_FALSE(popup->property("visible").toBool());
    EXPECT_EQ(popup->property("cursor_shape").toInt(), 4);
}

TEST_F(BlockContext, CodePopupCoversTheFrameInsideThePadding)
{
    // The extra markup gives the editor a left padding of 12 and a top padding of 7 ahead of the
    // popups.
    RecordingTextEdit *edit = openPage("text\n\n```js\nf(x);\n```\n",
        "  leftPadding: 12; topPadding: 7\n" + kPopups);
    ASSERT_TRUE(edit);
    QObject *popup = edit->findChild<QObject *>("popup_code");
    const QTextBlock code = blockWith(edit, "f(x)");
    // Placing the caret inside the code frame is enough to show the code popup; no block is
    // entered.
    edit->setCursorPosition(code.position() + 1);
    EXPECT_TRUE(popup->property("vis").toBool());
    QTextFrame *frame = QTextCursor(code).currentFrame();
    const QRectF rect = edit->document()->documentLayout()->frameBoundingRect(frame);
    EXPECT_EQ(popup->property("frame_position").toInt(), frame->firstPosition());
    // Worked example: the popup starts at the frame's box moved by the padding, 12 right and 7
    // down. It is 12 narrower than the frame and just as tall.
    EXPECT_EQ(popup->property("x").toReal(), rect.x() + 12);
    EXPECT_EQ(popup->property("y").toReal(), rect.y() + 7);
    EXPECT_EQ(popup->property("width").toReal(), rect.width() - 12);
    EXPECT_EQ(popup->property("height").toReal(), rect.height());
    // Once the popup is hidden, moving the caret out of the code must not show it again.
    popup->setProperty("vis", false);
    edit->setCursorPosition(1);
    EXPECT_FALSE(popup->property("vis").toBool());
}

} // namespace
