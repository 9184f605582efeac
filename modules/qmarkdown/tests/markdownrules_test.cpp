// The markdown rules on typed lines: a table of lines and the formats they
// get, checked against Debian's cmark where the two should agree; setext
// headings across ticks; stars the page shows as escaped.
#include <gtest/gtest.h>

#include "highlighttesting.h"
#include "roundtrip.h"
#include "roundtriphost.h"

#include <QRegularExpression>
#include <QTextCursor>

#include <cmark.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using pennaro::test::FormatAt;
using pennaro::test::PinScale;

// A run of characters [start, start + length) that must have the named property from Properties().
// Runs of different properties may overlap, as the code and h1 spans of "# `code`" do.
struct Span
{
    int start;
    int length;
    const char *property;
};

// One typed line, the block user state the highlighter must leave on it, and every span of
// formatted characters. A character outside all spans of a property must lack that property.
struct Row
{
    const char *line;
    // 12 to 17 are heading levels 1 to 6 (11 + level, as the h predicates check); -1 is the state
    // of a block the highlighter gave none.
    int state;
    std::vector<Span> spans;
    // Why this program's rules differ from cmark on the line; null when
    // the emphasis, headings, breaks and code spans agree.
    const char *cmarkDiffers;
};

const std::vector<Row> &Rows()
{
    // Both table tests walk these rows, so a new row is checked against the expected formats and
    // against cmark. Spans index characters of the line: in "`a` ``b`c``" the code runs are "a" at
    // 1 and "b`c" at 6 to 8, and the backticks at 0, 2, 4–5 and 9–10 are markup.
    static const std::vector<Row> rows = {
        { "# Title", 12, { { 0, 7, "h1" } }, nullptr },
        { "#Title", -1, {}, nullptr },
        { "####### x", -1, {}, nullptr },
        { "   ## x", 13, { { 0, 7, "h2" } }, nullptr },
        { "    # x", -1, {}, "an indented line is code only after code or a heading" },
        { "###### six", 17, { { 0, 10, "h6" } }, nullptr },
        { "* * *", 9, { { 0, 5, "break" } }, nullptr },
        { "___", -1, { { 0, 3, "break" } }, nullptr },
        { "**", -1, {}, nullptr },
        { "- [x] done", 9, { { 2, 3, "done" } }, nullptr },
        { "- [ ] open", 9, { { 2, 3, "open" } }, nullptr },
        { "- []", -1, {}, nullptr },
        { "- item", 9, {}, nullptr },
        { "12. item", 9, {}, nullptr },
        { "`a` ``b`c``", -1,
            { { 1, 1, "code" }, { 6, 3, "code" }, { 0, 1, "markup" }, { 2, 1, "markup" },
                { 4, 2, "markup" }, { 9, 2, "markup" } },
            nullptr },
        { "~~gone~~", -1, { { 2, 4, "strike" }, { 0, 2, "markup" }, { 6, 2, "markup" } },
            "strikethrough is an extension cmark lacks" },
        { "~~open", -1, {}, nullptr },
        { "`a` *b* `c`", -1,
            { { 1, 1, "code" }, { 9, 1, "code" }, { 0, 1, "markup" }, { 2, 1, "markup" },
                { 8, 1, "markup" }, { 10, 1, "markup" } },
            "the code-span step runs to the end of the line, so the walk never meets *b*" },
        { "`a` *b*", -1,
            { { 1, 1, "code" }, { 0, 1, "markup" }, { 2, 1, "markup" }, { 5, 1, "italic" },
                { 4, 1, "markup" }, { 6, 1, "markup" } },
            nullptr },
        { "`a`*b*", -1, { { 1, 1, "code" }, { 0, 1, "markup" }, { 2, 1, "markup" } },
            "the walk goes on one character after a code span and misses the star there" },
        { "*a* **b** ***c***", -1,
            { { 1, 1, "italic" }, { 6, 1, "bold" }, { 13, 1, "italic" }, { 13, 1, "bold" },
                { 0, 1, "markup" }, { 2, 1, "markup" }, { 4, 2, "markup" }, { 7, 2, "markup" },
                { 10, 3, "markup" }, { 14, 3, "markup" } },
            nullptr },
        { "snake_case_name", -1, {}, nullptr },
        { "*a*b", -1, { { 1, 1, "italic" }, { 0, 1, "markup" }, { 2, 1, "markup" } }, nullptr },
        { "_a_b", -1, {}, nullptr },
        { "**a*", -1, { { 2, 1, "italic" }, { 1, 1, "markup" }, { 3, 1, "markup" } }, nullptr },
        { "*(*a*)*", -1,
            { { 1, 1, "italic" }, { 3, 1, "italic" }, { 5, 1, "italic" }, { 0, 1, "markup" },
                { 2, 1, "markup" },
                { 4, 1, "markup" }, { 6, 1, "markup" } },
            nullptr },
        { "a <!-- note --> b", -1, { { 2, 13, "comment" } }, nullptr },
        { "<!-- open", -1, {}, nullptr },
        { "# `code`", 12,
            { { 0, 2, "h1" }, { 3, 4, "h1" }, { 3, 4, "code" }, { 2, 1, "markup" },
                { 7, 1, "markup" } },
            nullptr },
    };
    return rows;
}

