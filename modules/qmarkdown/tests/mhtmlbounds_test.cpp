// HTML of any shape is read in linear time and memory: deep or hostile
// nesting is kept as text past a limit, ordinary sloppy HTML is not touched,
// and outside input is capped in size.
#include "dom/mhtmldom.h"
#include "dom/mhtmlnesting.h"
#include "h2m/htmltomarkdown.h"

#include "logcapture.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using silk::MHtmlNode;

namespace {

QByteArray Repeat(const QByteArray &piece, int times)
{
    return piece.repeated(times);
}

// The depth of the deepest element, counted without recursion.
int Depth(const MHtmlNode &root)
{
    // Walks the tree with an explicit stack of node and depth pairs, so a tree thousands of levels
    // deep cannot overflow the test's own stack. Only element children are pushed, so text nodes
    // add no depth.
    int deepest = 0;
    std::vector<std::pair<const MHtmlNode *, int>> pending { { &root, 0 } };
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, depth);
        for (const auto &child : node->children()) {
            if (child->isElement())
                pending.push_back({ child, depth + 1 });
        }
    }
    return deepest;
}

int CountElements(const MHtmlNode &root, const char *tag)
{
    // Counts every element with the tag; text children are pushed too and simply count nothing.
    int count = 0;
    std::vector<const MHtmlNode *> pending { &root };
    while (!pending.empty()) {
        const MHtmlNode *node = pending.back();
        pending.pop_back();
        count += node->isElement() && node->tag() == tag;
        for (const auto &child : node->children())
            pending.push_back(child);
    }
    return count;
}

int Escaped(const QByteArray &html)
{
    // Runs the nesting pass with its default limits and returns how many tags it kept as text.
    return silk::limitHtmlNesting(html, silk::MHtmlNestingLimits()).escapedTags;
}

} // namespace

TEST(HtmlNesting, TagsPastTheDepthLimitStayAsTheirText)
{
    pennaro::test::LogCapture capture;
    // Worked example: 256 levels of div are kept. The remaining 44 opening tags and their 44
    // closing tags become text, which is the 88 tags in the log line, and the log line is written
    // once.
    const QByteArray html = Repeat("<div>", 300) + "x" + Repeat("</div>", 300);
    const auto root = silk::parseHtmlFragment(html);
    EXPECT_EQ(Depth(*root), 256);
    EXPECT_EQ(root->innerText(), Repeat("<div>", 44) + "x" + Repeat("</div>", 44));
    EXPECT_EQ(capture.count("[MHtmlDom] 88 tags nested past the limit are kept as text"), 1);
}

TEST(HtmlNesting, EscapedTagKeepsItsAttributesAsWritten)
{
    // The escaped tag's text must match its source byte for byte: the entity is not decoded and
    // the "<" inside the quoted value stays.
    const QByteArray html
        = Repeat("<div>", 300) + "<span title=\"a&amp;b<c\">x</span>" + Repeat("</div>", 300);
    const auto root = silk::parseHtmlFragment(html);
    EXPECT_TRUE(root->innerText().contains("<span title=\"a&amp;b<c\">x</span>"))
        << root->innerText().constData();
}

TEST(HtmlNesting, FormattingLeftOpenEndsWithItsBlock)
{
    // HTML would open every unclosed b again in every later paragraph.
    QByteArray html;
    for (int i = 0; i < 2000; ++i)
        html += "<p><b id=" + QByteArray::number(i) + ">x</p>";
    const auto root = silk::parseHtmlFragment(html);
    // Exactly 2000 b elements means each b ended with its paragraph and none was opened again
    // later.
    EXPECT_EQ(CountElements(*root, "b"), 2000);
    EXPECT_EQ(CountElements(*root, "p"), 2000);
    EXPECT_EQ(root->innerText(), Repeat("x", 2000));
}

TEST(HtmlNesting, UnclosedFormattingElementsAreBounded)
{
    QByteArray html;
    for (int i = 0; i < 40; ++i)
        html += "<b id=" + QByteArray::number(i) + ">";
    const auto root = silk::parseHtmlFragment(html + "x");
    // With 40 unclosed b tags, the first 16 stay elements; from id 16 onwards the tags are kept as
    // text.
    EXPECT_EQ(CountElements(*root, "b"), 16);
    EXPECT_TRUE(root->innerText().startsWith("<b id=16><b id=17>"));
}

