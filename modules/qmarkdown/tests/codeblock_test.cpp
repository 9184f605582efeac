// Code blocks: a table of languages, lines and the tokens they get; the
// states that carry over from line to line; CSS colour bands; unclosed
// markers; and the mends (a string ending in an escaped backslash, a
// preprocessor word at column 0).
#include <gtest/gtest.h>

#include "highlighttesting.h"
#include "mtextformatproperty.h"
#include "roundtrip.h"
#include "roundtriphost.h"

#include <QTextCursor>
#include <QTextFrame>

#include <map>
#include <string>
#include <vector>

namespace {

using pennaro::test::FormatAt;
using pennaro::test::PinScale;
using pennaro::test::TokenOf;
using pennaro::test::CodePage;

struct Token
{
    // Start and length count characters within the block's text.
    int start;
    int length;
    // The name TokenOf gives the format of each covered character.
    const char *token;
};

struct Row
{
    const char *language;
    const char *line;
    std::vector<Token> tokens; // every other character is plain code
};

// `plain` is what characters outside the tokens get: "" for the code
// format, "-" for none (scanners that lay no base format).
void ExpectTokens(
    const QTextBlock &block, const std::vector<Token> &tokens, const std::string &plain = "")
{
    // block.length() counts the block separator, which has no format, so it is left out.
    const int length = block.length() - 1;
    std::vector<std::string> expected(length, plain);
    for (const Token &t : tokens) {
        // Later tokens overwrite earlier ones; in the xml row { 2, 5, "builtin" } replaces five
        // characters of the "keyword" span { 1, 10 } that precedes it.
        for (int i = t.start; i < t.start + t.length; ++i)
            expected[i] = t.token;
    }
    for (int i = 0; i < length; ++i)
        EXPECT_EQ(TokenOf(FormatAt(block, i)), expected[i]) << "at " << i;
}

} // namespace

