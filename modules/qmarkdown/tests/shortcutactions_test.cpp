// The editor shortcuts run by key presses in a real window with the X11 key
// bindings of the test display and the default bindings (no settings page).
#include "markdowneditorhelpers.h"
#include "meventcontext.h"
#include "mtextformatproperty.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using editortest::RecordingTextEdit;

namespace {

class ShortcutKeys : public editortest::MarkdownEditorTest
{
protected:
    RecordingTextEdit *openWith(const QString &text, int start, int end)
    {
        RecordingTextEdit *edit = open();
        if (!edit)
            return nullptr;
        // As a user meets it: the page rendered, then its first block shown
        // as the markdown source the actions edit.
        editortest::renderPage(edit, text);
        edit->forceActiveFocus();
        edit->eventContext()->onBlockEnter(0);
        edit->select(start, end);
        return edit;
    }
};

TEST_F(ShortcutKeys, ActionsWrapMarkHeadingsAndLeaveOtherKeysAlone)
{
    const struct
    {
        const char *text;
        int start;
        int end;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char *result;
        int selectionStart;
        int selectionEnd;
    } cases[] = {
        { "say hello", 4, 9, Qt::Key_B, Qt::ControlModifier, "say **hello**", 6, 11 },
        { "", 0, 0, Qt::Key_B, Qt::ControlModifier, "****", 2, 2 },
        { "hello", 0, 5, Qt::Key_I, Qt::ControlModifier, "*hello*", 1, 6 },
        { "hello", 0, 5, Qt::Key_L, Qt::ControlModifier, "[link](hello)", 7, 12 },
        { "hello", 0, 5, Qt::Key_G, Qt::ControlModifier, "![image](hello)", 9, 14 },
        { "hello", 0, 5, Qt::Key_R, Qt::ControlModifier, "~~hello~~", 2, 7 },
        { "# title", 3, 3, Qt::Key_2, Qt::AltModifier, "## title", 4, 4 },
        { "### title", 9, 9, Qt::Key_0, Qt::AltModifier, "title", 5, 5 },
        { "Step # two", 2, 2, Qt::Key_3, Qt::AltModifier, "### Step # two", 6, 6 },
        { "\\#nospace", 0, 0, Qt::Key_1, Qt::AltModifier, "# \\#nospace", 2, 2 },
        { "ab", 1, 1, Qt::Key_B, Qt::NoModifier, "abb", 2, 2 },
    };
    for (const auto &c : cases) {
        RecordingTextEdit *edit = openWith(c.text, c.start, c.end);
        ASSERT_TRUE(edit);
        press(c.key, c.modifiers);
        EXPECT_EQ(edit->text(), c.result) << c.text << " " << c.key;
        EXPECT_EQ(edit->selectionStart(), c.selectionStart) << c.result;
        EXPECT_EQ(edit->selectionEnd(), c.selectionEnd) << c.result;
    }
}

// Control+K is also the X11 binding of "delete to the end of the line": the
// text control must not see the key once the code block went in.
TEST_F(ShortcutKeys, ControlKInsertsACodeBlockAndKeepsTheRestOfTheLine)
{
    RecordingTextEdit *edit = openWith("before", 6, 6);
    ASSERT_TRUE(edit);
    edit->append("keep this line");
    edit->setCursorPosition(7);
    press(Qt::Key_K, Qt::ControlModifier);
    const QList<QTextFrame *> frames = edit->document()->rootFrame()->childFrames();
    ASSERT_EQ(frames.size(), 1);
    EXPECT_EQ(frames.first()->frameFormat().property(silk::FrameTypeProperty).toString(), "blockcode");
    EXPECT_TRUE(edit->document()->toPlainText().contains("keep this line"))
        << edit->document()->toPlainText().toStdString();
    EXPECT_TRUE(edit->document()->toPlainText().startsWith("before"));
}

} // namespace