TEST(HtmlNesting, LongAttributesWeighMore)
{
    const QByteArray longTitle = "<b title=\"" + QByteArray(1100, 't') + "\">";
    // Sixteen b tags with short titles fit and a seventeenth is escaped. Two b tags with 1100-byte
    // titles already pass the same limit, so a long attribute weighs more than one tag.
    EXPECT_EQ(Escaped(Repeat(longTitle, 2) + "x"), 1);
    EXPECT_EQ(Escaped(Repeat("<b title=\"t\">", 16) + "x"), 0);
    EXPECT_EQ(Escaped(Repeat("<b title=\"t\">", 17) + "x"), 1);
}

TEST(HtmlNesting, ImpliedEndsAreWrittenOut)
{
    const struct
    {
        QByteArray html;
        QByteArray bounded;
    } cases[] = {
        { "<ul><li>a<li><b>b<li>c</ul>", "<ul><li>a</li><li><b>b</b></li><li>c</li></ul>" },
        { "<p>a<div>b</div>", "<p>a</p><div>b</div>" },
        { "<p><i>a</p>b", "<p><i>a</i></p>b" },
        { "<table><tr><td>a<td>b<tr><td>c</table>",
            "<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>" },
        { "<a href=1>a<a href=2>b", "<a href=1>a</a><a href=2>b" },
        { "<div><span>a</div>", "<div><span>a</span></div>" },
        { "<span><div>a</span>b", "<span><div>a</span>b" },
        { "<svg><g><p>", "<svg><g><p>" },
    };
    for (const auto &c : cases) {
        // The pass writes out the end tags that HTML implies, so the result nests plainly. A span
        // holding a div, and tags inside svg, are returned unchanged, and nothing in these cases
        // is escaped.
        const auto result = silk::limitHtmlNesting(c.html, silk::MHtmlNestingLimits());
        EXPECT_EQ(result.html, c.bounded) << c.html.constData();
        EXPECT_EQ(result.escapedTags, 0);
    }
}

TEST(HtmlNesting, OrdinarySloppyHtmlIsLeftAlone)
{
    const struct
    {
        const char *name;
        QByteArray html;
    } cases[] = {
        { "unclosed items", "<ul>" + Repeat("<li>item", 1000) + "</ul>" },
        { "unclosed paragraphs", Repeat("<p>text", 1000) },
        { "paragraphs closed by blocks", Repeat("<p>text<div>d</div>", 1000) },
        { "unclosed cells and rows", "<table>" + Repeat("<tr><td>a<td>b", 1000) + "</table>" },
        { "unclosed options", "<select>" + Repeat("<option>o", 1000) + "</select>" },
        { "definition lists", "<dl>" + Repeat("<dt>t<dd>d", 1000) + "</dl>" },
        { "tags in comments", "<!--" + Repeat("<div>", 1000) + "-->" },
        { "tags in style", "<style>" + Repeat("<div>", 1000) + "</STYLE >" },
        { "tags in script", "<script>" + Repeat("if (a<b) {}", 1000) + "</script>" },
        { "closed nesting", Repeat("<div><span><b>x</b></span></div>", 1000) },
        { "a document", "<!DOCTYPE html><html><head><title>t</title></head><body>" +
              Repeat("<p style=\"margin:0\"><span style=\"font-weight:600\">w</span></p>", 1000) +
              "</body></html>" },
    };
    // Each of these shapes repeats a common pattern 1000 times and must escape no tag. The list
    // items are also parsed to check that all 1000 stay elements.
    for (const auto &c : cases)
        EXPECT_EQ(Escaped(c.html), 0) << c.name;
    const auto items = silk::parseHtmlFragment("<ul>" + Repeat("<li>item", 1000) + "</ul>");
    EXPECT_EQ(CountElements(*items, "li"), 1000);
}

TEST(HtmlNesting, TagsInsideSvgStyleCount)
{
    // Inside svg, style is ordinary markup to the parser, so its tags nest.
    const QByteArray html = "<svg><style>" + Repeat("<g>", 300) + "</style></svg>";
    // Worked example: svg and style take two of the 256 levels, so 254 g elements fit and 300 -
    // 254 = 46 are escaped.
    EXPECT_EQ(Escaped(html), 300 - 256 + 2);
}