TEST(CodeBlocks, LinesGetTheTokensOfTheTable)
{
    // The rows also pin what the scanners get wrong or leave alone, such as "int" inside "int2"
    // and at the end of "my_int", and "0xff" without a semicolon staying plain.
    const std::vector<Row> rows = {
        { "cpp", "#include <stdio.h>", { { 0, 8, "other" } } },
        { "c", "#define N 10", { { 0, 7, "other" }, { 10, 2, "number" } } },
        { "cpp", "error", { { 0, 5, "other" } } },
        { "cpp", "int2 my_int", { { 0, 3, "type" }, { 8, 3, "type" } } },
        { "cpp", "x = 0x1f;", { { 4, 4, "number" } } },
        { "cpp", "x = 0xff", {} },
        { "cpp", "f(1.5e3, 2L)", { { 2, 5, "number" }, { 9, 2, "number" } } },
        { "cpp", "s = \"C:\\\\\"; int y;",
            { { 4, 3, "string" }, { 7, 2, "number" }, { 9, 1, "string" }, { 12, 3, "type" } } },
        { "cpp", "c = '\\n' + \"\\101\"",
            { { 4, 1, "string" }, { 5, 2, "number" }, { 7, 1, "string" }, { 11, 1, "string" },
                { 12, 4, "number" }, { 16, 1, "string" } } },
        { "cpp", "return true; // done",
            { { 0, 6, "keyword" }, { 7, 4, "number" }, { 13, 7, "comment" } } },
        { "cpp", "a /* b */c d", { { 2, 7, "comment" } } },
        { "cpp", "std::printf(x)", { { 0, 3, "builtin" }, { 5, 6, "builtin" } } },
        { "python", "import os", { { 0, 6, "other" } } },
        { "python", "def f(): return None # x",
            { { 0, 3, "keyword" }, { 9, 6, "keyword" }, { 16, 4, "number" }, { 21, 3, "comment" } } },
        { "python", "print(len(x))", { { 0, 5, "keyword" }, { 6, 3, "builtin" } } },
        { "sql", "SELECT TRUE FROM t", { { 0, 6, "keyword" }, { 7, 4, "number" }, { 12, 4, "keyword" } } },
        { "v", "byteptr voidptr", { { 0, 7, "type" }, { 8, 7, "type" } } },
        { "cmake", "cmake_minimum_required(VERSION 3.16)",
            { { 0, 22, "keyword" }, { 23, 7, "builtin" }, { 31, 4, "number" } } },
        { "cmake", "set(CMAKE_BINARY_DIR x)", { { 0, 3, "keyword" }, { 4, 16, "other" } } },
        { "php", "include_once require_once", { { 0, 7, "other" }, { 13, 12, "other" } } },
        { "rust", "println!(\"hi\")", { { 0, 8, "other" }, { 9, 4, "string" } } },
        { "sh", "echo $HOME # home", { { 0, 4, "builtin" }, { 11, 6, "comment" } } },
        { "go", "func main() { return nil }",
            { { 0, 4, "keyword" }, { 14, 6, "keyword" }, { 21, 3, "number" } } },
        { "json", "{\"a\": [1, true, null]}",
            { { 1, 3, "string" }, { 7, 1, "number" }, { 10, 4, "number" }, { 16, 4, "number" } } },
        { "css", "a { width: 12px; }", { { 4, 5, "type" }, { 11, 2, "number" }, { 13, 2, "keyword" } } },
        { "css", ".box #id{", { { 0, 4, "keyword" }, { 5, 3, "keyword" } } },
        { "yaml", "key: value", { { 0, 3, "keyword" } } },
        { "yaml", "url: http://x.y/z and", { { 0, 3, "keyword" }, { 5, 12, "string" } } },
        { "yaml", "# key: value", { { 0, 12, "comment" } } },
        { "make", "all: main.o", { { 0, 3, "builtin" } } },
        { "xml", "<a href=\"x\">t</a>",
            { { 1, 10, "keyword" }, { 2, 5, "builtin" }, { 8, 3, "string" }, { 15, 1, "keyword" } } },
        { "ini", "[core] ; c", { { 0, 6, "type" }, { 7, 3, "comment" } } },
        { "ini", "key = v ; c", { { 0, 4, "keyword" }, { 8, 3, "comment" } } },
        { "taggerscript", "$if(%artist%,\\n)",
            { { 0, 3, "keyword" }, { 4, 8, "type" }, { 13, 2, "other" } } },
        { "taggerscript", "$noop(x) y", { { 0, 8, "comment" } } },
        { "unknown", "int x; /* c */", {} },
    };
    for (const Row &row : rows) {
        // Labels any failure with the language and the line that caused it.
        SCOPED_TRACE(std::string(row.language) + ": " + row.line);
        // Builds a page holding one code block of `row.language` with the given lines; page.code
        // holds the blocks of that code.
        const CodePage page(row.language, { QString::fromUtf8(row.line) });
        // One source line must give exactly one block.
        ASSERT_EQ(page.code.size(), 1);
        if (std::string(row.language) == "unknown") {
            // A language with no scanner leaves the block without any formats, not even the base
            // code format.
            EXPECT_TRUE(page.code.front().layout()->formats().isEmpty());
            continue;
        }
        const std::string language = row.language;
        // The ini and taggerscript scanners lay no base format, so their plain characters expect
        // no token at all.
        ExpectTokens(page.code.front(), row.tokens,
            language == "ini" || language == "taggerscript" ? "-" : "");
    }
}

TEST(CodeBlocks, ACapitalisedLanguageGetsNoColours)
{
    // PinScale is called before the formats are laid, as CodePage is not used here and the
    // document is built by hand.
    PinScale();
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText("intro");
    for (const char *language : { "Python", "python" }) {
        QTextFrameFormat format;
        format.setProperty(silk::FrameTypeProperty, QStringLiteral("blockcode"));
        // Both frames are blockcode frames; only the letter case of the language property differs.
        format.setProperty(silk::FrameLanguageProperty, QString::fromLatin1(language));
        cursor.movePosition(QTextCursor::End);
        cursor.insertFrame(format);
        cursor.insertText("import os");
    }
    // The highlighter is built straight over a hand-made document rather than through the editor.
    MarkdownHighlighter highlighter(&document, 0, nullptr);
    // Runs the highlighter over every block, including both code frames.
    highlighter.rehighlight();
    QVector<QTextBlock> code;
    // Collects the code lines in document order, so the "Python" frame's line comes first.
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        if (b.text() == QLatin1String("import os"))
            code.append(b);
    }
    ASSERT_EQ(code.size(), 2);
    EXPECT_TRUE(code[0].layout()->formats().isEmpty());
    // The capitalised language gets no formats and the state stays -1, as for a block that is not
    // highlighted.
    EXPECT_EQ(code[0].userState(), -1);
    EXPECT_EQ(TokenOf(FormatAt(code[1], 0)), "other");
    // The lower-case name is recognised and the line carries state 212, the same state a
    // "```python" fence gives in the next test.
    EXPECT_EQ(code[1].userState(), 212);
}

