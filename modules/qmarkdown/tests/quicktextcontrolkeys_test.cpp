// The text control's keys, the X11 selection clipboard and middle-button
// paste. Run under xcb: key bindings are the platform's (X11 ones here).
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include <gtest/gtest.h>

#include "controltesthelpers.h"
#include "quicktextcontrol.h"

using namespace editortest;

namespace {

// Sends one key press straight to the control and reports whether the control accepted it. The
// event is marked ignored before it is delivered, so the result reflects only the control's own
// decision.
bool sendKeyEvent(QuickTextControl &control, int key, Qt::KeyboardModifiers modifiers,
    const QString &text = QString())
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
    // A newly built QEvent starts out accepted. Without this reset, every key would look handled,
    // and the "not ours" cases in the tables could never fail.
    event.ignore();
    control.processEvent(&event, QPointF());
    return event.isAccepted();
}

// Sends the platform's first binding of a standard key; true when the control
// took it.
bool sendKey(QuickTextControl &control, QKeySequence::StandardKey standardKey)
{
    const QList<QKeySequence> bindings = QKeySequence::keyBindings(standardKey);
    if (bindings.isEmpty())
        return false;
    // In this Qt API the first chord of a sequence is one int holding key and modifier bits
    // together. The masks split it, so Ctrl+D becomes key Qt::Key_D with ControlModifier. Any
    // later chords of a multi-chord binding are not sent.
    const int combined = bindings.first()[0];
    return sendKeyEvent(control, combined & ~Qt::KeyboardModifierMask,
        Qt::KeyboardModifiers(combined & Qt::KeyboardModifierMask));
}

bool backspace(QuickTextControl &control)
{
    return sendKeyEvent(control, Qt::Key_Backspace, Qt::NoModifier);
}

bool type(QuickTextControl &control, const QString &text)
{
    // The key code is the upper-cased first character and the event text is the whole string, so
    // type(control, "d") sends Qt::Key_D with text "d". The text must not be empty, because at(0)
    // is read.
    return sendKeyEvent(control, text.at(0).toUpper().unicode(), Qt::NoModifier, text);
}

// Each test gets a fresh document and a control bound to it. The 800 width gives the short test
// lines room, and the line-movement cases depend on each block being a single visual line.
struct Keys : ::testing::Test
{
    Keys() { doc.setTextWidth(800); }

    // With the default anchor of -1 the cursor collapses at pos. Otherwise the anchor is set first
    // and pos is reached with KeepAnchor, so place(2, 0) selects 0..2 with the cursor at 2.
    void place(int pos, int anchor = -1)
    {
        QTextCursor c(&doc);
        c.setPosition(anchor < 0 ? pos : anchor);
        c.setPosition(pos, QTextCursor::KeepAnchor);
        control.setTextCursor(c);
    }

    QTextDocument doc;
    // Members are built in declaration order, so doc exists before the control receives its
    // address. The control is destroyed before the document it points to.
    QuickTextControl control { &doc };
};

} // namespace

TEST(KeyScheme, X11Bindings)
{
    // Every later table assumes X11 bindings, so the test stops here on any other platform. The
    // checks below pin the exact bindings and the selection clipboard that the other tests rely
    // on.
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    EXPECT_TRUE(QKeySequence::keyBindings(QKeySequence::Delete).contains(QKeySequence(Qt::CTRL + Qt::Key_D)));
    EXPECT_TRUE(QKeySequence::keyBindings(QKeySequence::DeleteEndOfLine).contains(QKeySequence(Qt::CTRL + Qt::Key_K)));
    EXPECT_EQ(QKeySequence::keyBindings(QKeySequence::Redo),
        QList<QKeySequence> { QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_Z) });
    EXPECT_TRUE(QKeySequence::keyBindings(QKeySequence::Paste).contains(QKeySequence(Qt::SHIFT + Qt::Key_Insert)));
    EXPECT_TRUE(QGuiApplication::clipboard()->supportsSelection());
}

