// The formula parser: which sources typeset and which fail, and that no
// source, however malformed, crashes it.
#include <QRandomGenerator>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>

#include "mathparser.h"

namespace {

using silk::mmath::MathParser;
using silk::mmath::Node;

// One table row: the formula source and whether MathParser::Parse should succeed on it.
struct Case
{
    const char *source;
    bool accepted;
};

// Lenient on vocabulary, strict on structure.
const Case kCases[] = {
    { "", true },
    { "x", true },
    { "5 and ", true }, // what "$5 and $10" leaves between the dollars
    { "\\frac{a}{b}", true },
    { "\\frac12", true },
    { "{a \\over b}", true },
    { "x^2_i", true },
    { "x_i^2", true },
    { "f''(x)", true },
    { "x_1'", true },
    { "x_1''' + y_2''", true },
    { "x_1'^2", true },
    { "x'^2", true },
    { "^2", true },
    { "\\sqrt[3]{x}", true },
    { "\\left( x \\right)", true },
    { "\\left. x \\right|", true },
    { "\\left\\{ x \\right\\}", true },
    { "\\begin{pmatrix} a & b \\\\ c & d \\end{pmatrix}", true },
    { "\\begin{array}{l|cr} 1 & 2 & 3 \\end{array}", true },
    { "\\begin{unknownenv} a \\end{unknownenv}", true },
    { "\\unknowncommand{x}", true },
    { "a & b \\\\ c & d", true },
    { "a \\\\", true },
    { "\\text{a {b} c}", true },
    { "\\big( x \\Bigr)", true },
    { "\\not\\in \\not\\parallel \\not\\triangleleft", true },
    { "\\hspace{1em} \\, \\! \\quad", true },
    { "\\left( a \\middle| b \\right)", true },
    { "\\stackrel{def}{=} \\overset{!}{=} \\underset{n}{\\max}", true },
    { "a \\pmod{m}", true },
    { "\\begin{array}{|c|} \\hline a \\\\ \\hline \\end{array}", true },
    { "\\overbrace{a+b}^{n} \\underbrace{x}_{k}", true },
    { "A \\xrightarrow[below]{above} B \\xleftarrow{} C", true },
    { "\\xrightarrow", false },
    { "\\mathrel{R} \\mathop{T}_x \\boxed{a} \\phantom{b} \\vphantom{c}", true },
    { "\\boxed", false },
    { "\\text{for all $x^2 > 0$, and $y$}", true },
    { "\\text{costs $5}", false },
    { "\\text{a $x} b$", false },
    { "{", false },
    { "}", false },
    { "a}{", false },
    { "\\right)", false },
    { "\\left( x", false },
    { "\\left x \\right)", false },
    { "\\frac{a}", false },
    { "\\frac", false },
    { "\\sqrt", false },
    { "x^", false },
    { "x_", false },
    { "x^1^2", false },
    { "x_1_2", false },
    { "x^2'", false },
    { "x_1^2'", false },
    { "x_1'^2^3", false },
    { "\\begin{matrix} a \\end{pmatrix}", false },
    { "\\begin{matrix} a", false },
    { "\\end{matrix}", false },
    { "\\text{abc", false },
    { "\\sqrt[3{x}", false },
    { "\\left( a & b \\right)", false },
    { "\\overset{a}", false },
    { "\\left( a \\middle \\right)", false },
};

// A parameterised fixture, so each row of kCases becomes its own test, named by CaseName.
class ParserCase : public testing::TestWithParam<Case>
{
};

TEST_P(ParserCase, AcceptsOrRejects)
{
    const Case c = GetParam();
    const auto result = MathParser::Parse(QString::fromUtf8(c.source));
    // On a mismatch, the message shows the source and the parser's error text.
    EXPECT_EQ(result.ok(), c.accepted) << c.source << " -> " << result.error.toStdString();
    if (!result.ok()) {
        // Every rejection must also report an error position that is not negative.
        EXPECT_GE(result.errorPosition, 0) << c.source;
    }
}

// The row's number and its source in letters and digits ("7_x_2_i" for
// "x^2_i"): test names allow nothing else.
std::string CaseName(const testing::TestParamInfo<Case> &info)
{
    // Trace for row 7, "x^2_i", accepted: the name starts as "7_Accepted". Then x adds "_x", ^
    // marks a gap, 2 adds "_2", _ marks a gap and i adds "_i", giving "7_Accepted_x_2_i". The
    // index keeps names unique when two sources reduce to the same letters.
    std::string name = std::to_string(info.index) + "_" + (info.param.accepted ? "Accepted" : "Rejected");
    // gap starts true so the first letter or digit is preceded by an underscore.
    bool gap = true;
    // The length check runs before appending, and one step adds at most two characters, so a name
    // can end at 49 characters. An empty source leaves just the index and verdict.
    for (const char *c = info.param.source; *c && name.size() < 48; ++c) {
        // Only ASCII letters and digits count. Backslashes, braces, spaces and each byte of a
        // UTF-8 character all act as separators.
        const bool word = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9');
        if (word)
            name += (gap ? "_" : "") + std::string(1, *c);
        // A run of several separators still yields a single underscore, because gap only decides
        // whether the next word character gets one.
        gap = !word;
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Sources, ParserCase, testing::ValuesIn(kCases), CaseName);

TEST(MathParser, UnknownCommandKeepsItsName)
{
    // An unrecognised command still parses. Its node is of kind Unknown, and its text keeps the
    // leading backslash.
    const auto result = MathParser::Parse(QStringLiteral("\\foo + 1"));
    ASSERT_TRUE(result.ok());
    ASSERT_FALSE(result.nodes.empty());
    EXPECT_EQ(result.nodes.front().kind, Node::Unknown);
    EXPECT_EQ(result.nodes.front().text, QStringLiteral("\\foo"));
}

TEST(MathParser, DeepNestingFailsInsteadOfOverflowingTheStack)
{
    for (const QString &unit : { QStringLiteral("{"), QStringLiteral("\\sqrt"),
             QStringLiteral("x^"), QStringLiteral("\\left(") }) {
        // Each unit opens a level and never closes it, so the source asks for 100000 levels. The
        // parse must return a failure rather than recurse that deep.
        const QString source = unit.repeated(100000) + QStringLiteral("x");
        const auto result = MathParser::Parse(source);
        EXPECT_FALSE(result.ok()) << unit.toStdString();
    }
}

TEST(MathParser, RandomTokenSoupNeverCrashes)
{
    const QStringList pool = { "{", "}", "^", "_", "&", "\\\\", "\\frac", "\\sqrt", "[", "]",
        "\\left(", "\\right)", "\\begin{matrix}", "\\end{matrix}", "x", "'", "\\text{", "\\over",
        "\\hat", "\\big", "\\not", "\\", " " };
    // A fixed seed makes the same 3000 sources every run, so any failure can be reproduced from
    // the printed source.
    QRandomGenerator random(20261212);
    for (int i = 0; i < 3000; ++i) {
        QString source;
        // bounded(1, 24) excludes the upper bound, so a source has 1 to 23 tokens.
        const int length = random.bounded(1, 24);
        for (int j = 0; j < length; ++j)
            source += pool.at(random.bounded(pool.size()));
        const auto result = MathParser::Parse(source);
        // Each result must either succeed or carry a non-empty error message. A crash or hang
        // would stop the run itself.
        EXPECT_TRUE(result.ok() || !result.error.isEmpty()) << source.toStdString();
    }
}

} // namespace
