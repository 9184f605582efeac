// The parts the typing test judges with: its scripts, what markdown means
// and its list of rows known to fail.
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "knownfailures.h"
#include "markdownmeaning.h"
#include "typingscript.h"

namespace {

using pennaro::test::ParseTypingScript;
using pennaro::test::TypingStep;

TEST(TypingScript, TextRunsKeySymbolsAndNamedKeysInOrder)
{
    // The CJK characters stay in one text step with "# ", and "*5" becomes the step's count.
    const QList<TypingStep> steps = ParseTypingScript(QStringLiteral("# 标题⏎a⇥b{shift+Left*5}{ctrl+b}⌫"));
    const QList<TypingStep> expected {
        { false, QStringLiteral("# 标题"), 1 },
        { true, "Return", 1 },
        { false, "a", 1 },
        { true, "Tab", 1 },
        { false, "b", 1 },
        { true, "shift+Left", 5 },
        { true, "ctrl+b", 1 },
        { true, "BackSpace", 1 },
    };
    EXPECT_EQ(steps, expected);
}

TEST(TypingScript, BracesThatNameNoKeyAreTyped)
{
    // "{}" and the unclosed "{c" add no key step, so the whole script stays one text run.
    EXPECT_EQ(ParseTypingScript("a{}b{c"), (QList<TypingStep> { { false, "a{}b{c", 1 } }));
    // A count that is no number is part of the key's name.
    EXPECT_EQ(ParseTypingScript("{KP_Multiply*x}"), (QList<TypingStep> { { true, "KP_Multiply*x", 1 } }));
}

// A markdown that cannot be read records a failure but still returns its empty meaning.
std::string Meaning(const char *markdown)
{
    QString error;
    const QString meaning = pennaro::test::MarkdownMeaning(QString::fromUtf8(markdown), &error);
    EXPECT_FALSE(meaning.isNull()) << error.toStdString();
    return meaning.toStdString();
}

TEST(MarkdownMeaning, TellsTightFromLooseListsAndOneQuoteFromTwo)
{
    // Each pair differs only in form yet means something else: a tight against a loose list, one
    // quote paragraph against two, and a rule against a line break followed by text.
    EXPECT_NE(Meaning("- a\n- b\n"), Meaning("- a\n\n- b\n"));
    EXPECT_NE(Meaning("> a\n> b\n"), Meaning("> a\n\n> b\n"));
    EXPECT_NE(Meaning("above\n\n---\n"), Meaning("above\n\n<br/>---\n"));
    // The meaning of a table is its rendered HTML, written without whitespace.
    EXPECT_EQ(Meaning("| a |\n|---|\n| 1 |\n"), "<table><thead><tr><th>a</th></tr></thead><tbody><tr><td>1</td></tr></tbody></table>");
}

TEST(MarkdownMeaning, IgnoresBlankLinesAndParagraphsOfOnlyALineBreak)
{
    // Extra blank lines and a missing final line feed leave the meaning alone.
    EXPECT_EQ(Meaning("# Title\n\n\n\ntext\n"), Meaning("# Title\ntext"));
    // A paragraph holding only a line break is dropped at the start, in the middle or at the end
    // of the page.
    EXPECT_EQ(Meaning("one\n\n<br/>\n\ntwo\n"), Meaning("one\n\ntwo\n"));
    EXPECT_EQ(Meaning("<br/>\n\none\n\n<br/>"), Meaning("one\n"));
    EXPECT_EQ(Meaning("one\n\n<br/>\n"), Meaning("one\n"));
    // A break that ends a paragraph with text in it is kept.
    EXPECT_NE(Meaning("one<br/>\n"), Meaning("one\n"));
}

TEST(KnownFailures, NamesWithWhatGoesWrongCommentsSkipped)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("known.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The list holds a comment line, a blank line, a name with its reason, and an indented name
    // followed by several spaces.
    file.write("# rows\n\nlists/bullet stored loose: \"- a\\n\\n- b\"\n  code/fence   fence kept as text\n");
    file.close();
    QMap<QString, QString> known;
    QString error;
    ASSERT_TRUE(pennaro::test::ReadKnownFailures(file.fileName(), &known, &error));
    // The keys come back sorted because QMap orders them; leading spaces and the spaces after a
    // name are not part of the name or the reason.
    EXPECT_EQ(known.keys(), (QStringList { "code/fence", "lists/bullet" }));
    EXPECT_EQ(known.value("lists/bullet"), "stored loose: \"- a\\n\\n- b\"");
    EXPECT_EQ(known.value("code/fence"), "fence kept as text");
}

TEST(KnownFailures, AMissingListIsAnError)
{
    QMap<QString, QString> known;
    QString error;
    // A list that cannot be opened returns false and leaves a message in error.
    EXPECT_FALSE(pennaro::test::ReadKnownFailures("/nonexistent/known.txt", &known, &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
