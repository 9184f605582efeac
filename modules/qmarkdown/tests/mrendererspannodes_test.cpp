// Span render nodes: the character formats of inline markdown, which the
// save path reads back (inline-code colour, escape background, anchors).
#include "documentdump.h"
#include "fakeeditorhost.h"
#include "renderhelpers.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using pennaro::test::FakeEditorHost;

namespace {

struct SpanCase
{
    const char *name;
    const char *xhtml;
    std::vector<const char *> fragments;
};

class SpanFormats : public testing::TestWithParam<SpanCase>
{
};

TEST_P(SpanFormats, Fragments)
{
    FakeEditorHost host;
    pennaro::test::RenderPage(&host, GetParam().xhtml);
    QStringList expected;
    for (const char *fragment : GetParam().fragments)
        expected << QString::fromUtf8(fragment);
    EXPECT_EQ(pennaro::test::dumpFragments(host.document()).join(" | ").toStdString(),
        expected.join(" | ").toStdString());
}

const SpanCase kSpanCases[] = {
    { "Emphasis", "<p>a <em>b</em> c</p>", { "a ", "b: italic", " c" } },
    { "DoubleEmphasis", "<p><strong>b</strong> c</p>", { "b: bold", " c" } },
    { "NestedEmphasis", "<p><strong>a<em>b</em></strong></p>", { "a: bold", "b: italic bold" } },
    { "Underline", "<p><u>u</u> v</p>", { "u: underline=#cc0000", " v" } },
    { "StrikeThrough", "<p><del>s</del>x</p>", { "s: strike", "x" } },
    { "InlineCode", "<p>a <code>c</code></p>", { "a ", "c: fg=#1e6bb9 bg=#fafafa" } },
    { "CodeBlockText", "<pre><code>x\n</code></pre>", { "x: family=Consolas px=14" } },
    { "Escape", "<p>a<samp>*</samp>b</p>", { "a", "*: bg=#fafbfc", "b" } },
    { "EmphasisInsideLink", "<p><a href=\"http://h/\"><em>l</em>k</a> after</p>",
        { "l: italic underline fg=#1e6bb8 anchor=http://h/",
            "k: underline fg=#1e6bb8 anchor=http://h/", " after" } },
    // A link that begins where another to the same address and title ends
    // takes the other parity: the document would make one link of the two.
    { "LinksToOneAddressSideBySide",
        "<p><a href=\"u\">a</a><a href=\"u\">b</a><a href=\"u\">c</a></p>",
        { "a: underline fg=#1e6bb8 anchor=u", "b: underline fg=#1e6bb8 anchor=u odd",
            "c: underline fg=#1e6bb8 anchor=u" } },
    { "LinkWithoutTextBetween", "<p><a href=\"u\">a</a><a href=\"u\"></a><a href=\"u\">b</a></p>",
        { "a: underline fg=#1e6bb8 anchor=u", "b: underline fg=#1e6bb8 anchor=u odd" } },
    { "LinksApartOrToOthersKeepTheirParity",
        "<p><a href=\"u\" title=\"t\">a</a><a href=\"u\">b</a><a href=\"v\">c</a> "
        "<a href=\"v\">d</a></p>",
        { "a: underline fg=#1e6bb8 anchor=u", "b: underline fg=#1e6bb8 anchor=u",
            "c: underline fg=#1e6bb8 anchor=v", " ", "d: underline fg=#1e6bb8 anchor=v" } },
    { "Quotation", "<p>say <q>hi</q>.</p>", { "say \"hi\"." } },
    // Only a "<br/>" written in the page starts a block; the markdown's
    // breaks are line separators, the soft one marked (the page's wrapping).
    { "WrittenBreakStartsABlock", "<p>a<br/>b</p>", { "a", "b" } },
    { "HardBreakStaysInTheBlock", "<p>a<br class=\"hard\"/>\nb</p>", { "a\u2028b" } },
    { "SoftBreakIsMarked", "<p>a \n  <em>b</em>\nc</p>",
        { "a", "\u2028: soft", "b: italic", "\u2028: soft", "c" } },
    { "SoftBreakInsideSpan", "<p><strong>a\nb</strong></p>",
        { "a: bold", "\u2028: bold soft", "b: bold" } },
    // A carriage return or paragraph separator in the text (a character
    // reference wrote it) breaks the line inside the block as a line feed.
    { "ReferencedLineEndsAreSoftBreaks", "<p>a&#13;b&#x2029;c</p>",
        { "a", "\u2028: soft", "b", "\u2028: soft", "c" } },
    { "ParagraphTextKeepsItsSpaces", "<p>x<em> a </em></p>", { "x", " a : italic" } },
    { "HeaderTextIsTrimmed", "<h3> t </h3>", { "t: bold px=22.4" } },
    // Trimming takes the white space at the block's edges, never the spaces
    // between words and spans.
    { "HeaderKeepsSpacesBesideSpans", "<h2>a <em>b</em> c</h2>",
        { "a : bold px=24", "b: italic bold px=24", " c: bold px=24" } },
    { "TightItemKeepsSpacesBesideSpans", "<ul>\n<li> a <code>b</code> c \n</li>\n</ul>",
        { "a ", "b: fg=#1e6bb9 bg=#fafafa", " c" } },
    // Only blanks and line ends are layout: other white space at the edges
    // is text, and a link of nothing else stays a link.
    { "HeaderKeepsOtherWhiteSpaceAtItsEdges", "<h3> \u00a0t\f </h3>", { "\u00a0t\f: bold px=22.4" } },
    { "TightItemKeepsAFormFeedLink", "<ul>\n<li><a href=\"u\">\f</a></li>\n</ul>",
        { "\f: underline fg=#1e6bb8 anchor=u" } },
};

INSTANTIATE_TEST_SUITE_P(Spans, SpanFormats, testing::ValuesIn(kSpanCases),
    [](const testing::TestParamInfo<SpanCase> &info) { return std::string(info.param.name); });

} // namespace
