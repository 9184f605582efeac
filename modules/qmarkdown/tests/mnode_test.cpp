// The node tree of the markdown parser's XHTML: element types, attributes,
// white space between blocks, formulas, and text that only looks like one.
#include "nodetreedump.h"
#include "render/debugobjectregistry.h"
#include "render/mnode.h"

#include <gtest/gtest.h>

namespace {

// One parsed input with the dump it must give. name becomes the test's parameter name, so each
// must be unique in its list and use only letters, digits and underscores.
struct DumpCase
{
    const char *name;
    const char *input; // XHTML or markdown
    // The dump has one line per node below the root, with two spaces of indent per level: type
    // number, tag, attributes, then text in quotes with line feeds escaped. The root itself is not
    // printed, so an empty input dumps as an empty string.
    const char *dump;
};

// The cases pin down the parser's edge behaviour. White space between blocks becomes a text node,
// but none follows the last block. A self-closed br and a plain br get different types. A time
// element gains a latex attribute copied from its text with entities decoded. An empty or missing
// code class gives no language. Code keeps blank lines, tabs and all-space lines as text. An img
// without attributes still gets an empty src and alt.
const DumpCase kCases[] = {
    { "Empty", "", "" },
    { "Paragraph", "<p>a</p>\n", "14 p\n  43 #text \"a\"" },
    { "WhiteSpaceBetweenBlocksButNotAfterTheLast", "<p>a</p>\n\n<hr/>\n",
        "14 p\n  43 #text \"a\"\n43 #text \"\\n\\n\"\n11 hr" },
    { "FencedCodeWithLanguage", "<pre><code class=\"language-js\">x = 1;\n</code></pre>\n",
        "3 pre\n  27 code language=\"language-js\"\n    43 #text \"x = 1;\\n\"" },
    { "CodeWithoutOrWithEmptyClassHasNoLanguage", "<p><code>a</code><code class=\"\">b</code></p>",
        "14 p\n  27 code\n    43 #text \"a\"\n  27 code\n    43 #text \"b\"" },
    { "PictureAndLink",
        "<p><img src=\"u.png\" alt=\"a &amp; b\"/><a href=\"h?x=1&amp;y\">t</a></p>",
        "14 p\n  33 img src=\"u.png\" alt=\"a & b\"\n  36 a href=\"h?x=1&y\"\n    43 #text \"t\"" },
    { "PictureAndLinkTitles",
        "<p><img src=\"u\" alt=\"a\" title=\"P &amp; T\"/><a href=\"h\" title=\"L\">t</a></p>",
        "14 p\n  33 img src=\"u\" alt=\"a\" title=\"P & T\"\n  36 a title=\"L\" href=\"h\"\n    43 "
        "#text \"t\"" },
    { "PictureWithoutAttributesLinkWithoutHref", "<p><img/><a>t</a></p>",
        "14 p\n  33 img src=\"\" alt=\"\"\n  36 a\n    43 #text \"t\"" },
    { "SelfClosedBreakIsALineBreak", "<p>a<br/>\nb</p>",
        "14 p\n  43 #text \"a\"\n  34 br\n  43 #text \"\\nb\"" },
    { "PlainBreakFromRawHtmlIsNot", "<p>a<br>b</p>",
        "14 p\n  43 #text \"a\"\n  0 br\n  43 #text \"b\"" },
    { "EscapedStar", "<p><samp>*</samp></p>", "14 p\n  35 samp\n    43 #text \"*\"" },
    { "EscapedLessThanStaysText", "<p><samp><</samp>x</p>",
        "14 p\n  35 samp\n    43 #text \"<\"\n  43 #text \"x\"" },
    { "InlineFormulaWithLessThan", "<p>a <time type=\"span\">x &lt; y</time></p>",
        "14 p\n  43 #text \"a \"\n  41 time type=\"span\" latex=\"x < y\"\n    43 #text \"x < "
        "y\"" },
    { "DisplayFormulaInParagraph", "<p><time type=\"block\">\\sum_i a_i</time></p>",
        "14 p\n  41 time type=\"block\" latex=\"\\sum_i a_i\"\n    43 #text \"\\sum_i a_i\"" },
    { "LineBreakCommandInsideFormulaIsKept",
        "<p><time type=\"block\">a \\\\[2pt] b \\(c\\)</time></p>",
        "14 p\n  41 time type=\"block\" latex=\"a \\\\[2pt] b \\(c\\)\"\n"
        "    43 #text \"a \\\\[2pt] b \\(c\\)\"" },
    { "FormulaWithoutTypeHasEmptyType", "<time>x</time>",
        "41 time type=\"\" latex=\"x\"\n  43 #text \"x\"" },
    { "RegularExpressionInCodeIsNotAFormula",
        "<pre><code>re = /\\(a\\)|\\[b/\n</code></pre><p>after</p>",
        "3 pre\n  27 code\n    43 #text \"re = /\\(a\\)|\\[b/\\n\"\n14 p\n  43 #text \"after\"" },
    { "AllSpaceCodeLineIsText", "<pre><code>x\n    \n</code></pre>",
        "3 pre\n  27 code\n    43 #text \"x\\n    \\n\"" },
    { "CodeKeepsLeadingBlankLinesAndTabs", "<pre><code>\n\n\tx\n</code></pre>",
        "3 pre\n  27 code\n    43 #text \"\\n\\n\tx\\n\"" },
    { "CodeOfSpacesOnly", "<pre><code>   \n</code></pre>",
        "3 pre\n  27 code\n    43 #text \"   \\n\"" },
    { "UntypedElementsKeepTypedChildren",
        "<p>x<sup>2</sup></p>\n<div class=\"footnotes\"><hr/><ol><li><p>n</p></li></ol></div>",
        "14 p\n  43 #text \"x\"\n  0 sup\n    43 #text \"2\"\n43 #text \"\\n\"\n"
        "0 div\n  11 hr\n  12 ol sort=\"true\"\n    13 li\n      14 p\n        43 #text \"n\"" },
    { "UnorderedList", "<ul>\n<li>a</li>\n</ul>",
        "12 ul sort=\"false\"\n  43 #text \"\\n\"\n  13 li\n    43 #text \"a\"\n  43 #text "
        "\"\\n\"" },
    { "CommentKeptAsUntypedNode", "<!-- c --><p>a</p>",
        "0 #comment \" c \"\n14 p\n  43 #text \"a\"" },
    { "Table",
        "<table><thead><tr><th>h</th></tr></thead><tbody><tr><td>d</td></tr></tbody></table>",
        "15 table\n  16 thead\n    19 tr\n      17 th\n        43 #text \"h\"\n"
        "  18 tbody\n    19 tr\n      20 td\n        43 #text \"d\"" },
    { "SpansAndHeaders",
        "<h1>a</h1><h6><strong>b</strong><em>c</em><u>d</u><q>e</q><del>f</del></h6><blockquote>g</"
        "blockquote>",
        "5 h1\n  43 #text \"a\"\n10 h6\n  28 strong\n    43 #text \"b\"\n  29 em\n    43 #text "
        "\"c\"\n"
        "  30 u\n    43 #text \"d\"\n  32 q\n    43 #text \"e\"\n  38 del\n    43 #text \"f\"\n"
        "4 blockquote\n  43 #text \"g\"" },
};

// An empty fixture, needed only to parameterize the tests.
class NodeTreeDump : public testing::TestWithParam<DumpCase>
{
};

TEST_P(NodeTreeDump, MatchesExpectedTree)
{
    // The root must have type 0 and no parent; the test owns the tree, and freeNodeTree releases
    // it from the root.
    MNode *root = xhtmlToNodeTree(GetParam().input);
    EXPECT_EQ(root->type(), 0);
    EXPECT_EQ(root->parentNode(), nullptr);
    EXPECT_EQ(pennaro::test::dumpNodeTree(root).toStdString(), GetParam().dump);
    freeNodeTree(root);
}

// Each case's name becomes the last part of its test name, as in
// Xhtml/NodeTreeDump.MatchesExpectedTree/Paragraph.
INSTANTIATE_TEST_SUITE_P(Xhtml, NodeTreeDump, testing::ValuesIn(kCases),
    [](const testing::TestParamInfo<DumpCase> &info) { return std::string(info.param.name); });

// The same trees reached from the markdown of a page.
const DumpCase kMarkdownCases[] = {
    { "Empty", "", "" },
    { "Paragraph", "a", "14 p\n  43 #text \"a\"" },
    { "FencedCodeWithLanguage", "```js\nx = 1;\n```",
        "3 pre\n  27 code language=\"language-js\"\n    43 #text \"x = 1;\\n\"" },
    { "PictureLinkAndLineBreak", "![pic](u.png) [t](h)  \nb",
        "14 p\n  33 img src=\"u.png\" alt=\"pic\"\n  43 #text \" \"\n  36 a href=\"h\"\n"
        "    43 #text \"t\"\n  34 br\n  43 #text \"\\nb\"" },
    { "EscapedStar", "\\*", "14 p\n  35 samp\n    43 #text \"*\"" },
    { "InlineFormulaWithLessThan", "$a<b$",
        "14 p\n  41 time type=\"span\" latex=\"a<b\"\n    43 #text \"a<b\"" },
    { "DisplayFormula", "$$x$$", "14 p\n  41 time type=\"block\" latex=\"x\"\n    43 #text \"x\"" },
    { "LineBreakCommandInsideFormula", "$a \\\\[2pt] b$",
        "14 p\n  41 time type=\"span\" latex=\"a \\\\[2pt] b\"\n    43 #text \"a \\\\[2pt] b\"" },
    { "RegularExpressionAndAllSpaceLineInCode",
        "```\nre = /\\(a\\)|\\[b/\n    \n```\n\nafter \\\\(x",
        "3 pre\n  27 code\n    43 #text \"re = /\\(a\\)|\\[b/\\n    \\n\"\n43 #text \"\\n\\n\"\n"
        "14 p\n  43 #text \"after \"\n  35 samp\n    43 #text \"\\\"\n  43 #text \"(x\"" },
    // The editor shows superscripts and raw HTML as typed, so that a save
    // writes them back.
    { "SuperscriptIsText", "x^2", "14 p\n  43 #text \"x^2\"" },
    // A reader would decode "&not" of it and lose the rest.
    { "UnknownEntityIsText", "&notanentity; &not; &amp;",
        "14 p\n  43 #text \"&notanentity; \u00ac &\"" },
    { "HtmlDivBlockIsItsSource", "<div>\n<b>a</b>\n</div>",
        "3 pre htmlBlock=\"true\"\n  27 code\n    43 #text \"<div>\\n<b>a</b>\\n</div>\\n\"" },
    { "OrderedAndUnorderedLists", "1. a\n\n- b",
        "12 ol sort=\"true\"\n  43 #text \"\\n\"\n  13 li\n    43 #text \"a\"\n  43 "
        "#text \"\\n\"\n"
        "43 #text \"\\n\\n\"\n12 ul sort=\"false\"\n  43 #text \"\\n\"\n  13 li\n    43 #text "
        "\"b\"\n"
        "  43 #text \"\\n\"" },
};

class MarkdownNodeTreeDump : public testing::TestWithParam<DumpCase>
{
};

TEST_P(MarkdownNodeTreeDump, MatchesExpectedTree)
{
    const QByteArray markdown(GetParam().input);
    // The byte count is passed with the pointer, taken from the QByteArray.
    MNode *root = markdownToNodeTree(markdown.constData(), static_cast<size_t>(markdown.size()));
    EXPECT_EQ(pennaro::test::dumpNodeTree(root).toStdString(), GetParam().dump);
    freeNodeTree(root);
}

// A page hands out, one top-level node at a time, the tree the whole
// conversion makes.
TEST_P(MarkdownNodeTreeDump, PageHandsOutTheSameTree)
{
    const QByteArray markdown(GetParam().input);
    // Each take(i) hands one top-level node over to the stack root; the dump must then match the
    // whole-tree conversion, case for case.
    auto page = markdownToNodePage(markdown.constData(), static_cast<size_t>(markdown.size()));
    MNode root;
    for (size_t i = 0; i < page->size(); ++i)
        root.appendChild(page->take(i));
    EXPECT_EQ(pennaro::test::dumpNodeTree(&root).toStdString(), GetParam().dump);
    // The children are taken back from the stack root and freed one by one; the root itself is
    // never passed to freeNodeTree.
    for (MNode *child : root.takeChildren())
        freeNodeTree(child);
}

INSTANTIATE_TEST_SUITE_P(Markdown, MarkdownNodeTreeDump, testing::ValuesIn(kMarkdownCases),
    [](const testing::TestParamInfo<DumpCase> &info) { return std::string(info.param.name); });

TEST(NodeTree, ParentsPointUpAndFreeingUnregistersEveryNode)
{
    DebugObjectRegistry::track();
    // Only the change from before is checked, so MNodes alive elsewhere don't matter.
    const int before = DebugObjectRegistry::count("MNode");
    MNode *root = xhtmlToNodeTree("<ul><li><p>a</p></li></ul>");
    // Five nodes: the root, ul, li, p and the text.
    EXPECT_EQ(DebugObjectRegistry::count("MNode"), before + 5);
    // Following first children all the way down gives ul, li, p, then the text.
    const MNode *text = root->children()[0]->children()[0]->children()[0]->children()[0];
    EXPECT_EQ(text->type(), MNodeText);
    EXPECT_EQ(text->parentNode()->type(), MNodeParagraph);
    // Four steps up from the text, through p, li and ul, reach the root.
    EXPECT_EQ(text->parentNode()->parentNode()->parentNode()->parentNode(), root);
    freeNodeTree(root);
    EXPECT_EQ(DebugObjectRegistry::count("MNode"), before);
}

// A page made from HTML holds no node until one is asked for; what is
// asked for and not taken goes with the page.
TEST(NodeTree, PageMakesANodeWhenItIsAskedFor)
{
    DebugObjectRegistry::track();
    const int before = DebugObjectRegistry::count("MNode");
    const QByteArray markdown("- a\n- b\n\npara *c*\n");
    auto page = markdownToNodePage(markdown.constData(), static_cast<size_t>(markdown.size()));
    ASSERT_EQ(page->size(), 3u); // the list, the white space between, the paragraph
    // Making the page built no node at all.
    EXPECT_EQ(DebugObjectRegistry::count("MNode"), before);
    EXPECT_EQ(page->node(0).type(), MNodeList);
    // Asking for node 0 makes that one node, without children: one MNode more.
    EXPECT_TRUE(page->node(0).children().empty());
    EXPECT_EQ(DebugObjectRegistry::count("MNode"), before + 1);
    // take hands the list over with its children built in full.
    MNode *list = page->take(0);
    EXPECT_EQ(list->children().size(), 5u); // two items, three line feeds
    // The paragraph is asked for but not taken; page.reset frees it, and with the list freed as
    // well, the count is back to before.
    EXPECT_EQ(page->node(2).type(), MNodeParagraph);
    freeNodeTree(list);
    page.reset();
    EXPECT_EQ(DebugObjectRegistry::count("MNode"), before);
}

// The render pass makes a top-level node's render nodes from the nodes
// below it handed over in document order with their depths: of a page made
// from HTML one MNode at a time, alone, so that a long paragraph's MNodes
// never stand whole; of a tree already made, as they are, freed after.
TEST(NodeTree, PageHandsOverTheNodesBelowATopLevelNodeWithTheirDepths)
{
    DebugObjectRegistry::track();
    const int before = DebugObjectRegistry::count("MNode");
    const QByteArray markdown("- a *b*\n- c\n");
    // Depth counts from 1 for the children of the top-level node. Text nodes add a space and their
    // text with line feeds written as \n, so the text "a " ends in a space and leaves a double
    // space before the bar.
    const char *expected = "1 #text \\n | 1 li | 2 #text a  | 2 em | 3 #text b | 1 #text \\n | 1 li | "
                           "2 #text c | 1 #text \\n";
    // A page made from HTML and a page wrapping a finished tree must hand over the same nodes in
    // the same order.
    for (const bool made : { false, true }) {
        SCOPED_TRACE(made ? "tree already made" : "made from HTML");
        // The page takes over the tree made here; the count after reset shows that the page frees
        // it.
        auto page = made ? std::make_unique<MNodePage>(
                               markdownToNodeTree(markdown.constData(), markdown.size()))
                         : markdownToNodePage(markdown.constData(), markdown.size());
        ASSERT_EQ(page->size(), 1u);
        QStringList seen;
        int mostAlive = 0;
        page->forEachBelow(0, [&](const MNode &node, int depth) {
            const QByteArray text = node.type() == MNodeText ? " " + node.text() : QByteArray();
            seen << QStringLiteral("%1 %2%3").arg(depth).arg(QString::fromUtf8(node.tag()),
                QString::fromUtf8(text).replace('\n', "\\n"));
            // mostAlive records the most MNodes alive at once during the walk, counted above the
            // baseline.
            mostAlive = std::max(mostAlive, DebugObjectRegistry::count("MNode") - before);
        });
        EXPECT_EQ(seen.join(" | ").toStdString(), expected);
        if (!made) {
            // Only the page made from HTML is held to one node at a time; a finished tree already
            // exists whole.
            EXPECT_EQ(mostAlive, 1);
        }
        page.reset();
        // Either way, dropping the page leaves no MNode behind.
        EXPECT_EQ(DebugObjectRegistry::count("MNode"), before);
    }
}

} // namespace