using Predicate = std::function<bool(const QTextCharFormat &, int state)>;

const std::map<std::string, Predicate> &Properties()
{
    // Each key maps to a test on one character's format and its block's state. The spans in Rows()
    // name these keys, and every key is checked at every character of every row.
    static const std::map<std::string, Predicate> properties = [] {
        std::map<std::string, Predicate> p;
        for (int level = 1; level <= 6; ++level) {
            // A heading character needs both the state 11 + level and the theme's header pixel
            // size for that level, so an "h2" check at state 13 fails if the size is h1's.
            p["h" + std::to_string(level)] = [level](const QTextCharFormat &f, int state) {
                return state == 11 + level
                    && f.property(QTextFormat::FontPixelSize)
                    == MTheme::headerCharFormat(level).property(QTextFormat::FontPixelSize);
            };
        }
        // A thematic break is recognised by its background colour alone.
        p["break"] = [](const QTextCharFormat &f, int) {
            return f.background().color() == QColor(Qt::lightGray);
        };
        p["italic"] = [](const QTextCharFormat &f, int) { return f.fontItalic(); };
        // Weight 75 is QFont::Bold in Qt 5. Characters in heading blocks (states 12 to 17) never
        // count as bold, whatever their weight.
        p["bold"] = [](const QTextCharFormat &f, int state) {
            return f.fontWeight() == 75 && (state < 12 || state > 17);
        };
        p["code"] = [](const QTextCharFormat &f, int) {
            return f.foreground().color() == QColor("#1e6bb9");
        };
        // Markup characters, such as emphasis stars and backticks, are told apart by this one
        // foreground colour.
        p["markup"] = [](const QTextCharFormat &f, int) {
            return f.foreground().color() == QColor(204, 204, 204);
        };
        p["strike"] = [](const QTextCharFormat &f, int) { return f.fontStrikeOut(); };
        p["comment"] = [](const QTextCharFormat &f, int) {
            return f.foreground().color() == QColor(Qt::red);
        };
        p["done"] = [](const QTextCharFormat &f, int) {
            return f.foreground().color() == QColor(223, 50, 123);
        };
        p["open"] = [](const QTextCharFormat &f, int) {
            return f.foreground().color() == QColor(123, 100, 223);
        };
        return p;
    }();
    return properties;
}

// The line highlighted alone in a document.
struct Highlighted
{
    explicit Highlighted(const QString &line)
    {
        // The scale is pinned before the highlighter is made, so font pixel sizes match the theme
        // values the predicates compare against.
        PinScale();
        document.setPlainText(line);
        highlighter = std::make_unique<MarkdownHighlighter>(&document, 0, nullptr);
        // rehighlight applies the rules to the block at once, so its formats and state are ready
        // when the constructor returns.
        highlighter->rehighlight();
    }
    QTextBlock block() const { return document.firstBlock(); }

    QTextDocument document;
    std::unique_ptr<MarkdownHighlighter> highlighter;
};

// --- What cmark makes of a line --------------------------------------------

struct Shape
{
    std::string kind; // "p", "h1".."h6", "hr"
    std::string text; // the visible text
    std::string flags; // per character of text: e (em), s (strong), c (code), b (both)

    bool operator==(const Shape &o) const
    {
        return kind == o.kind && text == o.text && flags == o.flags;
    }
};

// Code takes precedence: a character in a code span is 'c' even under em or strong, and '.' marks
// a character with none of the three.
char Flag(bool em, bool strong, bool code)
{
    if (code)
        return 'c';
    if (em && strong)
        return 'b';
    return em ? 'e' : strong ? 's' : '.';
}

