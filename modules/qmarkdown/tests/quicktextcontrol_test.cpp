// The text control's editing services: content replacement, undo, selection,
// clipboard MIME data, shortcut override, blinking and input methods.
#include <QAbstractEventDispatcher>
#include <QFontMetricsF>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

#include "controltesthelpers.h"
#include "quicktextcontrol.h"

using namespace editortest;

namespace {

// Each case gets a fresh document laid out 400 wide and a control bound to it.
struct Control : ::testing::Test
{
    Control() { doc.setTextWidth(400); }

    QTextDocument doc;
    // The control is built with the document's address, so the document must be declared first:
    // members are initialised in declaration order.
    QuickTextControl control { &doc };
};

// With no anchor the cursor collapses at pos; otherwise the selection runs from anchor to pos,
// e.g. setCursor(control, 11, 6) in "hello world" selects "world" with the caret at its end.
void setCursor(QuickTextControl &control, int pos, int anchor = -1)
{
    QTextCursor c = control.textCursor();
    c.setPosition(anchor < 0 ? pos : anchor);
    c.setPosition(pos, QTextCursor::KeepAnchor);
    control.setTextCursor(c);
}

} // namespace

TEST_F(Control, ContentReplacementClearsHistoryModifiedFlagAndCursor)
{
    struct Case { bool html; bool undo; };
    // The four cases cross plain text and HTML with undo on and off. Each run first makes an edit
    // and moves the caret to 3. The replacement must then clear the history and the modified flag,
    // put the caret at 0 and emit textChanged exactly once, while keeping the document's undo
    // setting.
    for (const Case &c : { Case { false, true }, Case { false, false }, Case { true, true }, Case { true, false } }) {
        SCOPED_TRACE(testing::Message() << "html " << c.html << " undo " << c.undo);
        control.setPlainText(QStringLiteral("first"));
        doc.setUndoRedoEnabled(c.undo);
        QTextCursor cursor = control.textCursor();
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QStringLiteral(" edit"));
        setCursor(control, 3);
        QSignalSpy textChanged(&control, &QuickTextControl::textChanged);
        if (c.html)
            control.setHtml(QStringLiteral("<p>second <b>bold</b></p>"));
        else
            control.setPlainText(QStringLiteral("second"));
        EXPECT_EQ(doc.isUndoRedoEnabled(), c.undo);
        EXPECT_FALSE(doc.isUndoAvailable());
        EXPECT_FALSE(doc.isModified());
        EXPECT_EQ(control.textCursor().position(), 0);
        EXPECT_TRUE(control.toPlainText().startsWith(QStringLiteral("second")));
        EXPECT_EQ(textChanged.count(), 1);
    }
    // An empty replacement leaves an empty document.
    control.setPlainText(QString());
    EXPECT_TRUE(doc.isEmpty());
}

TEST_F(Control, UndoAndRedoMoveTheCursor)
{
    control.setPlainText(QStringLiteral("abc"));
    setCursor(control, 3);
    QTextCursor cursor = control.textCursor();
    // The caret sits at the end of "abc", 3, and inserting "def" carries it to 6.
    cursor.insertText(QStringLiteral("def"));
    control.setTextCursor(cursor);
    ASSERT_EQ(control.textCursor().position(), 6);
    QSignalSpy moved(&control, &QuickTextControl::cursorPositionChanged);
    QSignalSpy rect(&control, &QuickTextControl::cursorRectangleChanged);
    // Undo restores the text and brings the caret back to the insert point, 3, reporting both the
    // move and the new rectangle; redo returns it to 6.
    control.undo();
    EXPECT_EQ(control.toPlainText(), QStringLiteral("abc"));
    EXPECT_EQ(control.textCursor().position(), 3);
    EXPECT_GE(moved.count(), 1);
    EXPECT_GE(rect.count(), 1);
    control.redo();
    EXPECT_EQ(control.toPlainText(), QStringLiteral("abcdef"));
    EXPECT_EQ(control.textCursor().position(), 6);
}

