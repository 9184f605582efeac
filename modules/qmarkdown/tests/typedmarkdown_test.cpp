// Markdown typed into the editor window key by key: each block is rendered
// when the caret leaves it, constructs typed over several lines become the
// one construct they spell, and the page saves as typed.
#include "browsermainloop.h"
#include "markdowneditorhelpers.h"
#include "mblockdata.h"
#include "meventcontext.h"
#include "roundtrip.h"
#include "renderhelpers.h"
#include "textformat/mtextformatproperty.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using editortest::RecordingTextEdit;
using pennaro::roundtrip::saveMarkdown;

namespace {

class TypedMarkdown : public editortest::MarkdownEditorTest
{
protected:
    void SetUp() override { BrowserMainLoop::GetInstance()->CreateThreads(); }
    void TearDown() override { BrowserMainLoop::GetInstance()->ShutdownThreads(); }

    RecordingTextEdit *openEmpty(const QByteArray &extra = QByteArray())
    {
        RecordingTextEdit *edit = open(extra);
        if (!edit)
            return nullptr;
        edit->setProperty("text_id", 1);
        edit->forceActiveFocus();
        return edit;
    }

    // Types ASCII text as key presses to the window: "\n" is Return, "\t"
    // Tab, "⇤" Shift+Tab, "←" and "↓" the arrow keys, everything else its
    // own key.
    void type(const QString &text)
    {
        for (const QChar c : text) {
            if (c == QLatin1Char('\n'))
                press(Qt::Key_Return);
            else if (c == QLatin1Char('\t'))
                press(Qt::Key_Tab);
            else if (c == QChar(0x21E4))
                press(Qt::Key_Backtab, Qt::ShiftModifier);
            else if (c == QChar(0x2190))
                press(Qt::Key_Left);
            else if (c == QChar(0x2193))
                press(Qt::Key_Down);
            else
                QTest::keyClick(window_->window(), c.toLatin1());
        }
    }
};

// What the caret left shows: the block holding the text is rendered as
// the construct it spells.
enum class Shown { Paragraph, Heading, OneList, NestedList, Quote, Code, Formula, Table, Rule };

bool InFrameOfType(const QTextBlock &block, const char *type)
{
    const QTextFrame *frame = QTextCursor(block).currentFrame();
    return frame && frame->frameFormat().stringProperty(silk::FrameTypeProperty) == QLatin1String(type);
}

// A rule is a frame one pixel high with no text.
bool HasRule(QTextDocument *document)
{
    for (QTextFrame *frame : document->rootFrame()->childFrames()) {
        if (frame->frameFormat().height().rawValue() == 1 && !qobject_cast<QTextTable *>(frame))
            return true;
    }
    return false;
}

::testing::AssertionResult IsShown(RecordingTextEdit *edit, Shown shown, const QString &text)
{
    if (shown == Shown::Rule) {
        return HasRule(edit->document()) ? ::testing::AssertionSuccess()
                                         : ::testing::AssertionFailure() << "no rule";
    }
    QTextBlock block;
    for (QTextBlock b = edit->document()->begin(); b.isValid(); b = b.next()) {
        if (b.text() == text || (shown == Shown::Formula && b.text() == QString(QChar::ObjectReplacementCharacter))) {
            block = b;
            break;
        }
    }
    if (!block.isValid())
        return ::testing::AssertionFailure() << "no block " << text.toStdString();
    const auto *data = dynamic_cast<const MBlockData *>(block.userData());
    if (MEventContext::isSourceBlock(block) || (data && data->state == MBlockData::Source))
        return ::testing::AssertionFailure() << "still source: " << text.toStdString();
    bool ok = false;
    switch (shown) {
    case Shown::Paragraph:
        ok = block.blockFormat().headingLevel() == 0 && !block.textList();
        break;
    case Shown::Heading:
        ok = block.blockFormat().headingLevel() == 1;
        break;
    case Shown::OneList:
        ok = block.textList() && block.textList()->count() == 3;
        break;
    case Shown::NestedList:
        ok = block.textList() && block.textList()->format().indent() == 2
            && block.previous().textList() && block.next().textList() == block.previous().textList();
        break;
    case Shown::Quote:
        ok = InFrameOfType(block, "quote") && InFrameOfType(block.next(), "quote");
        break;
    case Shown::Code:
        ok = MEventContext::isInCodeBlock(block)
            && QTextCursor(block).currentFrame()->frameFormat().stringProperty(silk::FrameLanguageProperty) == "cpp";
        break;
    case Shown::Formula:
        ok = block.text() == QString(QChar::ObjectReplacementCharacter);
        break;
    case Shown::Table:
        ok = QTextCursor(block).currentTable() && QTextCursor(block).currentTable()->rows() == 2;
        break;
    case Shown::Rule:
        break;
    }
    return ok ? ::testing::AssertionSuccess()
              : ::testing::AssertionFailure() << "not rendered as expected: " << text.toStdString();
}

// Each script is typed into an empty page; "\n" is Return and "\t" Tab.
TEST_F(TypedMarkdown, EachLineRendersAsTheConstructItSpellsAndSavesAsTyped)
{
    const struct {
        const char *typed;
        const char *saved;
        Shown shown;
        const char *block;
    } cases[] = {
        { "# Title\ntext", "# Title\n\ntext", Shown::Heading, "Title" },
        { "- apples\n- pears\n- plums\n\nafter", "- apples\n- pears\n- plums\n\nafter", Shown::OneList, "pears" },
        // Return continues the list; Return on the empty item ends it.
        { "- apples\npears\nplums\n\nafter", "- apples\n- pears\n- plums\n\nafter", Shown::OneList, "plums" },
        { "1. one\n2. two\nthree\n\nafter", "1. one\n2. two\n3. three\n\nafter", Shown::OneList, "two" },
        { "- a\n  - b\n- c", "- a\n    - b\n- c", Shown::NestedList, "b" },
        { "- a\n\t- b\n- c", "- a\n    - b\n- c", Shown::NestedList, "b" },
        // Tab nests a continued item, Shift+Tab lifts the next one back.
        { "- a\n\tb\n⇤c\n\nafter", "- a\n    - b\n- c\n\nafter", Shown::NestedList, "b" },
        { "- [ ] a\n- [x] b\n- [ ] c\n\nafter", "- [ ] a\n- [x] b\n- [ ] c\n\nafter", Shown::OneList, "[x] b" },
        { "text\n> one\n> two\n\nafter", "text\n\n> one\n>\n> two\n\nafter", Shown::Quote, "one" },
        { "text\n```cpp\nint x;\n    y();\n```\nafter", "text\n\n``` cpp\nint x;\n    y();\n```\n\nafter",
            Shown::Code, "    y();" },
        // Tab on the frame's first line indents it; Down leaves the frame.
        { "```cpp\n\ty();↓after", "``` cpp\n    y();\n```\n\nafter", Shown::Code, "    y();" },
        { "text\n$$\nx^2\n$$\nafter", "text\n\n$$x^2$$\n\nafter", Shown::Formula, "" },
        // After the delimiter row the caret is in the first row, typed cell
        // by cell or with its bars; Return on an empty row ends the table.
        { "text\n| a | b |\n| --- | --- |\n| 1 | 2 |\n\nafter",
            "text\n\n| a | b | \n| --- | --- |\n| 1 | 2 | \n\nafter", Shown::Table, "1" },
        { "| a | b |\n| --- | --- |\n1\t2↓after", "| a | b | \n| --- | --- |\n| 1 | 2 | \n\nafter", Shown::Table,
            "2" },
        // An empty block is a line of its own: "---" under it is a rule.
        { "above\n\n---\nbelow", "above\n\n<br/>\n\n---\n\nbelow", Shown::Rule, "" },
        // Return in the middle of a paragraph: the half left is rendered.
        { "alph*a*beta←←←←\n", "alph*a*\n\nbeta", Shown::Paragraph, "alpha" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        RecordingTextEdit *edit = openEmpty();
        ASSERT_TRUE(edit);
        type(QString::fromUtf8(c.typed));
        ASSERT_TRUE(pennaro::test::WaitUntil([edit] { return edit->getLoadingObject() == 0; }));
        EXPECT_EQ(saveMarkdown(edit->document()).trimmed().toStdString(), c.saved);
        EXPECT_TRUE(IsShown(edit, c.shown, QString::fromUtf8(c.block)));
    }
}

// Items rendered bottom up (each line opened above the one before with
// Control+Shift+Return) join the list below them: one list, one marker.
TEST_F(TypedMarkdown, ItemsRenderedInAnyOrderFormOneList)
{
    RecordingTextEdit *edit = openEmpty();
    ASSERT_TRUE(edit);
    type("- plums");
    press(Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    type("- pears");
    press(Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    type("- apples");
    press(Qt::Key_Down);
    EXPECT_EQ(saveMarkdown(edit->document()).trimmed().toStdString(), "- apples\n- pears\n- plums");
    const QTextList *list = edit->document()->firstBlock().textList();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->count(), 3);
}

// Shift+Tab where nothing moves keeps the focus in the page, though another
// item takes the focus by Tab: the next keys are still typed into it.
TEST_F(TypedMarkdown, ShiftTabKeepsTheFocus)
{
    RecordingTextEdit *edit = openEmpty("TextInput { objectName: 'other'; activeFocusOnTab: true }");
    ASSERT_TRUE(edit);
    type("one⇤two");
    EXPECT_TRUE(edit->hasActiveFocus());
    EXPECT_EQ(saveMarkdown(edit->document()).trimmed().toStdString(), "onetwo");
}

// A pasted code block keeps every line's tabs, the last line's as well.
TEST_F(TypedMarkdown, PastedCodeKeepsItsTabs)
{
    RecordingTextEdit *edit = openEmpty();
    ASSERT_TRUE(edit);
    QGuiApplication::clipboard()->setText(QStringLiteral("```\n\tone\n\t\ttwo\n```\n"));
    press(Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(pennaro::test::WaitUntil([edit] { return edit->getLoadingObject() == 0; }));
    EXPECT_EQ(saveMarkdown(edit->document()).trimmed().toStdString(), "```\n\tone\n\t\ttwo\n```");
}

} // namespace