// Renders the line to HTML with cmark and walks the output once. It counts open em, strong and
// code tags and appends each remaining character with the flags in force. Block tags set the kind
// only for headings and hr; p, list and item tags are skipped, so a list marker never appears as
// text.
Shape CmarkShape(const std::string &line)
{
    // CMARK_OPT_UNSAFE lets raw HTML such as "<!-- note -->" through unchanged, so comment
    // characters reach the walk as plain text.
    char *html = cmark_markdown_to_html(line.data(), line.size(), CMARK_OPT_UNSAFE);
    const std::string out(html);
    // cmark allocates the returned HTML with malloc, so it is released with free.
    free(html);
    Shape shape { "p", "", "" };
    int em = 0;
    int strong = 0;
    int code = 0;
    static const std::map<std::string, std::string> entities
        = { { "&amp;", "&" }, { "&lt;", "<" }, { "&gt;", ">" }, { "&quot;", "\"" } };
    for (size_t i = 0; i < out.size();) {
        static const std::set<std::string> known = { "p", "/p", "em", "/em", "strong", "/strong",
            "code", "/code", "hr /", "ul", "/ul", "ol", "/ol", "li", "/li", "h1", "/h1", "h2", "/h2",
            "h3", "/h3", "h4", "/h4", "h5", "/h5", "h6", "/h6" };
        // Only a '<' can start a tag, which runs to the next '>'. Anything outside the known set,
        // such as a raw HTML comment, falls through, and its '<' is kept as an ordinary character.
        const size_t end = out[i] == '<' ? out.find('>', i) : std::string::npos;
        const std::string tag = end == std::string::npos ? "" : out.substr(i + 1, end - i - 1);
        // rfind(…, 0) == 0 is a prefix test; it catches the start attribute cmark writes for a
        // list such as "12. item".
        if (known.count(tag) || tag.rfind("ol ", 0) == 0) {
            i = end + 1;
            // Counters rather than booleans, so repeated or nested tags balance out correctly.
            if (tag == "em" || tag == "/em")
                em += tag[0] == '/' ? -1 : 1;
            else if (tag == "strong" || tag == "/strong")
                strong += tag[0] == '/' ? -1 : 1;
            else if (tag == "code" || tag == "/code")
                code += tag[0] == '/' ? -1 : 1;
            else if (tag == "hr /")
                shape.kind = "hr";
            else if (tag.size() == 2 && tag[0] == 'h' && tag[1] >= '1' && tag[1] <= '6')
                shape.kind = tag;
            continue;
        }
        // Newlines between HTML elements are not visible text.
        if (out[i] == '\n') {
            ++i;
            continue;
        }
        std::string c(1, out[i]);
        size_t step = 1;
        // Entities are turned back into their characters so the text compares with the editor's
        // line. Every entity is tried at i, and the matching one sets both the character and the
        // step.
        for (const auto &e : entities) {
            if (out.compare(i, e.first.size(), e.first) == 0) {
                c = e.second;
                step = e.first.size();
            }
        }
        i += step;
        shape.text += c;
        shape.flags += Flag(em > 0, strong > 0, code > 0);
    }
    return shape;
}

// The same from the highlighter's formats: markup characters and the marker
// of a heading or list item are not visible text.
Shape OurShape(const Highlighted &h)
{
    // Cuts any heading or list marker off the front, then keeps each character that is not markup
    // along with its italic, bold and code flags.
    const QTextBlock block = h.block();
    const QString text = block.text();
    const int state = block.userState();
    Shape shape { "p", "", "" };
    int from = 0;
    // Visible heading text starts after the first space following the first '#'. For "   ## x"
    // that is index 5 + 1 = 6.
    if (state >= 12 && state <= 17) {
        shape.kind = "h" + std::to_string(state - 11);
        from = text.indexOf(QLatin1Char(' '), text.indexOf(QLatin1Char('#'))) + 1;
    } else if (FormatAt(block, 0).background().color() == QColor(Qt::lightGray)) {
        return { "hr", "", "" };
    } else {
        // A list item's marker is no visible text to cmark, whatever the
        // rules made of the line.
        const QRegularExpression marker(QStringLiteral("^ *([-+*]|[0-9]+[.)]) "));
        const QRegularExpressionMatch m = marker.match(text);
        if (m.hasMatch())
            from = m.capturedLength();
    }
    const auto &p = Properties();
    for (int i = from; i < text.size(); ++i) {
        const QTextCharFormat f = FormatAt(block, i);
        if (p.at("markup")(f, state))
            continue;
        // toLatin1 is enough here because every row in Rows() is ASCII.
        shape.text += text.at(i).toLatin1();
        shape.flags += Flag(p.at("italic")(f, state), p.at("bold")(f, state), p.at("code")(f, state));
    }
    return shape;
}