TEST_F(Control, SelectAllReportsOnlyWhenTheSelectionGrows)
{
    control.setPlainText(QStringLiteral("one\ntwo"));
    QSignalSpy selection(&control, &QuickTextControl::selectionChanged);
    QSignalSpy copyAvailable(&control, &QuickTextControl::copyAvailable);
    QSignalSpy update(&control, &QuickTextControl::updateRequest);
    // The focus-indicator flag is set here so that selectAll can be seen to clear it.
    control.setCursorIsFocusIndicator(true);
    control.selectAll();
    EXPECT_EQ(editortest::selection(control), qMakePair(0, 7));
    EXPECT_EQ(selection.count(), 1);
    EXPECT_EQ(copyAvailable.count(), 1);
    EXPECT_FALSE(control.cursorIsFocusIndicator());
    EXPECT_GE(update.count(), 1);
    selection.clear();
    // The whole text is already selected, so a second selectAll changes nothing and reports
    // nothing.
    control.selectAll();
    EXPECT_EQ(selection.count(), 0);
}

TEST_F(Control, RichTextPasteIsPlainWhenRichTextIsOff)
{
    control.setPlainText(QStringLiteral("ab"));
    setCursor(control, 1);
    QMimeData source;
    // The source carries three forms: Qt's rich-text fragment, HTML and plain text. With rich text
    // off, only the plain form goes in at 1, giving "a" + "plain" + "b".
    source.setData(QStringLiteral("application/x-qrichtext"), QByteArray("<b>bold</b>"));
    source.setHtml(QStringLiteral("<i>html</i>"));
    source.setText(QStringLiteral("plain"));
    control.setAcceptRichText(false);
    ASSERT_TRUE(control.canInsertFromMimeData(&source));
    control.insertFromMimeData(&source);
    EXPECT_EQ(control.toPlainText(), QStringLiteral("aplainb"));
    EXPECT_FALSE(QTextCursor(&doc).charFormat().font().bold());

    control.setAcceptRichText(true);
    // With rich text on, the fragment is taken rather than the HTML. It goes in at the caret, 6,
    // giving "aplainboldb". A cursor at 8 takes the format of the character before it, the "o" of
    // "bold", which is bold.
    control.insertFromMimeData(&source);
    EXPECT_EQ(control.toPlainText(), QStringLiteral("aplainboldb"));
    QTextCursor bold(&doc);
    bold.setPosition(8);
    EXPECT_TRUE(bold.charFormat().font().bold());

    QMimeData htmlOnly;
    htmlOnly.setHtml(QStringLiteral("<i>x</i>"));
    // With rich text off and only HTML on offer, there is no plain form to take, so the data is
    // refused.
    control.setAcceptRichText(false);
    EXPECT_FALSE(control.canInsertFromMimeData(&htmlOnly));
}

TEST_F(Control, CopiedMimeDataIsFilledOnceOnFirstRead)
{
    control.setPlainText(QStringLiteral("hello world"));
    // The selection is "hello", from 0 to 5.
    setCursor(control, 5, 0);
    std::unique_ptr<QMimeData> data(control.createMimeDataFromSelection());
    const QStringList before = data->formats();
    // All three formats are listed before any of them is read.
    EXPECT_EQ(before, (QStringList { "text/plain", "text/html", "application/vnd.oasis.opendocument.text" }));
    const QByteArray html = data->data(QStringLiteral("text/html"));
    EXPECT_TRUE(html.contains("hello"));
    // The HTML names its own encoding.
    EXPECT_TRUE(html.contains("utf-8"));
    // Filled: the second read finds the data stored, the fragment is gone.
    EXPECT_EQ(data->data(QStringLiteral("text/html")), html);
    EXPECT_EQ(data->text(), QStringLiteral("hello"));
    // An ODF document is a zip archive, so it starts with the zip signature "PK".
    EXPECT_TRUE(data->data(QStringLiteral("application/vnd.oasis.opendocument.text")).startsWith("PK"));
    EXPECT_TRUE(data->formats().contains(QStringLiteral("text/html")));
}