TEST_F(Keys, MovementTable)
{
    // Offsets: "one two" is 0..7, with the separator at 7. "three four" is 8..18, with its
    // separator at 18. "five" is 19..23, so end is 23. For example, SelectEndOfLine from 9 stops
    // at 18, and MoveToNextLine from 1 keeps column 1 and lands on 9.
    const QString text = QStringLiteral("one two\nthree four\nfive");
    const int end = text.size();
    // anchor and pos give the cursor before the key; expectedAnchor and expectedPos give it after.
    // handled is whether the control accepted the event.
    struct Case { QKeySequence::StandardKey key; int anchor; int pos; int expectedAnchor; int expectedPos; bool handled; };
    const Case cases[] = {
        { QKeySequence::MoveToNextChar, 0, 0, 1, 1, true },
        { QKeySequence::MoveToPreviousChar, 3, 3, 2, 2, true },
        { QKeySequence::SelectNextChar, 0, 0, 0, 1, true },
        { QKeySequence::SelectPreviousChar, 5, 5, 5, 4, true },
        { QKeySequence::MoveToNextWord, 0, 0, 4, 4, true },
        { QKeySequence::MoveToPreviousWord, 6, 6, 4, 4, true },
        { QKeySequence::SelectNextWord, 0, 0, 0, 4, true },
        { QKeySequence::SelectPreviousWord, 7, 7, 7, 4, true },
        { QKeySequence::MoveToStartOfLine, 10, 10, 8, 8, true },
        { QKeySequence::MoveToEndOfLine, 0, 0, 7, 7, true },
        { QKeySequence::SelectStartOfLine, 10, 10, 10, 8, true },
        { QKeySequence::SelectEndOfLine, 9, 9, 9, 18, true },
        { QKeySequence::MoveToStartOfDocument, 12, 12, 0, 0, true },
        { QKeySequence::MoveToEndOfDocument, 0, 0, end, end, true },
        { QKeySequence::SelectStartOfDocument, 12, 12, 12, 0, true },
        { QKeySequence::SelectEndOfDocument, 2, 2, 2, end, true },
        { QKeySequence::MoveToNextLine, 1, 1, 9, 9, true },
        { QKeySequence::MoveToPreviousLine, 9, 9, 1, 1, true },
        { QKeySequence::SelectNextLine, 1, 1, 1, 9, true },
        { QKeySequence::SelectPreviousLine, 9, 9, 9, 1, true },
        // Shift+Down on the last line goes to the end of the document.
        { QKeySequence::SelectNextLine, 20, 20, 20, end, true },
        // An arrow that does not move is not ours.
        { QKeySequence::MoveToPreviousChar, 0, 0, 0, 0, false },
        { QKeySequence::MoveToNextChar, end, end, end, end, false },
        { QKeySequence::SelectPreviousChar, 0, 0, 0, 0, false },
        { QKeySequence::MoveToPreviousLine, 2, 2, 2, 2, false },
        // Not an arrow: handled although nothing moves.
        { QKeySequence::MoveToStartOfDocument, 0, 0, 0, 0, true },
    };
    // The text is set once, because no movement key edits it. place() resets the cursor for every
    // case, so each case starts where its own row says, whatever the previous row did.
    control.setPlainText(text);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << int(c.key) << " from " << c.pos);
        place(c.pos, c.anchor);
        // The handled column lets a parent see unused arrows. An arrow that cannot move, such as
        // Left at 0, must come back unaccepted while the cursor stays put.
        EXPECT_EQ(sendKey(control, c.key), c.handled);
        EXPECT_EQ(control.textCursor().anchor(), c.expectedAnchor);
        EXPECT_EQ(control.textCursor().position(), c.expectedPos);
    }
}

TEST_F(Keys, MovementWorksReadOnlyWithKeyboardSelection)
{
    control.setPlainText(QStringLiteral("abc"));
    // With only keyboard selection the control is read-only. Selecting keys still work, but typed
    // text is refused and the text stays "abc".
    control.setTextInteractionFlags(Qt::TextSelectableByKeyboard);
    place(0);
    EXPECT_TRUE(sendKey(control, QKeySequence::SelectNextChar));
    EXPECT_EQ(selection(control), qMakePair(0, 1));
    EXPECT_FALSE(type(control, QStringLiteral("x")));
    EXPECT_EQ(control.toPlainText(), QStringLiteral("abc"));
    control.setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Once keyboard selection is gone as well, arrows are no longer handled.
    EXPECT_FALSE(sendKey(control, QKeySequence::MoveToNextChar));
}