TEST(CodeBlocks, StatesCarryOverFromLineToLine)
{
    struct Case
    {
        const char *language;
        QStringList lines;
        std::vector<int> states;
    };
    const std::vector<Case> cases = {
        // A block comment runs on until "*/"; an empty line ends it.
        { "cpp", { "int a; /* x", "still", "end */ int b;", "", "/* again", "", "int c;" },
            { 201, 201, 200, -1, 201, -1, 200 } },
        // The comment state of SQL loads no tables.
        { "sql", { "SELECT 1; /* open", "still */ SELECT", "SELECT x" }, { 225, 224, 224 } },
        // A fence line typed inside a block closes it.
        { "cpp", { "int a;", "```", "int b;" }, { 200, 100, 200 } },
        // A backtick fence line names a language, a tilde one adds 300.
        { "cpp", { "```python", "import os", "```" }, { 212, 212, 100 } },
        { "cpp", { "~~~python", "import os", "~~~" }, { 512, 512, 97 } },
        { "cpp", { "~~~", "int x;", "~~~" }, { 98, 98, 97 } },
        { "cpp", { "```", "/* a", "b */" }, { 4, 5, 4 } },
    };
    // Each case is one code block whose lines are compared state by state with the expected list.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.language) + ": " + c.lines.join(" | ").toStdString());
        const CodePage page(c.language, c.lines);
        // A count mismatch would make the state indices meaningless, so it stops the case.
        ASSERT_EQ(page.code.size(), static_cast<int>(c.states.size()));
        for (int i = 0; i < page.code.size(); ++i)
            EXPECT_EQ(page.code[i].userState(), c.states[i]) << "line " << i;
    }
    const CodePage sql("sql", { "SELECT 1; /* open", "still */ SELECT", "SELECT x" });
    ExpectTokens(sql.code[1], { { 0, 8, "comment" } });
    // The next line starts outside the comment, so its "SELECT" is a keyword again.
    ExpectTokens(sql.code[2], { { 0, 6, "keyword" } });
    // The character after "*/" is not examined: "int" loses its 'i'.
    const CodePage cpp("cpp", { "int a; /* x", "still", "end */int b;" });
    ExpectTokens(cpp.code[2], { { 0, 6, "comment" } });
}

TEST(CodeBlocks, AFenceLineIsMarkupAtTheCodeSize)
{
    const CodePage page("cpp", { "int a;", "```" });
    const QTextCharFormat fence = FormatAt(page.code[1], 0);
    // The fence characters are grey at 14 pixels, the code size, not the size of markdown markup.
    EXPECT_EQ(fence.foreground().color(), QColor(204, 204, 204));
    EXPECT_EQ(fence.property(QTextFormat::FontPixelSize).toDouble(), 14);
    const CodePage inline_("cpp", { "```x```" });
    // A one-line "```x```" inside a code block gives the middle character at position 3 the colour
    // #1e6bb9.
    EXPECT_EQ(FormatAt(inline_.code[0], 3).foreground().color(), QColor("#1e6bb9"));
}

TEST(CodeBlocks, CssColourValuesArePaintedReadably)
{
    struct Band
    {
        const char *line;
        int start;
        int length;
        QColor background;
        QColor foreground;
    };
    const QColor mid(0x78, 0x78, 0x78);
    // Worked example: lightness 128 plus 100 gives darker(228) for the foreground.
    const QColor red(255, 0, 0); // lightness 128
    // Lightness 120 plus 100 gives lighter(220): dark backgrounds take a lighter text colour.
    const QColor blue(0, 0, 240); // lightness 120
    const QColor light(0xc0, 0xc0, 0xc0);
    const std::vector<Band> bands = {
        { "color: #000000;", 7, 7, Qt::black, Qt::white },
        { "color: #202020;", 7, 7, QColor(0x20, 0x20, 0x20), QColor(204, 204, 204) },
        { "color: #505050;", 7, 7, QColor(0x50, 0x50, 0x50), QColor(187, 187, 187) },
        { "color: #787878;", 7, 7, mid, mid.lighter(mid.lightness() + 100) },
        { "background-color: rgb(0, 0, 240);", 18, 14, blue, blue.lighter(blue.lightness() + 100) },
        { "color: rgb(255,0,0);", 7, 12, red, red.darker(red.lightness() + 100) },
        { "border-color:white", 13, 5, Qt::white, QColor(Qt::white).darker(355) },
        { "color: #c0c0c0;", 7, 7, light, light.darker(light.lightness() + 100) },
    };
    for (const Band &band : bands) {
        SCOPED_TRACE(band.line);
        const CodePage page("css", { QString::fromLatin1(band.line) });
        const QTextBlock block = page.code.front();
        for (int i = band.start; i < band.start + band.length; ++i) {
            EXPECT_EQ(FormatAt(block, i).background().color(), band.background) << i;
            EXPECT_EQ(FormatAt(block, i).foreground().color(), band.foreground) << i;
        }
        // The band starts exactly at the value: the character just before it has no background.
        EXPECT_FALSE(FormatAt(block, band.start - 1).hasProperty(QTextFormat::BackgroundBrush));
    }
    // An unknown name, two components and a component of 300 give no background anywhere on the
    // line.
    for (const char *invalid : { "color: nonsense;", "color: rgb(1, 2);", "color: rgb(1,2,300);" }) {
        const CodePage page("css", { QString::fromLatin1(invalid) });
        for (int i = 0; i < page.code.front().length() - 1; ++i)
            EXPECT_FALSE(FormatAt(page.code.front(), i).hasProperty(QTextFormat::BackgroundBrush))
                << invalid;
    }
}