TEST_F(Control, CopyAndCutNeedASelection)
{
    control.setPlainText(QStringLiteral("hello world"));
    // The clipboard is preset so that a copy with nothing selected can be seen to leave it alone.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    control.copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    // Selects "world", from 6 to 11; the cut takes it out and the paste puts it back.
    setCursor(control, 11, 6);
    control.cut();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("world"));
    EXPECT_EQ(control.toPlainText(), QStringLiteral("hello "));
    control.paste();
    EXPECT_EQ(control.toPlainText(), QStringLiteral("hello world"));
    // With mouse selection only, the text is not editable: paste is unavailable and a cut removes
    // nothing.
    control.setTextInteractionFlags(Qt::TextSelectableByMouse);
    EXPECT_FALSE(control.canPaste());
    setCursor(control, 5, 0);
    control.cut();
    EXPECT_EQ(control.toPlainText(), QStringLiteral("hello world"));
}

TEST_F(Control, ShortcutOverrideOnlyWhenEditable)
{
    for (bool editable : { true, false }) {
        control.setTextInteractionFlags(editable ? Qt::TextEditorInteraction : Qt::TextBrowserInteraction);
        // The events start ignored, so acceptance shows the control's own decision. A printable
        // key is claimed over any shortcut only when the text is editable, and F5, which carries
        // no text, is never claimed.
        QKeyEvent common(QEvent::ShortcutOverride, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        common.ignore();
        control.processEvent(&common, QPointF());
        EXPECT_EQ(common.isAccepted(), editable);
        QKeyEvent other(QEvent::ShortcutOverride, Qt::Key_F5, Qt::NoModifier);
        other.ignore();
        control.processEvent(&other, QPointF());
        EXPECT_FALSE(other.isAccepted());
    }
}

TEST_F(Control, NoInteractionIgnoresEvents)
{
    control.setPlainText(QStringLiteral("abc"));
    // With no interaction, a key press is left unaccepted and the text is unchanged.
    control.setTextInteractionFlags(Qt::NoTextInteraction);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    control.processEvent(&key, QPointF());
    EXPECT_FALSE(key.isAccepted());
    EXPECT_EQ(control.toPlainText(), QStringLiteral("abc"));
}

TEST_F(Control, BlinkIntervalIsHalfTheFlashTime)
{
    struct Case { int flashTime; int interval; };
    // The interval is half the flash time in integer arithmetic: 1000 gives 500 and 2 gives 1. A
    // flash time of 1 halves to 0, like 0 itself, and neither starts a timer.
    for (const Case &c : { Case { 0, -1 }, Case { 1, -1 }, Case { 1000, 500 }, Case { 2, 1 } }) {
        SCOPED_TRACE(c.flashTime);
        QGuiApplication::styleHints()->setCursorFlashTime(c.flashTime);
        // A fresh document and control per case, so that the timer list holds only this control's
        // timer under the new flash time.
        QTextDocument document;
        QuickTextControl blinking(&document);
        // Focus in and then a visible cursor start the blinking; focus out must stop the timer
        // again.
        QFocusEvent focusIn(QEvent::FocusIn);
        blinking.processEvent(&focusIn, QPointF());
        blinking.setCursorVisible(true);
        const auto timers = QAbstractEventDispatcher::instance()->registeredTimers(&blinking);
        if (c.interval < 0) {
            EXPECT_TRUE(timers.isEmpty());
        } else {
            ASSERT_EQ(timers.size(), 1);
            EXPECT_EQ(timers.first().interval, c.interval);
        }
        QFocusEvent focusOut(QEvent::FocusOut);
        blinking.processEvent(&focusOut, QPointF());
        EXPECT_TRUE(QAbstractEventDispatcher::instance()->registeredTimers(&blinking).isEmpty());
    }
}

TEST_F(Control, FlashTimeChangeWhileBlinkingRestartsTheTimer)
{
    QGuiApplication::styleHints()->setCursorFlashTime(1000);
    control.setCursorVisible(true);
    QSignalSpy cursorRequest(&control, &QuickTextControl::updateCursorRequest);
    // Changing the flash time while the caret blinks re-registers the timer at half the new time,
    // 600 to 300, and asks for exactly one cursor repaint.
    QGuiApplication::styleHints()->setCursorFlashTime(600);
    const auto timers = QAbstractEventDispatcher::instance()->registeredTimers(&control);
    ASSERT_EQ(timers.size(), 1);
    EXPECT_EQ(timers.first().interval, 300);
    EXPECT_EQ(cursorRequest.count(), 1);
}

// ---------------------------------------------------------------------------
// Input methods
// ---------------------------------------------------------------------------

TEST_F(Control, PreeditThenCommit)
{
    control.setPlainText(QStringLiteral("ab"));
    setCursor(control, 1);
    QSignalSpy preeditChanged(&control, &QuickTextControl::preeditTextChanged);
    // The preedit "ni" is shown at the caret but is not part of the document's text.
    QInputMethodEvent preedit(QStringLiteral("ni"), {});
    control.processEvent(&preedit, QPointF());
    EXPECT_EQ(control.preeditText(), QStringLiteral("ni"));
    EXPECT_TRUE(control.hasImState());
    EXPECT_EQ(control.toPlainText(), QStringLiteral("ab"));
    EXPECT_EQ(preeditChanged.count(), 1);

    QInputMethodEvent commit;
    // The commit goes in at the caret, 1, and leaves it after the inserted character, at 2, with
    // the preedit cleared.
    commit.setCommitString(QStringLiteral("你"));
    control.processEvent(&commit, QPointF());
    EXPECT_EQ(control.toPlainText(), QStringLiteral("a你b"));
    EXPECT_EQ(control.preeditText(), QString());
    EXPECT_FALSE(control.hasImState());
    EXPECT_EQ(control.textCursor().position(), 2);

    // A commit that replaces the character before the cursor.
    QInputMethodEvent replace;
    // The replacement starts one before the caret and covers one character, so "你" at 1 becomes
    // "X".
    replace.setCommitString(QStringLiteral("X"), -1, 1);
    control.processEvent(&replace, QPointF());
    EXPECT_EQ(control.toPlainText(), QStringLiteral("aXb"));
}

TEST_F(Control, InputMethodAttributes)
{
    control.setPlainText(QStringLiteral("hello"));
    setCursor(control, 5);
    // Selection: selects within the block.
    QInputMethodEvent select(QString(), { { QInputMethodEvent::Selection, 1, 3, QVariant() } });
    QSignalSpy selectionChanged(&control, &QuickTextControl::selectionChanged);
    control.processEvent(&select, QPointF());
    EXPECT_EQ(editortest::selection(control), qMakePair(1, 4));
    EXPECT_GE(selectionChanged.count(), 1);

    setCursor(control, 5);
    // Cursor: a hidden cursor inside the preedit.
    QInputMethodEvent cursorAttr(QStringLiteral("abc"), { { QInputMethodEvent::Cursor, 1, 0, QVariant() } });
    control.processEvent(&cursorAttr, QPointF());
    EXPECT_TRUE(control.hasImState());
    EXPECT_FALSE(control.cursorVisible());
    QInputMethodEvent cursorShown(QStringLiteral("abc"), { { QInputMethodEvent::Cursor, 2, 1, QVariant() } });
    control.processEvent(&cursorShown, QPointF());
    EXPECT_TRUE(control.cursorVisible());

    // TextFormat: a format range over the preedit, placed after the text.
    QTextCharFormat underline;
    underline.setFontUnderline(true);
    // The second range carries no format and is dropped, leaving one layout format. The preedit
    // sits at the caret, 5, so its range starting at 0 lands at 5 in the block's layout.
    QInputMethodEvent formatted(QStringLiteral("abc"),
        { { QInputMethodEvent::TextFormat, 0, 2, QVariant(QTextFormat(underline)) },
          { QInputMethodEvent::TextFormat, 2, 1, QVariant() } });
    control.processEvent(&formatted, QPointF());
    const QTextLayout *layout = doc.firstBlock().layout();
    ASSERT_EQ(layout->formats().size(), 1);
    EXPECT_EQ(layout->formats().first().start, 5);
    EXPECT_EQ(layout->formats().first().length, 2);
    EXPECT_TRUE(layout->formats().first().format.fontUnderline());
    EXPECT_TRUE(control.hasImState());
    // The block is laid out again with the preedit in it.
    control.blockBoundingRect(doc.firstBlock());
    ASSERT_GT(layout->lineCount(), 0);
    // Laid out again, the line holds "hello" and "abc": 8 characters.
    EXPECT_EQ(layout->lineAt(0).textLength(), 8);
}

TEST_F(Control, InputMethodIgnoredWhenReadOnly)
{
    control.setPlainText(QStringLiteral("ab"));
    // With mouse selection only, a commit is not accepted and the text stays.
    control.setTextInteractionFlags(Qt::TextSelectableByMouse);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("x"));
    control.processEvent(&commit, QPointF());
    EXPECT_FALSE(commit.isAccepted());
    EXPECT_EQ(control.toPlainText(), QStringLiteral("ab"));
}