TEST_F(Keys, EditKeyTable)
{
    struct Case { QKeySequence::StandardKey key; QString text; int anchor; int pos; QString expected; int expectedPos; };
    const Case cases[] = {
        { QKeySequence::Delete, "abc def", 1, 1, "ac def", 1 },
        { QKeySequence::Delete, "abc def", 0, 2, "c def", 0 },
        { QKeySequence::DeleteEndOfWord, "abc def", 1, 1, "adef", 1 },
        { QKeySequence::DeleteEndOfWord, "abc def", 5, 6, "abc df", 5 },
        { QKeySequence::DeleteStartOfWord, "abc def", 6, 6, "abc f", 4 },
        { QKeySequence::DeleteEndOfLine, "abc def\nnext", 2, 2, "ab\nnext", 2 },
        { QKeySequence::DeleteEndOfLine, "abc def\nnext", 6, 6, "abc de\nnext", 6 },
        { QKeySequence::InsertParagraphSeparator, "abcd", 2, 2, "ab\ncd", 3 },
        { QKeySequence::InsertLineSeparator, "abcd", 2, 2, QStringLiteral("ab\u2028cd"), 3 },
        { QKeySequence::Cut, "abcd", 1, 3, "ad", 1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << int(c.key) << " on " << c.text.toStdString());
        // Unlike the movement table, each row edits, so the text is reset for every case.
        control.setPlainText(c.text);
        place(c.pos, c.anchor);
        EXPECT_TRUE(sendKey(control, c.key));
        // Blocks are separated by U+2029 in the raw text, which is mapped to '\n' for comparison.
        // U+2028 from InsertLineSeparator stays inside its block and is compared as is. For
        // example, InsertParagraphSeparator at 2 in "abcd" gives "ab\ncd" with the cursor at 3,
        // just after the one-position separator.
        EXPECT_EQ(doc.toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')), c.expected);
        EXPECT_EQ(control.textCursor().position(), c.expectedPos);
    }
}

TEST_F(Keys, UndoRedoCopyPasteAndSelectAll)
{
    control.setPlainText(QStringLiteral("abc"));
    place(3);
    type(control, QStringLiteral("d"));
    ASSERT_EQ(control.toPlainText(), QStringLiteral("abcd"));
    // Undo and redo work on the single typed "d", so the text goes back and forth between "abc"
    // and "abcd".
    EXPECT_TRUE(sendKey(control, QKeySequence::Undo));
    EXPECT_EQ(control.toPlainText(), QStringLiteral("abc"));
    EXPECT_TRUE(sendKey(control, QKeySequence::Redo));
    EXPECT_EQ(control.toPlainText(), QStringLiteral("abcd"));

    EXPECT_TRUE(sendKey(control, QKeySequence::SelectAll));
    EXPECT_EQ(selection(control), qMakePair(0, 4));
    // SelectAll also fills the X11 selection clipboard. This clipboard is shared by the whole
    // process, not by this fixture.
    EXPECT_EQ(QGuiApplication::clipboard()->text(QClipboard::Selection), QStringLiteral("abcd"));
    control.setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Copy is still accepted with mouse-only flags, so read-only text can be copied.
    EXPECT_TRUE(sendKey(control, QKeySequence::Copy)) << "copy also when read-only";
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("abcd"));
    control.setTextInteractionFlags(Qt::TextEditorInteraction);
    place(4);
    // Paste at the end inserts the copied "abcd" a second time.
    EXPECT_TRUE(sendKey(control, QKeySequence::Paste));
    EXPECT_EQ(control.toPlainText(), QStringLiteral("abcdabcd"));
}

TEST_F(Keys, BackspaceLeavesAListThenLowersIndentThenDeletes)
{
    control.setHtml(QStringLiteral("<ul><li>one</li><li>two</li></ul>"));
    const QTextBlock second = doc.firstBlock().next();
    ASSERT_TRUE(second.textList());
    // The cursor is placed at the start of the second list item.
    place(second.position());
    // The first Backspace only takes the block out of the list: the text keeps both lines, and the
    // second block has no list afterwards.
    EXPECT_TRUE(backspace(control));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("one\ntwo"));
    EXPECT_FALSE(doc.firstBlock().next().textList());

    control.setPlainText(QStringLiteral("ab\ncd"));
    QTextCursor c(doc.lastBlock());
    QTextBlockFormat indented;
    indented.setIndent(2);
    c.setBlockFormat(indented);
    // Position 3 is the start of "cd", because "ab" plus its separator take 0..3.
    place(3);
    // At a block start with indent 2, each Backspace lowers the indent by one. Only at indent 0
    // does the next press merge "cd" into "ab".
    EXPECT_TRUE(backspace(control));
    EXPECT_EQ(doc.lastBlock().blockFormat().indent(), 1);
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("ab\ncd"));
    backspace(control);
    EXPECT_EQ(doc.lastBlock().blockFormat().indent(), 0);
    backspace(control);
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("abcd"));
}