std::string Describe(const Shape &s)
{
    // Kind, quoted text and flags in one string, so a mismatch prints all three.
    return s.kind + " \"" + s.text + "\" " + s.flags;
}

} // namespace

// For each row, every property is checked at every character. The expected value is true exactly
// inside that property's spans, so an extra format fails as surely as a missing one.
TEST(MarkdownRules, LinesGetTheFormatsOfTheTable)
{
    for (const Row &row : Rows()) {
        SCOPED_TRACE(row.line);
        const Highlighted h(QString::fromUtf8(row.line));
        const QTextBlock block = h.block();
        EXPECT_EQ(block.userState(), row.state);
        for (const auto &property : Properties()) {
            // block.length() counts the block's separator, which has no format to check, hence the
            // -1.
            std::vector<bool> expected(block.length() - 1, false);
            for (const Span &span : row.spans) {
                if (property.first == span.property) {
                    for (int i = span.start; i < span.start + span.length; ++i)
                        expected[i] = true;
                }
            }
            for (int i = 0; i < block.length() - 1; ++i)
                EXPECT_EQ(property.second(FormatAt(block, i), block.userState()), expected[i])
                    << property.first << " at " << i;
        }
    }
}

// Rows that give a cmarkDiffers reason must still differ from cmark. If a change brings one into
// agreement, this test fails until the reason is removed from the table.
TEST(MarkdownRules, EmphasisHeadingsBreaksAndCodeSpansAgreeWithCmark)
{
    for (const Row &row : Rows()) {
        SCOPED_TRACE(row.line);
        const Highlighted h(QString::fromUtf8(row.line));
        const Shape ours = OurShape(h);
        const Shape theirs = CmarkShape(row.line);
        if (row.cmarkDiffers)
            EXPECT_FALSE(ours == theirs) << "no longer differs: " << row.cmarkDiffers;
        else
            EXPECT_EQ(Describe(ours), Describe(theirs));
    }
}

// The empty middle block must get no state and no formats, even with a heading above it.
TEST(MarkdownRules, AnEmptyBlockIsPlain)
{
    PinScale();
    QTextDocument document;
    document.setPlainText("# a\n\nb");
    MarkdownHighlighter highlighter(&document, 0, nullptr);
    highlighter.rehighlight();
    EXPECT_EQ(document.findBlockByNumber(1).userState(), -1);
    EXPECT_TRUE(document.findBlockByNumber(1).layout()->formats().isEmpty());
}

// The underline's own block gets its state as soon as it is typed. The line above is only marked
// dirty and is restyled on the next timerTick.
TEST(MarkdownRules, ASetextHeadingFollowsItsUnderlineWithinATick)
{
    PinScale();
    QTextDocument document;
    document.setPlainText("Title\n");
    document.documentLayout(); // edits reach a highlighter only through the layout's signal
    MarkdownHighlighter highlighter(&document, 0, nullptr);
    highlighter.rehighlight();
    const auto heading = [&] {
        return FormatAt(document.firstBlock(), 0).property(QTextFormat::FontPixelSize)
            == MTheme::headerCharFormat(1).property(QTextFormat::FontPixelSize);
    };
    EXPECT_FALSE(heading());

    QTextCursor cursor(document.findBlockByNumber(1));
    cursor.insertText("===");
    EXPECT_EQ(document.findBlockByNumber(1).userState(), silk::SetextUnderline);
    EXPECT_FALSE(heading()) << "the line above waits for the tick";
    // The title block is the one block waiting for the tick.
    EXPECT_EQ(highlighter.dirtyBlockCountForTesting(), 1);
    highlighter.timerTick();
    EXPECT_TRUE(heading());
    EXPECT_EQ(highlighter.dirtyBlockCountForTesting(), 0);

    // Selects back to the block start and deletes "===", so after the next tick the title must
    // lose its heading look and its state must return to -1.
    cursor.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    EXPECT_TRUE(heading()) << "the old heading stays until the tick";
    highlighter.timerTick();
    EXPECT_FALSE(heading());
    EXPECT_EQ(document.firstBlock().userState(), -1);
}

