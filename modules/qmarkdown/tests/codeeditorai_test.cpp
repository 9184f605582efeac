// The code-block editing aids driven the way the editor drives them: the
// rules before the item's own key handling, the item's handling, the rules
// after it. Each case is a text with the caret marked "|", a key, and the
// text and caret that must result.
#include "codeeditorai.h"
#include "edititemhelpers.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

struct KeyCase
{
    // Used as the test name, so it must be a unique identifier.
    const char *name;
    const char *before;
    int key;
    Qt::KeyboardModifiers modifiers;
    // The text the key event carries, which is what the item would type.
    const char *text;
    // Text with the caret marked "|" after the key; null means only check that no partner was
    // added.
    const char *after;
};

class CodeEditorAITest : public ::testing::Test
{
protected:
    QTextDocument *document() { return edit_.document(); }

    // `marked` must hold one "|": it is removed and the caret placed where it stood.
    void load(const QString &marked)
    {
        QString text = marked;
        const int caret = text.indexOf(QLatin1Char('|'));
        text.remove(caret, 1);
        document()->setPlainText(text);
        edit_.setCursorPosition(caret);
    }

    // The inverse of load(): the document text with "|" at the caret.
    QString marked()
    {
        QString text = document()->toPlainText();
        text.insert(edit_.cursorPosition(), QLatin1Char('|'));
        return text;
    }

    // True when the rules accepted the key before the item saw it.
    bool press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString &text = {})
    {
        // QEvent starts out accepted, so it is cleared here; otherwise press() would always report
        // the rules as having taken the key.
        QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
        event.setAccepted(false);
        const int before = edit_.cursorPosition();
        // The rules get the block and position of the caret before the key.
        aids_.preKeyPress(&edit_, &event, document(), document()->findBlock(before), before);
        if (event.isAccepted())
            return true;
        // Sent to the item only when no rule accepted the key, mirroring the editor's order.
        QCoreApplication::sendEvent(&edit_, &event);
        const int after = edit_.cursorPosition();
        // The later rules see the caret where the item's own handling left it.
        aids_.postKeyPress(&edit_, &event, document(), document()->findBlock(after), after);
        return false;
    }

    editortest::TestTextEdit edit_;
    silk::CodeEditorAI aids_;
};

