// HtmlParser and HtmlNode on small pages, hostile input and the tree's
// lifetime.
#include "htmltree.h"
#include "logcapture.h"
#include "plainstate.h"

#include <gtest/gtest.h>

namespace silk::test {
namespace {

// Each chunk runs after `local root = HtmlParser:Parse('<p>a<b>b</b></p>')`
// with `html`, `body` and `p` bound to those elements.
TEST(HtmlNode, ReadsAParagraphWithABoldChild)
{
    // Each row pairs a Lua expression with the text eval returns. Numbers come back in float form,
    // so a count of 1 reads "1.0". p's end of 12 is the length of "<p>a<b>b</b>": 3+1+3+1+4. Its
    // slice stops before "</p>", while the root's 16 covers the whole source.
    const struct
    {
        const char *expression;
        const char *expected;
    } cases[] = {
        { "root:GetChildrenCount()", "1.0" },
        { "html:GetTag()", "html" },
        { "html:GetCleanText()", " a b" },
        { "p:GetCleanText()", "a b" },
        { "root:GetCleanText()", "" },
        { "p:GetHtml()", "<p>a<b>b</b>" },
        { "p:GetStart() .. ' ' .. p:GetEnd()", "0.0 12.0" },
        { "root:GetStart() .. ' ' .. root:GetEnd()", "0.0 16.0" },
        { "root:GetHtml()", "<p>a<b>b</b></p>" },
        { "p:GetRootHtml()", "<p>a<b>b</b></p>" },
        { "root:GetChild(-1)", "nil" },
        { "root:GetChild(root:GetChildrenCount())", "nil" },
        { "root:GetChild(0.9):GetTag()", "html" },
        { "root:GetChild(math.huge)", "nil" },
        { "root:GetChild(0/0)", "nil" },
        { "root:GetTag()", "nil" },
        { "root:GetNodeType() .. ' ' .. p:GetNodeType()", "0.0 1.0" },
        { "p:GetAttr('href')", "nil" },
        { "p:GetId()", "nil" },
        { "p:GetClass()", "nil" },
        { "root:GetId()", "nil" },
        { "body:GetChild(0):GetChild(0):GetTag()", "b" },
    };
    // One state serves every row. Each chunk parses the page again and rebinds its own locals, so
    // no row depends on an earlier one.
    PlainScriptState state;
    for (const auto &row : cases) {
        // Path: root child 0 is html, html child 1 is body, and body child 0 is p. The rows show
        // that GetChild truncates 0.9 to 0, and gives nil for negative, past-the-end, infinite and
        // NaN indexes.
        const QByteArray chunk = QByteArray("local root = HtmlParser:Parse('<p>a<b>b</b></p>');"
                                            "local html = root:GetChild(0);"
                                            "local body = html:GetChild(1);"
                                            "local p = body:GetChild(0);"
                                            "return ")
            + row.expression;
        // The expression is streamed with a failure so the failing row is named.
        EXPECT_EQ(state.eval(chunk.constData()), row.expected) << row.expression;
    }
}

TEST(HtmlNode, ReadsAttributesIdAndClass)
{
    PlainScriptState state;
    // The rows show four things: the upper-case ID is still found by GetId, GetClass gives the
    // whole attribute "c d", the entity &amp; is decoded to &, and a valueless attribute reads as
    // the empty string, printed as "[]".
    EXPECT_EQ(state.eval("local a = HtmlParser:Parse([[<a ID=x class='c d' href=\"u?a=1&amp;b\" "
                         "data-e>t</a>]]):GetChild(0):GetChild(1):GetChild(0);"
                         "return table.concat({ a:GetTag(), a:GetId(), a:GetClass(), "
                         "a:GetAttr('href'), '[' .. a:GetAttr('data-e') .. ']' }, ' ')"),
        "a x c d u?a=1&b []");
}

TEST(HtmlNode, DestroyOnAChildWarnsAndKeepsTheTree)
{
    pennaro::test::LogCapture log;
    PlainScriptState state;
    // Destroy on the html node is refused. The root and its text stay readable afterwards, and
    // exactly one warning is logged.
    EXPECT_EQ(state.eval("local root = HtmlParser:Parse('<p>x</p>');"
                         "root:GetChild(0):Destroy();"
                         "return root:GetChild(0):GetCleanText()"),
        " x");
    EXPECT_EQ(log.count("[HtmlNode]only the root node can destroy the html tree"), 1);
}

TEST(HtmlNode, TreesAreFreedWhenTheirLastNodeIsCollected)
{
    // Under AddressSanitizer this also shows that nothing leaks or is freed
    // twice when a tree is destroyed and its nodes collected afterwards.
    PlainScriptState state;
    // Counted before the run, so trees still alive from other tests do not affect the comparison.
    const int before = script::HtmlTree::LiveCountForTesting();
    // Of the 200 trees, half are destroyed explicitly and half are left to the collector. The
    // global kept holds only a child node, yet that alone must keep its tree alive. The collector
    // runs twice so that objects released during the first cycle's finalizers are also collected.
    EXPECT_EQ(state.run("kept = HtmlParser:Parse('<p>'):GetChild(0);"
                        "for i = 1, 200 do local r = HtmlParser:Parse(string.rep('<p>x', 50));"
                        "local c = r:GetChild(0); if i % 2 == 0 then r:Destroy() end end;"
                        "collectgarbage(); collectgarbage()"),
        "");
    // Only kept's tree is still alive: before + 1.
    EXPECT_EQ(script::HtmlTree::LiveCountForTesting(), before + 1);
    EXPECT_EQ(state.eval("return kept:GetTag()"), "html");
    EXPECT_EQ(state.run("kept = nil; collectgarbage(); collectgarbage()"), "");
    // Dropping the last node of a tree frees the tree.
    EXPECT_EQ(script::HtmlTree::LiveCountForTesting(), before);
}

// Invalid UTF-8 is replaced before parsing, so every slice lies in the text
// that was parsed.
TEST(HtmlNode, InvalidUtf8GivesSlicesOfTheReplacedText)
{
    PlainScriptState state;
    // The \\x escapes reach Lua as raw bytes. In the expected result, \xEF\xBF\xBD is U+FFFD in
    // UTF-8: one for each of \xff and \xfe, and one for \xc3. The truncated \xe2\x82 at the end
    // lies outside p's slice.
    EXPECT_EQ(state.eval("local r = HtmlParser:Parse('<p>\\xff\\xfe<b>\\xc3</b>x</p>\\xe2\\x82');"
                         "local p = r:GetChild(0):GetChild(1):GetChild(0);"
                         "local src = r:GetRootHtml();"
                         "assert(utf8.len(src), 'source is not UTF-8');"
                         "assert(p:GetEnd() <= #src and p:GetStart() <= p:GetEnd());"
                         "return p:GetHtml()"),
        QString::fromUtf8("<p>\xEF\xBF\xBD\xEF\xBF\xBD<b>\xEF\xBF\xBD</b>x"));
}

TEST(HtmlNode, DeepNestingParsesWithSlicesInBounds)
{
    PlainScriptState state;
    // Depth counts the nested divs below body's first one: 20000. The innermost div has no end tag
    // in the source, so its slice is just "<div>x". html's clean text is two bytes, a separator
    // and "x", as " a b" was for the first page.
    EXPECT_EQ(state.eval("local r = HtmlParser:Parse(string.rep('<div>', 20000) .. 'x');"
                         "local n, depth = r:GetChild(0):GetChild(1), 0;"
                         "while n:GetChildrenCount() > 0 do n = n:GetChild(0); depth = depth + 1 end;"
                         "assert(n:GetEnd() <= #r:GetRootHtml());"
                         "return depth .. ' ' .. n:GetHtml() .. ' ' .. n:GetCleanText() .. ' '"
                         " .. #r:GetChild(0):GetCleanText()"),
        "20000 <div>x x 2");
}

TEST(HtmlTree, CleanTextOfDeepTreesNeedsNoStack)
{
    // Far deeper than a recursive walk survives on a thread's stack; spans,
    // unlike blocks, cost gumbo no scope search per start tag.
    std::string html;
    // 200000 spans; the text below them must still come out without recursion.
    for (int i = 0; i < 200000; ++i)
        html += "<span>";
    html += "y";
    // Parse takes a pointer and a byte count, so the source needs no terminating NUL.
    const std::shared_ptr<script::HtmlTree> tree = script::HtmlTree::Parse(html.data(), html.size());
    // kRoot child 0 is html, and its child 1 is body.
    int node = tree->child(tree->child(script::HtmlTree::kRoot, 0), 1);
    EXPECT_EQ(tree->cleanText(node), "y");
    // The shared_ptr still holds the object after destroy, so the flag can be read.
    tree->destroy();
    EXPECT_TRUE(tree->isDestroyed());
}

} // namespace
} // namespace silk::test