// Shapes that made the parser's tree deep or its work quadratic although
// each looks flat, or that a pass following more of HTML's closing rules
// would count too low.
TEST(HtmlNesting, HostileShapesStayShallow)
{
    const struct
    {
        const char *name;
        QByteArray html;
    } cases[] = {
        { "unclosed divs", Repeat("<div>", 20000) },
        { "self-closed divs", Repeat("<div/>", 20000) },
        { "reopened bold", [] {
              QByteArray html;
              for (int i = 0; i < 3000; ++i)
                  html += "<p><b id=" + QByteArray::number(i) + ">x</p>";
              return html;
          }() },
        { "forms", Repeat("<form><div></form>", 5000) },
        { "end tags in the wrong place", Repeat("<div><ul></div></ul><span>s", 3000) },
        { "options in svg", "<svg>" + Repeat("<option>", 10000) },
        { "items behind bold", Repeat("<li><b>x", 5000) },
        { "body end tags", Repeat("<div></body></html>", 5000) },
        { "nested tables", Repeat("<table><tr><td>", 5000) },
        { "frames", Repeat("<frameset><title>", 5000) },
        { "comments ended by a bang", Repeat("<!----!><div>", 5000) },
        { "select ending a title", Repeat("<select><title></select><div>", 3000) },
        { "script end tags in escapes",
            Repeat("<div><script><!--<script></script></div>--!></script>", 3000) },
        { "comment openers in quoted attributes", Repeat("<a title=\"x><!--\"><div>-->", 3000) },
        { "unquoted attributes with quotes", Repeat("<a title=x\"><div>\"", 3000) },
        { "end tags in svg CDATA", "<svg>" + Repeat("<g><![CDATA[></g>]]>", 5000) },
        { "comments in style inside svg", "<svg><p>" + Repeat("<style><!--</style><div><div>-->", 3000) },
        { "bold in divs", Repeat("<b id=1><div></b></div><p>x</p>", 3000) },
    };
    for (const auto &c : cases) {
        const auto fragment = silk::parseHtmlFragment(c.html);
        // The fragment parser and the document parser must both keep each shape within the same
        // depth bound.
        EXPECT_LE(Depth(*fragment), 3 * 256 + 16 + 3) << c.name;
        const auto document = silk::parseHtmlDocument(c.html);
        EXPECT_LE(Depth(*document), 3 * 256 + 16 + 3) << c.name;
    }
}

TEST(HtmlNesting, SaveKeepsEveryCharacterOfDeepContent)
{
    // 600 divs go far past the depth limit, and the converted markdown must still hold the words
    // inside them and the paragraph after them.
    const QString html = QStringLiteral("<html><body>")
        + QString::fromLatin1(Repeat("<div>", 600)) + QStringLiteral("<p>deep words</p>")
        + QString::fromLatin1(Repeat("</div>", 600)) + QStringLiteral("<p>after</p></body></html>");
    const QString markdown = documentHtmlToMarkdown(html);
    EXPECT_TRUE(markdown.contains(QStringLiteral("deep words"))) << markdown.toStdString();
    EXPECT_TRUE(markdown.contains(QStringLiteral("after")));
}

TEST(OutsideInput, IsCappedInSizeWithALogLine)
{
    pennaro::test::LogCapture capture;
    // A size of exactly kMaxOutsideInputBytes is accepted and one byte more is refused. Only the
    // refusal writes the log line, which states both numbers.
    EXPECT_TRUE(silk::acceptOutsideInput(silk::kMaxOutsideInputBytes, "paste"));
    EXPECT_FALSE(silk::acceptOutsideInput(silk::kMaxOutsideInputBytes + 1, "paste"));
    EXPECT_EQ(capture.count("[MHtmlDom] paste refused: 4194305 bytes, at most 4194304"), 1);
}

TEST(OutsideInput, HtmlToMarkdownRefusesLargeHtmlAndConvertsTheRest)
{
    pennaro::test::LogCapture capture;
    QString markdown = QStringLiteral("untouched");
    // "<p>" plus kMaxOutsideInputBytes characters is three over the cap, so the conversion is
    // refused and the output string is not written.
    const QString large = QStringLiteral("<p>") + QString(int(silk::kMaxOutsideInputBytes), 'x');
    EXPECT_FALSE(outsideHtmlToMarkdown(large, &markdown));
    EXPECT_EQ(markdown, QStringLiteral("untouched"));
    EXPECT_EQ(capture.count("[MHtmlDom] HTML to markdown refused:"), 1);

    const QString small = QStringLiteral("<p>one</p><p>two</p>");
    ASSERT_TRUE(outsideHtmlToMarkdown(small, &markdown));
    // Within the cap, outside HTML converts exactly as a fragment does.
    EXPECT_EQ(markdown, htmlFragmentToMarkdown(small));
    EXPECT_TRUE(markdown.contains(QStringLiteral("two")));
}