const KeyCase kKeyCases[] = {
    { "ReturnAfterBraceIndentsDeeper", "    if (x) {|", Qt::Key_Return, {}, "\r",
        "    if (x) {\n        |" },
    { "ReturnKeepsIndentation", "    a = 1;|", Qt::Key_Return, {}, "\r", "    a = 1;\n    |" },
    { "ReturnCarriesTextDown", "    a = 1;|b", Qt::Key_Return, {}, "\r", "    a = 1;\n    |b" },
    { "EnterOnKeypad", "{|", Qt::Key_Enter, Qt::KeypadModifier, "\r", "{\n    |" },
    { "ReturnBetweenBracesLinesUpClosing", "    f() {|}", Qt::Key_Return, {}, "\r",
        "    f() {\n    |}" },
    { "TabIndentedLineCountsAsUnindented", "\tif {|", Qt::Key_Return, {}, "\r",
        "\tif {\n    |" },
    { "OpeningBraceGetsPartner", "f() |", Qt::Key_BraceLeft, {}, "{", "f() {|}" },
    { "OpeningParenGetsPartner", "f|", Qt::Key_ParenLeft, Qt::ShiftModifier, "(", "f(|)" },
    { "OpeningBracketGetsPartner", "a|", Qt::Key_BracketLeft, {}, "[", "a[|]" },
    { "LoneClosingBraceDedents", "        a;\n        |", Qt::Key_BraceRight, {}, "}",
        "        a;\n    }|" },
    { "LoneClosingBraceNeverBelowZero", "    a;\n        |", Qt::Key_BraceRight, {}, "}",
        "    a;\n}|" },
    { "ClosingBraceLevelWithOpeningLine", "    if {\n        |", Qt::Key_BraceRight, {}, "}",
        "    if {\n    }|" },
    { "ClosingBraceAfterTextStays", "    a |", Qt::Key_BraceRight, {}, "}", "    a }|" },
    { "ClosingParenStepsOver", "f(|)", Qt::Key_ParenRight, {}, ")", "f()|" },
    { "ClosingBracketStepsOver", "a[1|]", Qt::Key_BracketRight, {}, "]", "a[1]|" },
    { "ClosingParenBeforeLetterStays", "(a|b)", Qt::Key_ParenRight, {}, ")", "(a)|b)" },
    { "ClosingParenAtLineEndStays", "f(a|", Qt::Key_ParenRight, {}, ")", "f(a)|" },
    { "ClosingParenUnbalancedStays", "a|)", Qt::Key_ParenRight, {}, ")", "a)|)" },
    { "TabInTextInsertsFourSpaces", "x| = 1", Qt::Key_Tab, {}, "\t", "x    | = 1" },
    { "TabOnEmptyLineIndentsToBlock", "a {\n|", Qt::Key_Tab, {}, "\t", "a {\n    |" },
    { "TabOnEmptyLineAtItsIndentIndents", "|", Qt::Key_Tab, {}, "\t", "    |" },
    { "TabInIndentationReindents", "    a {\n  |  b", Qt::Key_Tab, {}, "\t",
        "    a {\n        |b" },
    { "TabAfterIndentationAddsFour", "    |b", Qt::Key_Tab, {}, "\t", "        |b" },
    { "BackspaceEightToFour", "        |x", Qt::Key_Backspace, {}, "", "    |x" },
    { "BackspaceSixToFour", "      |x", Qt::Key_Backspace, {}, "", "    |x" },
    { "BackspaceFiveToNone", "     |x", Qt::Key_Backspace, {}, "", "|x" },
    { "BackspaceInTextDeletesOne", "    ab|", Qt::Key_Backspace, {}, "", "    a|" },
    { "BackspaceInsideIndentationToTabStop", "  |  x", Qt::Key_Backspace, {}, "", "|  x" },
    // Nothing of the indentation stands before a caret at the line start.
    { "BackspaceToLineStartKeepsRest", " |   x", Qt::Key_Backspace, {}, "", "|   x" },
    { "BackspaceTabIndentUntouched", "\t\t|x", Qt::Key_Backspace, {}, "", "\t|x" },
    { "ControlBraceGetsNoPartner", "f|", Qt::Key_BraceLeft, Qt::ControlModifier, "{", nullptr },
};

class CodeEditorAIKeys : public CodeEditorAITest, public ::testing::WithParamInterface<KeyCase>
{
};

TEST_P(CodeEditorAIKeys, GivesTextAndCaret)
{
    const KeyCase &c = GetParam();
    load(QString::fromUtf8(c.before));
    press(c.key, c.modifiers, QString::fromUtf8(c.text));
    if (c.after) {
        EXPECT_EQ(marked(), QString::fromUtf8(c.after));
    } else {
        // With Control held the item may or may not type the character,
        // but no rule adds a partner to it.
        EXPECT_FALSE(marked().contains(QLatin1Char('}')));
    }
}

// The generator uses each case's name, which gtest requires to be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rules, CodeEditorAIKeys, ::testing::ValuesIn(kKeyCases),
    [](const ::testing::TestParamInfo<KeyCase> &info) { return std::string(info.param.name); });