TEST_F(Control, InputMethodQueryTable)
{
    control.setPlainText(QStringLiteral("first\nsecond\nthird line"));
    // "first\n" and "second\n" take 13 units, so "third line" starts at 13. Anchor 14 and caret 16
    // become 1 and 3 within the block and select "hi"; ImAbsolutePosition stays in document units.
    setCursor(control, 16, 14); // "t[hi]rd line"
    EXPECT_EQ(control.inputMethodQuery(Qt::ImSurroundingText).toString(), QStringLiteral("third line"));
    EXPECT_EQ(control.inputMethodQuery(Qt::ImCursorPosition).toInt(), 3);
    EXPECT_EQ(control.inputMethodQuery(Qt::ImAnchorPosition).toInt(), 1);
    EXPECT_EQ(control.inputMethodQuery(Qt::ImAbsolutePosition).toInt(), 16);
    EXPECT_EQ(control.inputMethodQuery(Qt::ImCurrentSelection).toString(), QStringLiteral("hi"));
    // No maximum length and no hints are set, so both queries give invalid values.
    EXPECT_FALSE(control.inputMethodQuery(Qt::ImMaximumTextLength).isValid());
    EXPECT_FALSE(control.inputMethodQuery(Qt::ImHints).isValid());
    EXPECT_EQ(control.inputMethodQuery(Qt::ImCursorRectangle).toRectF(), control.cursorRect());
    EXPECT_EQ(control.inputMethodQuery(Qt::ImFont).value<QFont>(), control.textCursor().charFormat().font());

    // Position 9 is 3 into "second", which starts at 6.
    setCursor(control, 9); // "sec|ond"
    struct Case { Qt::InputMethodQuery query; QVariant argument; QString expected; };
    // A count the current block can cover stops at the block's edge: 3 gives "ond" or "sec". A
    // larger count takes the next block whole: 4 gives "ond\nthird line" or "first\nsec".
    const Case cases[] = {
        { Qt::ImTextAfterCursor, QVariant(), QStringLiteral("ond\nthird line") },
        { Qt::ImTextAfterCursor, 3, QStringLiteral("ond") },
        { Qt::ImTextAfterCursor, 4, QStringLiteral("ond\nthird line") },
        { Qt::ImTextBeforeCursor, QVariant(), QStringLiteral("first\nsec") },
        { Qt::ImTextBeforeCursor, 3, QStringLiteral("sec") },
        { Qt::ImTextBeforeCursor, 4, QStringLiteral("first\nsec") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(control.inputMethodQuery(c.query, c.argument).toString(), c.expected);
    }
    // The default reaches back at most 1024 units, in whole blocks.
    QString text;
    // Each line is 49 letters plus a newline, 50 units, and "end" follows the last one.
    for (int i = 0; i < 40; ++i)
        text += QString(49, QChar('a' + i % 26)) + QLatin1Char('\n');
    control.setPlainText(text + QStringLiteral("end"));
    // characterCount includes the closing paragraph separator, so minus one is the last caret
    // position, after "end".
    setCursor(control, doc.characterCount() - 1);
    const QString before = control.inputMethodQuery(Qt::ImTextBeforeCursor, QVariant()).toString();
    // Reaching 1024 back from the end goes 3 into "end" and 1021 further: 20 whole lines and 21
    // units of the next line. That line is taken whole, giving 21 × 50 + 3.
    EXPECT_EQ(before.size(), 21 * 50 + 3);
    EXPECT_TRUE(before.endsWith(QStringLiteral("\nend")));
    setCursor(control, 0);
    const QString after = control.inputMethodQuery(Qt::ImTextAfterCursor, QVariant()).toString();
    // Forward from 0, 1024 units end 24 into the 21st line. That line is taken to its end, without
    // its newline: 21 × 50 − 1.
    EXPECT_EQ(after.size(), 21 * 50 - 1);
}

TEST_F(Control, InputMethodQueryCursorPositionAtPoint)
{
    control.setPlainText(QStringLiteral("first\nsecond"));
    setCursor(control, 8);
    const QPointF at = pointAt(control, 10);
    // With a point, the position is reported within the block found there: 10 lies in "second",
    // which starts at 6, giving 4.
    EXPECT_EQ(control.inputMethodQuery(Qt::ImCursorPosition, at).toInt(), 4);
}

TEST_F(Control, CursorRectangle)
{
    control.setPlainText(QStringLiteral("abcd\nef"));
    QTextCursor c(&doc);
    c.setPosition(2);
    const QRectF plain = control.cursorRect(c);
    // A plain caret is 1 wide and as tall as its line; a null cursor gives an empty rectangle.
    EXPECT_EQ(plain.width(), 1);
    EXPECT_GT(plain.height(), 10);
    EXPECT_EQ(control.cursorRect(QTextCursor()), QRectF());

    // Overwrite mode: as wide as the next character, plus one.
    control.setOverwriteMode(true);
    QTextCursor next(&doc);
    next.setPosition(3);
    // The next character's width is measured as the x distance from position 2 to position 3.
    const qreal charWidth = control.cursorRect(next).x() - plain.x();
    EXPECT_DOUBLE_EQ(control.cursorRect(c).width(), 1 + charWidth);
    control.setOverwriteMode(false);

    // A preedit at the cursor: the rectangle moves to the preedit cursor.
    setCursor(control, 2);
    QInputMethodEvent preedit(QStringLiteral("xyz"), { { QInputMethodEvent::Cursor, 2, 1, QVariant() } });
    control.processEvent(&preedit, QPointF());
    const QTextLine line = doc.firstBlock().layout()->lineAt(0);
    // The preedit "xyz" goes in at 2 with its own cursor at 2 inside it, so the caret moves by the
    // layout distance from 2 to 4.
    EXPECT_DOUBLE_EQ(control.cursorRect().x(), plain.x() + line.cursorToX(4) - line.cursorToX(2));
    // A position after the preedit moves by its whole length.
    QTextCursor after(&doc);
    after.setPosition(3);
    // Document position 3 follows the three preedit characters in the layout, so it maps to 6.
    EXPECT_DOUBLE_EQ(control.cursorRect(after).x(), plain.x() + line.cursorToX(6) - line.cursorToX(2));

    // A block without lines: (left, top, 1, 10).
    QTextBlock second = doc.lastBlock();
    // A hidden block marked dirty is laid out with no lines, and the rectangle falls back to the
    // block's top-left corner, 1 wide and 10 high.
    second.setVisible(false);
    doc.markContentsDirty(second.position(), second.length());
    QTextCursor hidden(&doc);
    hidden.setPosition(6);
    const QRectF blockRect = control.blockBoundingRect(second);
    EXPECT_EQ(control.cursorRect(hidden), QRectF(blockRect.left(), blockRect.top(), 1, 10));
}

TEST_F(Control, CursorRectangleInOverwriteModeAtLineEndIsASpaceWide)
{
    control.setPlainText(QStringLiteral("ab"));
    control.setOverwriteMode(true);
    QTextCursor c(&doc);
    c.setPosition(2);
    const QFontMetricsF metrics(doc.firstBlock().layout()->font());
    // At the end of the line there is no next character, so overwrite mode uses the width of a
    // space.
    EXPECT_DOUBLE_EQ(control.cursorRect(c).width(), 1 + metrics.horizontalAdvance(QLatin1Char(' ')));
}

TEST_F(Control, ContentReplacementCancelsThePreedit)
{
    control.setPlainText(QStringLiteral("ab"));
    QInputMethodEvent preedit(QStringLiteral("ni"), {});
    control.processEvent(&preedit, QPointF());
    ASSERT_TRUE(control.hasImState());
    // Replacing the content also ends the input-method state and clears the preedit.
    control.setPlainText(QStringLiteral("new"));
    EXPECT_FALSE(control.hasImState());
    EXPECT_EQ(control.preeditText(), QString());
    EXPECT_EQ(control.toPlainText(), QStringLiteral("new"));
}