TEST(MarkdownRules, ATickHighlightsAnUnderlinedListItemAtMostTwice)
{
    // The list item's own state differs from the heading state the
    // underline gives it, so each would mark the other again forever.
    PinScale();
    QTextDocument document;
    document.setPlainText("- a\n");
    document.documentLayout();
    pennaro::test::CountingHighlighter highlighter(&document);
    highlighter.rehighlight();
    QTextCursor cursor(document.findBlockByNumber(1));
    cursor.insertText("---");
    // Only highlights made during the tick are counted.
    highlighter.highlighted = 0;
    highlighter.timerTick();
    // The bound of four allows each of the two blocks two highlights; no block may be left dirty
    // afterwards.
    EXPECT_LE(highlighter.highlighted, 4);
    EXPECT_EQ(highlighter.dirtyBlockCountForTesting(), 0);
}

// A dirty block is left pending, and then the host loads another page in its place. The next tick
// must end with nothing dirty and the new page in the document.
TEST(MarkdownRules, AReloadWhileABlockIsDirtyLeavesTheTickSafe)
{
    PinScale();
    pennaro::roundtrip::RoundTripHost host;
    pennaro::roundtrip::loadMarkdown("Title\n\nmore\n", &host);
    QTextDocument *document = host.document();
    document->documentLayout();
    MarkdownHighlighter highlighter(document, 0, nullptr);
    highlighter.rehighlight();
    QTextCursor cursor(document->firstBlock());
    ASSERT_EQ(cursor.block().text(), QLatin1String("Title"));
    cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.insertBlock();
    cursor.insertText("===");
    // The "===" typed under "Title" leaves the title block dirty.
    ASSERT_EQ(highlighter.dirtyBlockCountForTesting(), 1);

    pennaro::roundtrip::loadMarkdown("# Other page\n\ntext\n", &host);
    highlighter.timerTick();
    EXPECT_EQ(highlighter.dirtyBlockCountForTesting(), 0);
    // After loading, the heading's "# " is not part of the block text.
    EXPECT_EQ(document->firstBlock().text(), QLatin1String("Other page"));
}

// Loading turns each escaped star into a plain '*' in the block, so the line reads "*a* and *b*".
// Stars that came from escapes must not get the markup look, while the typed one at 10 must.
TEST(MarkdownRules, StarsShownAsEscapedKeepTheirLook)
{
    PinScale();
    pennaro::roundtrip::RoundTripHost host;
    pennaro::roundtrip::loadMarkdown("\\*a\\* and \\*b*\n", &host);
    QTextDocument *document = host.document();
    const QTextBlock block = document->firstBlock();
    ASSERT_EQ(block.text(), QLatin1String("*a* and *b*"));
    MarkdownHighlighter highlighter(document, 0, nullptr);
    highlighter.rehighlight();
    const auto markup = [&](int i) { return Properties().at("markup")(FormatAt(block, i), -1); };
    EXPECT_FALSE(markup(0));
    EXPECT_FALSE(markup(2));
    EXPECT_FALSE(markup(8)) << "escaped";
    EXPECT_TRUE(markup(10)) << "typed";
    EXPECT_TRUE(FormatAt(block, 1).fontItalic());
}

// After loading, the paragraph reads "Some `code` here", so position 5 is the first backtick. Its
// format must be the same before and after the code block is re-highlighted, with a 16 px font.
TEST(MarkdownRules, AParagraphLooksAlikeBeforeAndAfterACodeBlockWasHighlighted)
{
    PinScale();
    pennaro::roundtrip::RoundTripHost host;
    pennaro::roundtrip::loadMarkdown("Some \\`code\\` here\n\n```cpp\nint a;\n```\n", &host);
    QTextDocument *document = host.document();
    document->documentLayout();
    MarkdownHighlighter highlighter(document, 0, nullptr);
    highlighter.rehighlight();
    const QTextBlock paragraph = document->firstBlock();
    const QTextCharFormat before = FormatAt(paragraph, 5);

    // A fence line typed inside the code block.
    QTextBlock code = paragraph.next();
    // Walks forward to the code line by its text.
    while (code.isValid() && code.text() != QLatin1String("int a;"))
        code = code.next();
    ASSERT_TRUE(code.isValid());
    QTextCursor cursor(code);
    // A fence and a new block are typed into the code block before the second rehighlight runs.
    cursor.insertText("```");
    cursor.insertBlock();
    highlighter.rehighlight();
    EXPECT_EQ(FormatAt(paragraph, 5), before);
    EXPECT_EQ(FormatAt(paragraph, 5).property(QTextFormat::FontPixelSize).toInt(), 16);
}