TEST_F(Keys, OverwriteMode)
{
    control.setPlainText(QStringLiteral("abc\nd"));
    QSignalSpy changed(&control, &QuickTextControl::overwriteModeChanged);
    control.setOverwriteMode(true);
    control.setOverwriteMode(true);
    // Setting the same mode twice emits the signal only once, so it fires on changes only.
    EXPECT_EQ(changed.count(), 1);
    place(0);
    type(control, QStringLiteral("X"));
    EXPECT_EQ(control.toPlainText(), QStringLiteral("Xbc\nd"));
    place(3);
    type(control, QStringLiteral("Y"));
    EXPECT_EQ(control.toPlainText(), QStringLiteral("XbcY\nd")) << "the block's end is not overwritten";
    // The selection is 0..2, which here covers "Xb".
    place(2, 0);
    type(control, QStringLiteral("Z"));
    EXPECT_EQ(control.toPlainText(), QStringLiteral("ZcY\nd")) << "a selection is replaced";
}

TEST_F(Keys, DirectionKeysSetTheBlockDirection)
{
    control.setPlainText(QStringLiteral("abc"));
    // A direction key needs no text. It sets the layout direction of the cursor's block, first
    // right-to-left and then back to left-to-right.
    QKeyEvent rtl(QEvent::KeyPress, Qt::Key_Direction_R, Qt::NoModifier);
    control.processEvent(&rtl, QPointF());
    EXPECT_EQ(doc.firstBlock().blockFormat().layoutDirection(), Qt::RightToLeft);
    QKeyEvent ltr(QEvent::KeyPress, Qt::Key_Direction_L, Qt::NoModifier);
    control.processEvent(&ltr, QPointF());
    EXPECT_EQ(doc.firstBlock().blockFormat().layoutDirection(), Qt::LeftToRight);
}

TEST_F(Keys, KeyboardSelectionGoesToTheSelectionClipboard)
{
    control.setPlainText(QStringLiteral("hello world"));
    place(0);
    // SelectNextWord from 0 stops at 6, after the trailing space, which is why the selection
    // clipboard holds "hello " with its space.
    sendKey(control, QKeySequence::SelectNextWord);
    EXPECT_EQ(QGuiApplication::clipboard()->text(QClipboard::Selection), QStringLiteral("hello "));
}

TEST_F(Keys, MiddleButtonPastesTheSelectionClipboard)
{
    control.setPlainText(QStringLiteral("hello world"));
    QGuiApplication::clipboard()->setText(QStringLiteral("big "), QClipboard::Selection);
    // The middle press and release at position 6 insert the selection clipboard there. The cursor
    // ends after the 4 inserted characters, at 6 + 4 = 10.
    const QPointF at = pointAt(control, 6);
    mouse(control, QEvent::MouseButtonPress, at, Qt::MiddleButton);
    mouse(control, QEvent::MouseButtonRelease, at, Qt::MiddleButton);
    EXPECT_EQ(control.toPlainText(), QStringLiteral("hello big world"));
    EXPECT_EQ(control.textCursor().position(), 10);

    // Without TextEditable the same middle click must leave the text untouched.
    control.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    mouse(control, QEvent::MouseButtonPress, at, Qt::MiddleButton);
    mouse(control, QEvent::MouseButtonRelease, at, Qt::MiddleButton);
    EXPECT_EQ(control.toPlainText(), QStringLiteral("hello big world")) << "read-only";
}

TEST_F(Keys, MouseSelectionGoesToTheSelectionClipboard)
{
    control.setPlainText(QStringLiteral("hello world"));
    // A left drag from 6 to 9 selects "wor", and on X11 this also goes to the selection clipboard.
    mouse(control, QEvent::MouseButtonPress, pointAt(control, 6));
    mouse(control, QEvent::MouseMove, pointAt(control, 9));
    mouse(control, QEvent::MouseButtonRelease, pointAt(control, 9));
    EXPECT_EQ(QGuiApplication::clipboard()->text(QClipboard::Selection), QStringLiteral("wor"));
}