TEST(CodeBlocks, AnUnclosedMarkerEndsTheLine)
{
    // Reads the underline style of character `i` of a block.
    const auto underline = [](const QTextBlock &b, int i) {
        return FormatAt(b, i).underlineStyle();
    };
    {
        const CodePage ini("ini", { "[section", "key value", "a = b" });
        // An unclosed "[section" runs its "type" span to the end of the line.
        ExpectTokens(ini.code[0], { { 0, 8, "type" } }, "-");
        // The missing bracket is flagged by a red dotted underline on the section text.
        EXPECT_EQ(underline(ini.code[0], 3), QTextCharFormat::DotLine);
        EXPECT_EQ(FormatAt(ini.code[0], 3).underlineColor(), QColor(Qt::red));
        // A key line without "=" makes the whole 9-character line the key, underlined at its end.
        ExpectTokens(ini.code[1], { { 0, 9, "keyword" } }, "-");
        EXPECT_EQ(underline(ini.code[1], 8), QTextCharFormat::DotLine);
        ExpectTokens(ini.code[2], { { 0, 2, "keyword" } }, "-");
        // A well-formed "a = b" line gets no underline.
        EXPECT_EQ(underline(ini.code[2], 0), QTextCharFormat::NoUnderline);
    }
    {
        const CodePage tagger("taggerscript", { "%artist \\n", "$noop(x \\n", "$if x \\n" });
        // An unclosed "%artist" puts a red wave under its first character only.
        EXPECT_EQ(underline(tagger.code[0], 0), QTextCharFormat::WaveUnderline);
        EXPECT_EQ(FormatAt(tagger.code[0], 0).underlineColor(), QColor(Qt::red));
        EXPECT_EQ(underline(tagger.code[0], 1), QTextCharFormat::NoUnderline);
        // Nothing after that mark is scanned, so the line has that one format range.
        EXPECT_TRUE(tagger.code[0].layout()->formats().size() == 1) << "the line ends there";
        // An unclosed "$noop(" or a "$if" without "(" leaves the line with no formats at all.
        EXPECT_TRUE(tagger.code[1].layout()->formats().isEmpty());
        EXPECT_TRUE(tagger.code[2].layout()->formats().isEmpty());
    }
    {
        const CodePage xml("xml", { "<a b=\"", "<a b=\"x y" });
        ExpectTokens(xml.code[0], { { 2, 2, "builtin" } });
        // An unclosed attribute value still gets its "string" span up to the line end, here "x y".
        ExpectTokens(xml.code[1], { { 2, 2, "builtin" }, { 5, 4, "string" } });
    }
    {
        const CodePage yaml("yaml", { "a: 'x y", "key: \"v\" http" });
        // An unclosed single quote makes the rest of the line, "'x y", one string.
        ExpectTokens(yaml.code[0], { { 0, 1, "keyword" }, { 3, 4, "string" } });
    }
    {
        const CodePage cpp("cpp", { "s = \"open", "t" });
        // The unclosed string runs to the line end.
        ExpectTokens(cpp.code[0], { { 4, 5, "string" } });
        // The string does not carry over: the next line is back in state 200, the plain code state
        // seen in the state table.
        EXPECT_EQ(cpp.code[1].userState(), 200);
    }
}