TEST_F(CodeEditorAITest, TabOverThreeLinesIndentsEachAsOneUndoStep)
{
    load(QStringLiteral("|a\n  b\nc"));
    // The text has 7 characters and characterCount() 8, so select(1, 6) runs from after "a" to
    // before "c", touching all three lines.
    edit_.select(1, document()->characterCount() - 2);
    // With the selection over several lines the rules take the key before the item sees it.
    EXPECT_TRUE(press(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t")));
    EXPECT_EQ(document()->toPlainText(), QStringLiteral("    a\n      b\n    c"));
    // One undo restores all three lines, so the indent was a single edit.
    document()->undo();
    EXPECT_EQ(document()->toPlainText(), QStringLiteral("a\n  b\nc"));
}

TEST_F(CodeEditorAITest, ShiftTabOverLinesRemovesUpToFourColumns)
{
    load(QStringLiteral("|      a\n\tb\n \tc\nd"));
    edit_.select(0, document()->characterCount() - 1);
    EXPECT_TRUE(press(Qt::Key_Backtab, Qt::ShiftModifier));
    // Each line loses up to four columns: six spaces leave two, "\tb" loses its tab, " \tc" loses
    // only the space, since the tab would pass four.
    EXPECT_EQ(document()->toPlainText(), QStringLiteral("  a\nb\n\tc\nd"));
}

TEST_F(CodeEditorAITest, ShiftTabInsideOneLineChangesNothing)
{
    load(QStringLiteral("    |abc"));
    edit_.select(5, 7);
    // A selection within one line is not taken by the rules.
    EXPECT_FALSE(press(Qt::Key_Backtab, Qt::ShiftModifier));
    EXPECT_EQ(document()->toPlainText(), QStringLiteral("    abc"));
    // Neither the rules nor the item changed the document, so there is nothing to undo.
    EXPECT_FALSE(document()->isUndoAvailable());
}

TEST_F(CodeEditorAITest, ControlKeysReachNoRule)
{
    load(QStringLiteral("a {\n|"));
    for (const int key : { Qt::Key_Tab, Qt::Key_Return, Qt::Key_Backspace }) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::ControlModifier, QString());
        // Called straight at the end of "a {" on the empty last line, where Tab would otherwise
        // indent.
        aids_.postKeyPress(&edit_, &event, document(), document()->lastBlock(), 4);
    }
    // With Control held none of the three keys changes text or caret.
    EXPECT_EQ(marked(), QStringLiteral("a {\n|"));
}

TEST(CodeEditorAIHelpers, IndentForFollowsBracesOfThePreviousLine)
{
    QTextDocument document;
    document.setPlainText(QStringLiteral("  x {\n}\n\ty\nz"));
    const QTextBlock first = document.firstBlock();
    EXPECT_EQ(silk::CodeEditorAI::indentFor(first), 0);
    // The line after "  x {" gets 2; the first line has no previous line and gets 0.
    EXPECT_EQ(silk::CodeEditorAI::indentFor(first.next()), 2);
    EXPECT_EQ(silk::CodeEditorAI::indentFor(first.next().next()), 0);
    // A leading tab counts as no spaces.
    EXPECT_EQ(silk::CodeEditorAI::leadingSpaces(first.next().next()), 0);
}

TEST(CodeEditorAIHelpers, IsBalancedLooksAtOnePairOnly)
{
    // Only the given pair is counted, so the crossing "[)" does not matter for "(".
    EXPECT_TRUE(silk::CodeEditorAI::isBalanced(QStringLiteral("f(a[)b]"), QLatin1Char('(')));
    // Not balanced: the closing bracket comes before the opening one.
    EXPECT_FALSE(silk::CodeEditorAI::isBalanced(QStringLiteral(")("), QLatin1Char('(')));
    EXPECT_FALSE(silk::CodeEditorAI::isBalanced(QStringLiteral("(("), QLatin1Char('(')));
    // An empty text counts as balanced.
    EXPECT_TRUE(silk::CodeEditorAI::isBalanced(QString(), QLatin1Char('[')));
    // A character that is not a bracket has no partner: the result is a null QChar.
    EXPECT_TRUE(silk::CodeEditorAI::closingBracket(QLatin1Char('x')).isNull());
    EXPECT_EQ(silk::CodeEditorAI::openingBracket(QLatin1Char('}')), QLatin1Char('{'));
}

TEST(CodeEditorAIHelpers, UnindentTextCountsTabsAsFourColumns)
{
    // U+2029 is the paragraph separator QTextCursor uses between lines of selected text.
    const QChar sep(0x2029);
    const QString lines = QStringList { QStringLiteral("     a"), QStringLiteral("\t\tb"),
        QStringLiteral("  \tc"), QStringLiteral("d") }
                              .join(sep);
    const QString expected = QStringList { QStringLiteral(" a"), QStringLiteral("\tb"),
        QStringLiteral("\tc"), QStringLiteral("d") }
                                 .join(sep);
    // Five spaces lose four, "\t\tb" loses one tab, and "  \tc" loses its two spaces, because the
    // tab would pass four columns.
    EXPECT_EQ(silk::CodeEditorAI::unindentText(lines), expected);
    // Each line, the one after the separator included, gains four spaces.
    EXPECT_EQ(silk::CodeEditorAI::indentText(QStringLiteral("a") + sep + QStringLiteral("b")),
        QStringLiteral("    a") + sep + QStringLiteral("    b"));
}

} // namespace
