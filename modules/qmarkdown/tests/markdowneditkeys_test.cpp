// The order in which the markdown editor handles a key, with the X11 key
// bindings of the test display: the cache delegate first, paste, Delete at a
// block end, then the line keys, which the text control must not also act on.
#include "fakecachedelegate.h"
#include "markdowneditorhelpers.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using editortest::RecordingTextEdit;

namespace {

class EditorKeys : public editortest::MarkdownEditorTest
{
protected:
    RecordingTextEdit *openWith(const QString &text, int caret)
    {
        RecordingTextEdit *edit = open();
        if (!edit)
            return nullptr;
        edit->setText(text);
        edit->setCursorPosition(caret);
        edit->forceActiveFocus();
        return edit;
    }

    static QStringList blocks(BaseTextEdit *edit)
    {
        QStringList out;
        for (QTextBlock b = edit->document()->begin(); b.isValid(); b = b.next())
            out << b.text();
        return out;
    }
};

TEST_F(EditorKeys, TheDelegateTakingAKeyStopsEverything)
{
    RecordingTextEdit *edit = openWith("ab", 1);
    ASSERT_TRUE(edit);
    auto *cache = new pennaro::test::FakeCacheDelegate;
    cache->takenKeys = { Qt::Key_Space };
    edit->setCacheDelegate(cache);
    press(Qt::Key_Space);
    EXPECT_EQ(edit->text(), "ab");
    press(Qt::Key_X);
    EXPECT_EQ(edit->text(), "axb");
    EXPECT_EQ(cache->pressedKeys, (QList<int> { Qt::Key_Space, Qt::Key_X }));
}

// Every paste binding hands the clipboard text to pasteText once; the text
// control never pastes on its own. The selection goes only when there is
// something to put in its place.
TEST_F(EditorKeys, PasteTakesTheClipboardTextAndReplacesTheSelectionOnlyWithSomething)
{
    struct Case
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool select;
        const char *clipboard;
        const char *text;
        QStringList pasted;
    };
    const Case cases[] = {
        { Qt::Key_V, Qt::ControlModifier, false, "clip", "cliphello world", { "clip" } },
        { Qt::Key_V, Qt::ControlModifier, true, "clip", "clipworld", { "clip" } },
        { Qt::Key_V, Qt::ControlModifier, true, "", "hello world", {} },
        { Qt::Key_V, Qt::ControlModifier, false, "", "hello world", {} },
        { Qt::Key_Insert, Qt::ShiftModifier, false, "clip", "cliphello world", { "clip" } },
        { Qt::Key_Insert, Qt::ShiftModifier, true, "clip", "clipworld", { "clip" } },
        { Qt::Key_Insert, Qt::ShiftModifier, true, "", "hello world", {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString("%1 %2 select=%3 clipboard='%4'")
                         .arg(c.key, 0, 16)
                         .arg(int(c.modifiers), 0, 16)
                         .arg(c.select)
                         .arg(c.clipboard)
                         .toStdString());
        RecordingTextEdit *edit = openWith("hello world", 0);
        ASSERT_TRUE(edit);
        if (c.select)
            edit->select(0, 6);
        QClipboard *clipboard = QGuiApplication::clipboard();
        if (*c.clipboard)
            clipboard->setText(c.clipboard);
        else
            clipboard->clear();
        press(c.key, c.modifiers);
        EXPECT_EQ(edit->text(), c.text);
        EXPECT_EQ(edit->pastedTexts, c.pasted);
        if (c.select && c.pasted.isEmpty()) {
            EXPECT_EQ(edit->selectedText(), "hello ");
        }
    }
}

TEST_F(EditorKeys, DeleteAtABlockEndJoinsTheNextBlock)
{
    RecordingTextEdit *edit = openWith("ab\ncd", 2);
    ASSERT_TRUE(edit);
    press(Qt::Key_Delete);
    EXPECT_EQ(blocks(edit), (QStringList { "abcd" }));
    EXPECT_EQ(edit->cursorPosition(), 2);

    // At the document's end Delete is the normal key: nothing to delete.
    edit->setCursorPosition(4);
    press(Qt::Key_Delete);
    EXPECT_EQ(blocks(edit), (QStringList { "abcd" }));
    // Inside a block it deletes the next character.
    edit->setCursorPosition(0);
    press(Qt::Key_Delete);
    EXPECT_EQ(blocks(edit), (QStringList { "bcd" }));
}

TEST_F(EditorKeys, ControlShiftReturnOpensABlockAbove)
{
    RecordingTextEdit *edit = openWith("first\nsecond", 2);
    ASSERT_TRUE(edit);
    press(Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(blocks(edit), (QStringList { "", "first", "second" }));
    EXPECT_EQ(edit->cursorPosition(), 0);

    // Below a paragraph that wraps over several lines: one block between.
    const QString wrapped = QString("word ").repeated(40).trimmed();
    edit->setText(wrapped + "\nsecond");
    edit->setCursorPosition(wrapped.size() + 3);
    press(Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(blocks(edit), (QStringList { wrapped, "", "second" }));
    EXPECT_EQ(edit->cursorPosition(), wrapped.size() + 1);
}

TEST_F(EditorKeys, ControlOrShiftReturnOpensOneBlockBelowWithoutALineSeparator)
{
    for (Qt::KeyboardModifier modifier : { Qt::ControlModifier, Qt::ShiftModifier }) {
        SCOPED_TRACE(int(modifier));
        RecordingTextEdit *edit = openWith("ab\ncd", 1);
        ASSERT_TRUE(edit);
        press(Qt::Key_Return, modifier);
        EXPECT_EQ(blocks(edit), (QStringList { "ab", "", "cd" }));
        EXPECT_EQ(edit->cursorPosition(), 3);
        EXPECT_FALSE(edit->document()->toRawText().contains(QChar::LineSeparator));
    }
}

TEST_F(EditorKeys, ControlDRemovesTheVisualLine)
{
    // A one-line paragraph goes with its separator.
    RecordingTextEdit *edit = openWith("one\ntwo", 1);
    ASSERT_TRUE(edit);
    press(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(blocks(edit), (QStringList { "two" }));

    // In a wrapped paragraph only the line goes: the next line's first
    // letter stays.
    QString words;
    for (int i = 0; i < 40; ++i)
        words += QString("w%1 ").arg(i);
    words = words.trimmed();
    edit->setText(words + "\nnext");
    const QTextLayout *layout = edit->document()->firstBlock().layout();
    ASSERT_GE(layout->lineCount(), 3);
    const QTextLine second = layout->lineAt(1);
    edit->setCursorPosition(second.textStart() + 1);
    // The line's words; the blank that wrapped it stays, as Qt's end of a
    // wrapped line is before it.
    QString expected = words;
    expected.remove(second.textStart(), second.textLength() - 1);
    press(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(blocks(edit), (QStringList { expected, "next" }));
}

} // namespace
