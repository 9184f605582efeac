// Golden tables of the page dialect: markdown in, intermediate XHTML out.
// Each row is one ctest case; the names say what the row guards.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "parser/mdhtmlrenderer.h"
#include "parser/mdparser.h"
#include "parser/pagexhtml.h"
#include "xhtmltext.h"

namespace {

struct MarkdownCase
{
    const char *name;
    const char *markdown;
    const char *xhtml;
};

std::string RenderXhtml(const std::string &markdown)
{
    return renderPageXhtml(markdown.data(), markdown.size());
}

const MarkdownCase kBlocksCases[] = {
    { "AtxNeedsSpace", "#Title\n", "<p>#Title</p>\n" },
    { "AtxClosingHashes", "# Title #\n", "<h1>Title</h1>\n" },
    { "AtxSevenHashesIsText", "####### word\n", "<p>####### word</p>\n" },
    { "AtxLevelThree", "### Three\n", "<h3>Three</h3>\n" },
    { "AtxEmptyContentIsAnEmptyHeading", "# #\n", "<h1></h1>\n" },
    { "AtxHashAloneIsAnEmptyHeading", "#\n\ntext\n", "<h1></h1>\n\n<p>text</p>\n" },
    { "AtxHashAfterTextIsText", "# C#\n", "<h1>C#</h1>\n" },
    { "AtxEscapedTrailingHashKept", "# C\\#\n", "<h1>C<samp>#</samp></h1>\n" },
    { "AtxEscapedHashThenClosing", "# C\\# #\n", "<h1>C<samp>#</samp></h1>\n" },
    { "AtxEscapedBackslashBeforeHash", "# C\\\\#\n", "<h1>C<samp>\\</samp>#</h1>\n" },
    { "HashesAloneAreAnEmptyHeading", "###\n", "<h3></h3>\n" },
    { "SetextLevelOne", "Title\n===\n", "<h1>Title</h1>\n" },
    { "SetextLevelTwo", "Title\n---\n", "<h2>Title</h2>\n" },
    { "SetextTakesEveryLine", "a\nb\n---\n", "<h2>a\nb</h2>\n" },
    { "ListItemThenDashes", "- item\n---\n", "<ul>\n<li>item</li>\n</ul>\n\n<hr/>\n" },
    { "ListItemThenIndentedDashes", "- item\n  ---\n", "<ul>\n<li><h2>item</h2></li>\n</ul>\n" },
    { "UnderlineAloneIsText", "===\n", "<p>===</p>\n" },
    { "HorizontalRules", "* * *\n\n---\n\n___\n", "<hr/>\n\n<hr/>\n\n<hr/>\n" },
    { "FenceWithLanguage", "```js\nlet a;\n```\n",
        "<pre><code class=\"language-js\">let a;\n</code></pre>\n" },
    { "FenceLanguageEscaped", "```a\"b\nx\n```\n",
        "<pre><code class=\"language-a&quot;b\">x\n</code></pre>\n" },
    // The whole info string is kept; the class names its first word.
    { "FenceInfoString", "``` tsx filename=\"a.tsx\" lines=[3]  \nx\n```\n",
        "<pre><code class=\"language-tsx\" data-info=\"tsx filename=&quot;a.tsx&quot; "
        "lines=[3]\">x\n</code></pre>\n" },
    // Front matter opens the page: "---", a line that is not blank, and a
    // closing "---" or "...". Anything else is a rule and what follows it.
    { "FrontMatter", "---\ntitle: A\n\norder: 2\n---\n# B\n",
        "<pre class=\"front-matter\"><code>title: A\n\norder: 2\n</code></pre>\n\n<h1>B</h1>\n" },
    { "FrontMatterClosedByDots", "---\na: 1\n...\nx\n",
        "<pre class=\"front-matter\"><code>a: 1\n</code></pre>\n\n<p>x</p>\n" },
    { "RuleThenBlankLineIsNoFrontMatter", "---\n\na\n\n---\n", "<hr/>\n\n<p>a</p>\n\n<hr/>\n" },
    { "UnclosedFrontMatterIsARule", "---\na\n", "<hr/>\n\n<p>a</p>\n" },
    { "FrontMatterOnlyOpensThePage", "x\n\n---\na\n---\n", "<p>x</p>\n\n<hr/>\n\n<h2>a</h2>\n" },
    { "FenceClosedByALongerRun", "```\na\n````\nb\n```\n",
        "<pre><code>a\n</code></pre>\n\n<p>b</p>\n\n<pre><code></code></pre>\n" },
    // A fence closed by a longer run is closed for tabs too: the tab before
    // the next fence's info string is a blank, not code.
    { "TabbedInfoAfterAFenceClosedByALongerRun", "```\n````\n```\tf (\nx\n```\n",
        "<pre><code></code></pre>\n\n<pre><code class=\"language-f\" data-info=\"f (\">x\n"
        "</code></pre>\n" },
    { "FenceNotClosedByAShorterRun", "````\na\n```\n````\n", "<pre><code>a\n```\n</code></pre>\n" },
    { "FenceIndentationLeavesTheCode", "  ```\n  a\n    b\n c\n  ```\n",
        "<pre><code>a\n  b\nc\n</code></pre>\n" },
    { "FenceClosedOnlyBySameChar", "~~~\na\n```\n~~~\n", "<pre><code>a\n```\n</code></pre>\n" },
    { "FenceWithoutCloseRunsToEnd", "```\na\nb\n", "<pre><code>a\nb\n</code></pre>\n" },
    { "InlineTripleBackticksIsNoFence", "``` a ```\n", "<p><code>a</code></p>\n" },
    // A backtick fence's info string holds no backtick; a tilde fence's may.
    { "BacktickInInfoIsNoFence", "```a``\nb\n", "<p>```a``\nb</p>\n" },
    // A tab inside the info string ends the language like a blank, also
    // where the line was prepared as code (an unclosed fence above it).
    { "TabInFenceInfoAfterAnUnclosedFence", "- ```\n- ```e\tf\n  ```\n",
        "<ul>\n<li><pre><code></code></pre></li>\n<li><pre><code class=\"language-e\" "
        "data-info=\"e  f\"></code></pre></li>\n</ul>\n" },
    { "TildeFenceInfoMayHoldBackticksAndTildes", "~~~ aa ``` ~~~\nfoo\n~~~\n",
        "<pre><code class=\"language-aa\" data-info=\"aa ``` ~~~\">foo\n</code></pre>\n" },
    { "CodeAtLineStartDoesNotEndAParagraph", "a\n```b``` c\n", "<p>a\n<code>b</code> c</p>\n" },
    { "ParagraphThenCode", "para\n\n```\ncode\n```\n",
        "<p>para</p>\n\n<pre><code>code\n</code></pre>\n" },
    { "IndentedCode", "    a\n\n    b\nc\n", "<pre><code>a\n\nb\n</code></pre>\n\n<p>c</p>\n" },
    // A blank line keeps its blanks beyond the code's four; blank lines
    // that end the block are none of its code.
    { "IndentedCodeBlankLineKeepsItsBlanks", "    a\n      \n      b\n       \nc\n",
        "<pre><code>a\n  \n  b\n</code></pre>\n\n<p>c</p>\n" },
    { "TableAligned", "|a|b|\n|:--|--:|\n|1|2|\n",
        "<table>\n<thead>\n<tr>\n<th style=\"text-align: left\">a</th>\n<th style=\"text-align: "
        "right\">b</th>\n</tr>\n</thead>\n\n<tbody>\n<tr>\n<td style=\"text-align: "
        "left\">1</td>\n<td style=\"text-align: right\">2</td>\n</tr>\n</tbody>\n</table>\n" },
    { "TableCentredAndMissingCells", "a | b | c\n:-: | --- | ---\n1 |\n",
        "<table>\n<thead>\n<tr>\n<th style=\"text-align: "
        "center\">a</th>\n<th>b</th>\n<th>c</th>\n</tr>\n</thead>\n\n<tbody>\n<tr>\n<td "
        "style=\"text-align: center\">1</td>\n<td></td>\n<td></td>\n</tr>\n</tbody>\n</table>\n" },
    // A delimiter row needs one dash per column, and as many columns as
    // the header has cells.
    { "TableDelimiterOfSingleDashes", "|a|b|\n|:-|-:|\n",
        "<table>\n<thead>\n<tr>\n<th style=\"text-align: left\">a</th>\n<th style=\"text-align: "
        "right\">b</th>\n</tr>\n</thead>\n\n<tbody>\n</tbody>\n</table>\n" },
    { "TableDelimiterWithoutDashes", "|a|b|\n|:|-|\n", "<p>|a|b|\n|:|-|</p>\n" },
    // A header's columns are its cells as they are read: a "|" in a code
    // span or a link of the header splits none.
    { "TableHeaderCodeSpanAndLinkHoldTheirPipes", "| `a|b` | [c|d](u) |\n|---|---|\n",
        "<table>\n<thead>\n<tr>\n<th><code>a|b</code></th>\n<th><a href=\"u\">c|d</a></th>\n"
        "</tr>\n</thead>\n\n<tbody>\n</tbody>\n</table>\n" },
    { "PipesInCodeMakeNoHeaderColumns", "`||`\n-|-|-\n", "<p><code>||</code>\n-|-|-</p>\n" },
    { "TableCellPipeInCodeSpan", "|a|b|\n|---|---|\n|`x|y`|z|\n",
        "<table>\n<thead>\n<tr>\n<th>a</th>\n<th>b</th>\n</tr>\n</"
        "thead>\n\n<tbody>\n<tr>\n<td><code>x|y</code></td>\n<td>z</td>\n</tr>\n</tbody>\n</"
        "table>\n" },
    // Rows run to a blank line or a line that opens another block.
    { "TableRowsRunToABlankLine", "|a|\n|---|\n|1|\nafter\n\nx\n",
        "<table>\n<thead>\n<tr>\n<th>a</th>\n</tr>\n</thead>\n\n<tbody>\n<tr>\n<td>1</td>\n</"
        "tr>\n<tr>\n<td>after</td>\n</tr>\n</tbody>\n</table>\n\n<p>x</p>\n" },
    { "TableEndsAtAHeading", "|a|\n|---|\n# h\n",
        "<table>\n<thead>\n<tr>\n<th>a</th>\n</tr>\n</thead>\n\n<tbody>\n</tbody>\n</"
        "table>\n\n<h1>h</h1>\n" },
    { "TableInterruptsAParagraph", "p\n|a|\n|---|\n",
        "<p>p</p>\n\n<table>\n<thead>\n<tr>\n<th>a</th>\n</tr>\n</thead>\n\n<tbody>\n</tbody>\n</"
        "table>\n" },
    { "IndentedTable", "  |a|\n  |---|\n  |1|\n",
        "<table>\n<thead>\n<tr>\n<th>a</th>\n</tr>\n</thead>\n\n<tbody>\n<tr>\n<td>1</td>\n</"
        "tr>\n</tbody>\n</table>\n" },
    { "SinglePipeIsNoTable", "|\n---\n", "<h2>|</h2>\n" },
    { "TableDelimiterWithExtraColumns", "|a|b|\n|---|---|---|\n|1|2|\n",
        "<p>|a|b|\n|---|---|---|\n|1|2|</p>\n" },
    { "QuoteWithLazyLine", "> a\nb\n\nc\n",
        "<blockquote>\n<p>a\nb</p>\n</blockquote>\n\n<p>c</p>\n" },
    // A line without markers carries on the quote's paragraph only.
    { "RuleAfterQuoteEndsIt", "> a\n---\n", "<blockquote>\n<p>a</p>\n</blockquote>\n\n<hr/>\n" },
    { "ItemAfterQuoteEndsIt", "> a\n- b\n",
        "<blockquote>\n<p>a</p>\n</blockquote>\n\n<ul>\n<li>b</li>\n</ul>\n" },
    { "NumberedLineAfterQuoteIsLazy", "> a\n2. b\n",
        "<blockquote>\n<p>a\n2. b</p>\n</blockquote>\n" },
    { "LineAfterQuotedEmptyLineEndsQuote", "> a\n>\nb\n",
        "<blockquote>\n<p>a</p>\n</blockquote>\n\n<p>b</p>\n" },
    { "LineInQuotedFenceEndsQuote", "> ```\nb\n```\n",
        "<blockquote>\n<pre><code></code></pre>\n</blockquote>\n\n<p>b</p>\n\n<pre><code></code></"
        "pre>\n" },
    // A line like a fence with an info string closes none: the quote's code
    // goes on, and a line without markers ends it.
    { "LineAfterQuotedCodeHoldingAFenceLikeLineEndsQuote", "> ~~~\n> ~~~a\n> x\nb\n",
        "<blockquote>\n<pre><code>~~~a\nx\n</code></pre>\n</blockquote>\n\n<p>b</p>\n" },
    { "LineAfterQuotedHeadingEndsQuote", "> # h\nb\n",
        "<blockquote>\n<h1>h</h1>\n</blockquote>\n\n<p>b</p>\n" },
    // Indented code takes none either, nor does a quote's last line of it
    // (a tab past the marker reaches four columns too).
    { "LineAfterQuotedIndentedCodeEndsQuote", "> a\n>\n>     c\nb\n",
        "<blockquote>\n<p>a</p>\n\n<pre><code>c\n</code></pre>\n</blockquote>\n\n<p>b</p>\n" },
    // An HTML block takes none either, in a quote opened on an item's line
    // too, where a number under it opens a list in the item.
    { "LineAfterQuotedHtmlBlockEndsQuote", "> <div>\nb\n",
        "<blockquote>\n<div>\n</blockquote>\n\n<p>b</p>\n" },
    { "NumberAfterAQuotedTagInAnItemEndsQuote", "- ><d>\n  0.\n",
        "<ul>\n<li><blockquote>\n<d>\n</blockquote>\n\n<ol start=\"0\">\n<li></li>\n</ol></li>\n</ul>\n" },
    // Nor does a quote's table: the line is no row of it.
    { "LineAfterAQuotedTableEndsQuote", "> | a | b |\n> | - | - |\n> | c | d |\nx\n",
        "<blockquote>\n<table>\n<thead>\n<tr>\n<th>a</th>\n<th>b</th>\n</tr>\n</thead>\n\n<tbody>\n<tr>\n"
        "<td>c</td>\n<td>d</td>\n</tr>\n</tbody>\n</table>\n</blockquote>\n\n<p>x</p>\n" },
    { "NumberAfterQuotedCodeOfTabsEndsQuote", ">\t\tc\n7.\n",
        "<blockquote>\n<pre><code>  c\n</code></pre>\n</blockquote>\n\n<ol start=\"7\">\n<li></li>\n</ol>\n" },
    // Code and headings take no lazy line in an item either, nor in a quote
    // where they stand in an item; an empty item's marker line does.
    { "LineAfterAQuotedItemsFenceEndsQuote", "> - ```\nb\n",
        "<blockquote>\n<ul>\n<li><pre><code></code></pre></li>\n</ul>\n</blockquote>\n\n<p>b</p>\n" },
    { "LineAfterAQuotedItemsHeadingEndsQuote", "> - # h\nb\n",
        "<blockquote>\n<ul>\n<li><h1>h</h1></li>\n</ul>\n</blockquote>\n\n<p>b</p>\n" },
    { "LineAfterAnItemsHeadingEndsList", "- # h\nb\n",
        "<ul>\n<li><h1>h</h1></li>\n</ul>\n\n<p>b</p>\n" },
    { "LineAfterAnItemsClosedFenceEndsList", "10. ```\n    c\n    ```\nb\n",
        "<ol start=\"10\">\n<li><pre><code>c\n</code></pre></li>\n</ol>\n\n<p>b</p>\n" },
    // Only a closing fence ends an item's code; a fence-like line in it is code.
    { "LineAfterAnItemsCodeHoldingAFenceLikeLineEndsList", "- ```\n  ```h\n  a\nb\n",
        "<ul>\n<li><pre><code>```h\na\n</code></pre></li>\n</ul>\n\n<p>b</p>\n" },
    { "LineAfterAnItemsCodeHoldingAShorterRunEndsList", "- ````\n  ```\n  a\nb\n",
        "<ul>\n<li><pre><code>```\na\n</code></pre></li>\n</ul>\n\n<p>b</p>\n" },
    { "LineAfterAnItemsIndentedCodeEndsList", "1.      c\nb\n",
        "<ol>\n<li><pre><code> c\n</code></pre></li>\n</ol>\n\n<p>b</p>\n" },
    { "LineAfterAnEmptyItemsIndentedCodeEndsList", "1.\n        c\nb\n",
        "<ol>\n<li><pre><code> c\n</code></pre></li>\n</ol>\n\n<p>b</p>\n" },
    { "LineAfterAnItemsCodeAfterABlankLineEndsList", "- a\n\n      c\nb\n",
        "<ul>\n<li><p>a</p>\n\n<pre><code>c\n</code></pre></li>\n</ul>\n\n<p>b</p>\n" },
    { "LineAfterANestedItemsQuotedHeadingEndsList", "- a\n  - > # h\nb\n",
        "<ul>\n<li>a\n<ul>\n<li><blockquote>\n<h1>h</h1>\n</blockquote></li>\n</ul></li>\n</ul>\n\n<p>b</p>\n" },
    { "LineAfterAnEmptyItemStaysInIt", "-\nb\n", "<ul>\n<li>b</li>\n</ul>\n" },
    // An empty quote holds no paragraph for a line to go on with, nested in
    // a quote or an item too.
    { "LineAfterAnEmptyNestedQuoteEndsBoth", ">>\nx\n",
        "<blockquote>\n<blockquote>\n</blockquote>\n</blockquote>\n\n<p>x</p>\n" },
    { "ItemAfterAnEmptyNestedQuoteEndsBoth", ">>\n2. x\n",
        "<blockquote>\n<blockquote>\n</blockquote>\n</blockquote>\n\n<ol start=\"2\">\n<li>x</li>\n</ol>\n" },
    { "LineAfterAnItemsEmptyQuoteEndsList", "- >\nx\n",
        "<ul>\n<li><blockquote>\n</blockquote></li>\n</ul>\n\n<p>x</p>\n" },
    { "LineAfterAnEmptyQuoteInAQuotesItemEndsTheItem", "> - >\n> x\n",
        "<blockquote>\n<ul>\n<li><blockquote>\n</blockquote></li>\n</ul>\n\n<p>x</p>\n</blockquote>\n" },
    { "LazyLineOfNestedQuote", "> > a\nb\n",
        "<blockquote>\n<blockquote>\n<p>a\nb</p>\n</blockquote>\n</blockquote>\n" },
    { "QuoteEndsAtAnEmptyLine", "> a\n\n> b\n",
        "<blockquote>\n<p>a</p>\n</blockquote>\n\n<blockquote>\n<p>b</p>\n</blockquote>\n" },
    { "QuoteSpansAQuotedEmptyLine", "> a\n>\n> b\n",
        "<blockquote>\n<p>a</p>\n\n<p>b</p>\n</blockquote>\n" },
    { "NestedQuote", "> > a\n",
        "<blockquote>\n<blockquote>\n<p>a</p>\n</blockquote>\n</blockquote>\n" },
    { "UnorderedList", "- a\n- b\n", "<ul>\n<li>a</li>\n<li>b</li>\n</ul>\n" },
    { "BulletChangeStartsANewList", "- a\n* b\n",
        "<ul>\n<li>a</li>\n</ul>\n\n<ul>\n<li>b</li>\n</ul>\n" },
    { "OrderedListStart", "3. a\n7. b\n", "<ol start=\"3\">\n<li>a</li>\n<li>b</li>\n</ol>\n" },
    { "EmptyItem", "1. a\n2.\n3. c\n", "<ol>\n<li>a</li>\n<li></li>\n<li>c</li>\n</ol>\n" },
    // An item's lines stand at its content column; nested lists need no
    // more than that, and the item's blocks keep their indentation beyond it.
    { "NestedByContentColumn", "- a\n  - b\n    - c\n- d\n",
        "<ul>\n<li>a\n<ul>\n<li>b\n<ul>\n<li>c</li>\n</ul></li>\n</ul></li>\n<li>d</li>\n</ul>\n" },
    { "ItemCodeByContentColumn", "1. a\n\n   ```\n     x\n   ```\n",
        "<ol>\n<li><p>a</p>\n\n<pre><code>  x\n</code></pre></li>\n</ol>\n" },
    { "WrappedItemIsOneItem", "* an item\n  wrapped\n* b\n",
        "<ul>\n<li>an item\nwrapped</li>\n<li>b</li>\n</ul>\n" },
    { "ListInterruptsAParagraph", "p\n- a\n", "<p>p</p>\n\n<ul>\n<li>a</li>\n</ul>\n" },
    { "OnlyTheFirstNumberInterruptsAParagraph", "p\n2. a\n", "<p>p\n2. a</p>\n" },
    { "ParenIsNoOrderedMarker", "1) a\n", "<p>1) a</p>\n" },
    { "OrderedList", "1. a\n2. b\n", "<ol>\n<li>a</li>\n<li>b</li>\n</ol>\n" },
    { "ListItemsWithBlocks", "- a\n\n- b\n",
        "<ul>\n<li><p>a</p></li>\n<li><p>b</p></li>\n</ul>\n" },
    { "ListKindChangeEndsList", "- a\n\n1. b\n",
        "<ul>\n<li>a</li>\n</ul>\n\n<ol>\n<li>b</li>\n</ol>\n" },
    { "Sublist", "1. a\n   - b\n   - c\n2. d\n",
        "<ol>\n<li>a\n<ul>\n<li>b</li>\n<li>c</li>\n</ul></li>\n<li>d</li>\n</ol>\n" },
    { "ListContinuationParagraph", "- a\n  b\n\n  c\n- d\n",
        "<ul>\n<li><p>a\nb</p>\n\n<p>c</p></li>\n<li><p>d</p></li>\n</ul>\n" },
    { "ListEndsAtUnindentedText", "- a\n\ntext\n", "<ul>\n<li>a</li>\n</ul>\n\n<p>text</p>\n" },
    { "ListItemHoldsAFence", "- a\n  ```\n  - not an item\n  ```\n",
        "<ul>\n<li>a\n<pre><code>- not an item\n</code></pre></li>\n</ul>\n" },
    // Nor does an item's HTML block: a line less indented than the item's
    // text after it is no lazy line, and a number alone under that opens no
    // item.
    { "LineAfterAnItemsHtmlBlockEndsList", "-  a\n    <td/>\n  b\n  1.\n",
        "<ul>\n<li>a\n <td/></li>\n</ul>\n\n<p>b\n  1.</p>\n" },
    { "LineAfterAnItemsHtmlBlockOnItsMarkerLineEndsList", "- <td/>\nx\n",
        "<ul>\n<li><td/></li>\n</ul>\n\n<p>x</p>\n" },
    { "LineAfterAnItemsClosedCommentEndsList", "- <!--\n  -->\nx\n",
        "<ul>\n<li><!--\n--></li>\n</ul>\n\n<p>x</p>\n" },
    { "HtmlBlockThenParagraph", "<div>\ntext\n</div>\n\nafter",
        "<div>\ntext\n</div>\n\n<p>after</p>\n" },
    // HTML blocks as an HTML-aware markdown reader takes them: a block tag
    // or any whole tag alone on its line runs to a blank line; comments,
    // raw-text elements and the like to the line that ends them.
    { "HtmlBlockRunsToABlankLine", "<div>\na\n</div>\nb\n\nc\n",
        "<div>\na\n</div>\nb\n\n<p>c</p>\n" },
    { "HtmlBlockNeedsNoClosingTag", "<div>\na\n", "<div>\na\n" },
    { "AnyTagAloneOnItsLineOpensABlock", "<ins>\na\n</ins>\nb\n", "<ins>\na\n</ins>\nb\n" },
    { "TagWithTextAfterItIsInline", "<span>x</span> y\n", "<p><span>x</span> y</p>\n" },
    { "OpenBreakBeforeTextIsInline", "<br>text\nmore", "<p><br>text\nmore</p>\n" },
    { "OpenBreakAloneIsABlock", "<br>", "<br>\n" },
    { "SelfClosedBreakIsABlockOfItsOwn", "<br/>text\n", "<br/>\n\n<p>text</p>\n" },
    { "HtmlComment", "<!-- c -->\nx\n", "<!-- c -->\n\n<p>x</p>\n" },
    { "HtmlCommentShortest", "<!--->\nx\n", "<!--->\n\n<p>x</p>\n" },
    { "HtmlCommentOverBlankLines", "<!-- a\n\nb -->\nx\n", "<!-- a\n\nb -->\n\n<p>x</p>\n" },
    { "RawTextElementOverBlankLines", "<pre>\na\n\n  b\n</PRE> after\nx\n",
        "<pre>\na\n\n  b\n</PRE> after\n\n<p>x</p>\n" },
    { "HtmlHr", "<hr>\nx\n", "<hr>\nx\n" },
    { "IndentedHtmlBlock", "   <div>\n", "   <div>\n" },
    { "BlockTagInterruptsAParagraph", "a\n<div>\nb\n", "<p>a</p>\n\n<div>\nb\n" },
    { "OtherTagDoesNotInterruptAParagraph", "a\n<span>\nb\n", "<p>a\n<span>\nb</p>\n" },
    { "HtmlTagCaseIgnored", "<DIV>\na\n</div>\n", "<DIV>\na\n</div>\n" },
    { "ReferenceDefinitionIgnoresCase", "[id]: /url\n\n[x][ID]\n",
        "<p><a href=\"/url\">x</a></p>\n" },
    // Of two definitions of an id the last is the reference's; the first,
    // unused, stays as text.
    { "ReferenceDefinedTwiceIsTheLast", "[a]: /1\n[A]: /2\n\n[a]\n",
        "<p><samp>[</samp>a]: /1</p>\n\n<p><a href=\"/2\">a</a></p>\n" },
    // A shortcut's link text longer than 64 bytes is ruled out by its hash
    // before its id is built: the hash ignores case too.
    { "LongShortcutReferenceIgnoresCase",
        "x [VeryVeryVeryVeryVeryVeryVeryVeryVeryVeryVeryVeryVeryVeryVeryVeryVeryVery Long\nId]\n\n[VERYVERYVERYVERYVERYVERYVERYVERYVERYVERYVERYVERYVERYVERYVERYVERYVERYVERY LONG ID]: /u\n",
        "<p>x <a href=\"/u\">VeryVeryVeryVeryVeryVeryVeryVeryVeryVeryVeryVeryVeryVeryVeryVeryVeryVery Long\nId</a></p>\n" },
    // Of two definitions of a footnote the first is the footnote's.
    { "FootnoteDefinedTwiceIsTheFirst", "a[^n]\n\n[^N]: first\n[^n]: second\n",
        "<p>a<sup id=\"fnref1\"><a href=\"#fn1\" rel=\"footnote\">1</a></sup></p>\n\n"
        "<p><samp>[</samp><samp>^</samp>n]: second</p>\n\n<div class=\"footnotes\">\n<hr/>\n"
        "<ol>\n\n<li id=\"fn1\">\n<p>first&nbsp;<a href=\"#fnref1\" rev=\"footnote\">&#8617;</a>"
        "</p>\n</li>\n\n</ol>\n</div>\n" },
    // A definition at the start of a line after a blank one ends a list,
    // though it leaves no block; one indented into an item, or one right
    // after the item's line, does not.
    { "DefinitionBetweenListsEndsTheFirst", "- a\n\n[x]: /u\n\n- c\n\n[x]\n",
        "<ul>\n<li>a</li>\n</ul>\n\n<ul>\n<li>c</li>\n</ul>\n\n<p><a href=\"/u\">x</a></p>\n" },
    { "DefinitionBeforeIndentedTextEndsTheList", "- a\n\n[x]: /u\n\n  b\n\n[x]\n",
        "<ul>\n<li>a</li>\n</ul>\n\n<p>b</p>\n\n<p><a href=\"/u\">x</a></p>\n" },
    { "DefinitionInItemKeepsTheList", "- a\n\n  [x]: /u\n- c\n\n[x]\n",
        "<ul>\n<li><p>a</p></li>\n<li><p>c</p></li>\n</ul>\n\n<p><a href=\"/u\">x</a></p>\n" },
    { "DefinitionRightAfterItemKeepsTheList", "- a\n[x]: /u\n\n- c\n\n[x]\n",
        "<ul>\n<li><p>a</p></li>\n<li><p>c</p></li>\n</ul>\n\n<p><a href=\"/u\">x</a></p>\n" },
    // A definition's lines open a paragraph that the line after them carries
    // on unless it may interrupt one: an item numbered other than 1, or one
    // with nothing after its marker, is text there (in an item too), marked
    // to be saved escaped as such.
    { "NumberUnderADefinitionIsText", "[a]: /u\n3.\n[a]\n",
        "<p>3<samp>.</samp>\n<a href=\"/u\">a</a></p>\n" },
    { "EmptyItemsUnderADefinitionAreText", "[a]: /u 't'\n-\n1.\n2. b\n[a]\n",
        "<p><samp>-</samp>\n1.\n2. b\n<a href=\"/u\" title=\"t\">a</a></p>\n" },
    { "NumberUnderADefinitionInAnItemIsText", "- x\n\n  [a]: /u\n  3.\n  [a]\n",
        "<ul>\n<li><p>x</p>\n\n<p>3<samp>.</samp>\n<a href=\"/u\">a</a></p></li>\n</ul>\n" },
    { "ReferenceTitles", "[a]: /a 'A'\n[b]: </b> \"B\"\n[c]: /c\n  (C)\n\n[a] x [b] x [c]\n",
        "<p><a href=\"/a\" title=\"A\">a</a> x <a href=\"/b\" title=\"B\">b</a> x <a href=\"/c\" "
        "title=\"C\">c</a></p>\n" },
    // Blanks before the address are marked, for the save to write back.
    { "LinkWrittenWithABlankBeforeItsAddress", "[a] (/u) [b]\n(/v) [c](/w)\n",
        "<p><a href=\"/u\" class=\"spaced\">a</a> <a href=\"/v\" class=\"spaced\">b</a> "
        "<a href=\"/w\">c</a></p>\n" },
    { "LaterReferenceWins", "[a]: /one\n[a]: /two\n\n[a]\n",
        "<p><samp>[</samp>a]: /one</p>\n\n<p><a href=\"/two\">a</a></p>\n" },
    { "Footnote", "Note[^1].\n\n[^1]: note\n",
        "<p>Note<sup id=\"fnref1\"><a href=\"#fn1\" rel=\"footnote\">1</a></sup>.</p>\n\n<div "
        "class=\"footnotes\">\n<hr/>\n<ol>\n\n<li id=\"fn1\">\n<p>note&nbsp;<a href=\"#fnref1\" "
        "rev=\"footnote\">&#8617;</a></p>\n</li>\n\n</ol>\n</div>\n" },
    { "FootnoteWithBlocks", "x[^a]\n\n[^a]: one\n\n    two\n",
        "<p>x<sup id=\"fnref1\"><a href=\"#fn1\" rel=\"footnote\">1</a></sup></p>\n\n<div "
        "class=\"footnotes\">\n<hr/>\n<ol>\n\n<li id=\"fn1\">\n<p>one&nbsp;<a href=\"#fnref1\" "
        "rev=\"footnote\">&#8617;</a></p>\n\n<p>two</p>\n</li>\n\n</ol>\n</div>\n" },
    { "FootnotesInOrderOfUse", "a[^2] b[^1]\n\n[^1]: one\n[^2]: two\n",
        "<p>a<sup id=\"fnref1\"><a href=\"#fn1\" rel=\"footnote\">1</a></sup> b<sup "
        "id=\"fnref2\"><a href=\"#fn2\" rel=\"footnote\">2</a></sup></p>\n\n<div "
        "class=\"footnotes\">\n<hr/>\n<ol>\n\n<li id=\"fn1\">\n<p>two&nbsp;<a href=\"#fnref1\" "
        "rev=\"footnote\">&#8617;</a></p>\n</li>\n\n<li id=\"fn2\">\n<p>one&nbsp;<a "
        "href=\"#fnref2\" rev=\"footnote\">&#8617;</a></p>\n</li>\n\n</ol>\n</div>\n" },
    // Regression: a footnote referring to another one grew the list being walked.
    { "FootnoteReferencedFromFootnote", "a[^1]\n\n[^1]: see[^2]\n[^2]: two\n",
        "<p>a<sup id=\"fnref1\"><a href=\"#fn1\" rel=\"footnote\">1</a></sup></p>\n\n"
        "<div class=\"footnotes\">\n<hr/>\n<ol>\n\n<li id=\"fn1\">\n"
        "<p>see<sup id=\"fnref2\"><a href=\"#fn2\" rel=\"footnote\">2</a></sup>&nbsp;"
        "<a href=\"#fnref1\" rev=\"footnote\">&#8617;</a></p>\n</li>\n\n<li id=\"fn2\">\n"
        "<p>two&nbsp;<a href=\"#fnref2\" "
        "rev=\"footnote\">&#8617;</a></p>\n</li>\n\n</ol>\n</div>\n" },
    { "CrLfEqualsLf", "a\r\nb\r\n\r\n- c\r\n- d\r\n",
        "<p>a\nb</p>\n\n<ul>\n<li>c</li>\n<li>d</li>\n</ul>\n" },
    { "LoneCarriageReturns", "a\rb\r\rc", "<p>a\nb</p>\n\n<p>c</p>\n" },
    { "ByteOrderMarkIgnored", "\xef\xbb\xbf# T\n", "<h1>T</h1>\n" },
    { "TabAfterMultiByteCharacter", "\xe4\xb8\xad\tx\n", "<p>\xe4\xb8\xad   x</p>\n" },
    { "TabAfterAsciiCharacter", "ab\tx\n", "<p>ab  x</p>\n" },
    { "TabIndentsCode", "\tcode\n", "<pre><code>code\n</code></pre>\n" },
    { "FifteenQuotesKeepText", ">>>>>>>>>>>>>>> *t*\n",
        "<blockquote>\n<blockquote>\n<blockquote>\n<blockquote>\n<blockquote>\n<blockquote>\n<"
        "blockquote>\n<blockquote>\n<blockquote>\n<blockquote>\n<blockquote>\n<blockquote>\n<"
        "blockquote>\n<blockquote>\n<blockquote>\n<p><em>t</em></p>\n</blockquote>\n</"
        "blockquote>\n</blockquote>\n</blockquote>\n</blockquote>\n</blockquote>\n</blockquote>\n</"
        "blockquote>\n</blockquote>\n</blockquote>\n</blockquote>\n</blockquote>\n</blockquote>\n</"
        "blockquote>\n</blockquote>\n" },
};

const MarkdownCase kSpansCases[] = {
    { "Emphasis", "*a* **a** ***a*** ~~a~~\n",
        "<p><em>a</em> <strong>a</strong> <strong><em>a</em></strong> <del>a</del></p>\n" },
    { "UnderscoresAreText", "_a_ __a__\n", "<p>_a_ __a__</p>\n" },
    { "SingleTildeIsText", "~a~\n", "<p>~a~</p>\n" },
    { "StrongThenStarRun", "**a *b***\n", "<p><strong>a *b</strong>*</p>\n" },
    { "FirstStarStaysText", "*a *b*\n", "<p>*a <em>b</em></p>\n" },
    { "IntraWordEmphasis", "a*b*c\n", "<p>a<em>b</em>c</p>\n" },
    { "ClosingAfterSpaceFails", "*a *\n", "<p>*a *</p>\n" },
    { "EmphasisSkipsCodeSpan", "*a `*` b*\n", "<p><em>a <code>*</code> b</em></p>\n" },
    { "EmphasisSkipsLink", "*a [*](u) b*\n", "<p><em>a <a href=\"u\">*</a> b</em></p>\n" },
    // Raw HTML is read as one piece inside an emphasis or strike: a star,
    // tilde, bracket or backtick of a tag closes nothing and opens nothing.
    { "EmphasisSkipsRawHtml", "*a <b title=\"*\"> c* ~~d <e f=\"~~\"> g~~ *<r[>``]``*\n",
        "<p><em>a <b title=\"*\"> c</em> <del>d <e f=\"~~\"> g</del> "
        "<em><r[><code>]</code></em></p>\n" },
    // A link's text is read over raw HTML too: a "]" in a tag ends no text,
    // a backtick in one opens no code span that would hide the "]" after
    // it, and a "[" whose only "]" stands in a tag opens no link.
    { "LinkTextSkipsRawHtml", "[a <b title=\"]\"> c](u) [x <y`>](v) z` [see <x](u) y>\n",
        "<p><a href=\"u\">a <b title=\"]\"> c</a> <a href=\"v\">x <y`></a> z` "
        "[see <x](u) y></p>\n" },
    // A link's text is read over formulas as one piece too: a bracket in a
    // formula pairs with none outside it. Two "$" over a link's "](" are the
    // link's, as in a price.
    { "LinkTextSkipsFormulas",
        "[$[$](u) [a $]$ b](v) [$$[$$](x) [costs $5](w) and $10\n",
        "<p><a href=\"u\"><time type=\"span\">[</time></a> <a href=\"v\">a <time "
        "type=\"span\">]</time> b</a> <a href=\"x\"><time type=\"block\">[</time></a> <a "
        "href=\"w\">costs $5</a> and $10</p>\n" },
    // The "](" of a formula is the link's only where the text, read on
    // into the formula, ends there at a link: a "[" of the formula pairs
    // with no "]" after it, and a "](" whose address never closes ends no
    // text (the formula is read whole, and the code after it is the link's).
    { "LinkTextReadsAFormulaWholeWhereNoLinkEndsInIt",
        "[$[]()[$]]() [$`]($```[``]```]()\n",
        "<p>[<time type=\"span\">[]()[</time>]]() <a href=\"\"><time "
        "type=\"span\">`](</time><code>[``]</code></a></p>\n" },
    // A formula in backslashes is read whole in a link's text as one in
    // dollars is: its "]" ends no text, its "](" only where a link ends
    // there.
    { "LinkTextReadsAFormulaInBackslashesWhole",
        "[\\\\(]\\\\)](u) [\\\\[a]b\\\\]](v) [\\\\\\\\(]\\\\)](w) [\\\\(x](u)\\\\)\n",
        "<p><a href=\"u\"><time type=\"span\">]</time></a> <a href=\"v\"><time "
        "type=\"block\">a]b</time></a> <a href=\"w\"><samp>\\</samp><time "
        "type=\"span\">]</time></a> <a href=\"u\"><samp>\\</samp>(x</a><samp>\\</samp>)</p>\n" },
    // A closer search skips a "[" to the "]" that ends its link's text,
    // past code spans and tags.
    { "ClosersSkipALinkToTheEndOfItsText", "*a [`]*` b](u*) c* ~~d [<e f=\"]\"> g](v~~) h~~\n",
        "<p><em>a <a href=\"u*\"><code>]*</code> b</a> c</em> <del>d <a href=\"v%7E%7E\"><e "
        "f=\"]\"> g</a> h</del></p>\n" },
    // A closer is looked for past a link's address and title as the link
    // reads them: an escaped ")", one of a pair or one in the title does not
    // end the address.
    { "ClosersSkipALinkWhole", "\"[a](\\)\") *[b](c(d)*) e* **[f](g \"h)**\") i**\n",
        "<p>&quot;<a href=\")%22\">a</a> <em><a href=\"c(d)*\">b</a> e</em> <strong><a href=\"g\" "
        "title=\"h)**\">f</a> i</strong></p>\n" },
    // A "[" before a closer is skipped with its link up to the "]" that
    // ends the link's text, and an escaped one ends none.
    { "ClosersSkipALinkTextHoldingAnEscapedBracket",
        "*a [b\\] c](u*) d* \"x [\\]](u \"y\") z\" [e [f\\] g] h](v)\n",
        "<p><em>a <a href=\"u*\">b<samp>]</samp> c</a> d</em> <q>x <a href=\"u\" "
        "title=\"y\"><samp>]</samp></a> z</q> <a href=\"v\">e [f<samp>]</samp> g] h</a></p>\n" },
    // A "[" that makes no link (no "]", or no address after it) is text:
    // the search goes on after it and skips code spans and tags as
    // anywhere; a "[" in a formula is no link's either.
    { "ClosersPassABracketOfNoLink",
        "*a [b `*` c ~~d [e `~~` f *g [h <i x=\"*\"> j] k* *$$[$$`*`\n",
        "<p>*a [b <code>*</code> c ~~d [e <code>~~</code> f <em>g [h <i x=\"*\"> j] k</em> "
        "*<time type=\"block\">[</time><code>*</code></p>\n" },
    // Nor does a "[" whose only "]" is in a code span: the span opened in
    // its text closes after the star, which closes nothing (the text alone
    // read the span as unclosed and the brackets as a picture or link).
    { "ClosersPassABracketWhoseEndIsInCode", "*![`](p)*` **[a `](q)** b`\n",
        "<p>*![<code>](p)*</code> **[a <code>](q)** b</code></p>\n" },
    { "CodeSpans", "`a` ``a`b`` ` b `\n",
        "<p><code>a</code> <code>a`b</code> <code>b</code></p>\n" },
    { "CodeSpanBlanksBeyondOnePaddingStay", "`  b  ` `a ` ` a` ` `\n",
        "<p><code> b </code> <code>a </code> <code> a</code> <code> </code></p>\n" },
    { "CodeSpanEscapesHtml", "`<a>&`\n", "<p><code>&lt;a&gt;&amp;</code></p>\n" },
    // A span closes only at a run as long as the one that opened it; a run
    // nothing closes is text as a whole.
    { "UnclosedBackticksAreText", "``a`\n", "<p>``a`</p>\n" },
    { "LongerRunInsideCodeSpan", "` `` ` `a``b`\n", "<p><code>``</code> <code>a``b</code></p>\n" },
    { "RunOfOtherLengthClosesNothing", "`a``b``\n", "<p>`a<code>b</code></p>\n" },
    { "HardBreak", "a  \nb\nc \nd\n", "<p>a<br class=\"hard\"/>\nb\nc \nd</p>\n" },
    { "InlineLinks", "[t](/u \"T\") [t](/u) [t](</a b>) [t]( /s 't' )\n",
        "<p><a href=\"/u\" title=\"T\">t</a> <a href=\"/u\">t</a> <a href=\"/a%20b\">t</a> <a "
        "href=\"/s\" title=\"t\">t</a></p>\n" },
    // A title ends with the quote that opened it; otherwise the quotes are
    // the address's.
    { "TitleClosedByTheOtherQuoteIsAddress", "[a]( ''\") [b](u 'c' d\") [e](u 'f\"')\n",
        "<p><a href=\"&#x27;&#x27;%22\">a</a> <a href=\"u%20&#x27;c&#x27;%20d%22\">b</a> <a "
        "href=\"u\" title=\"f&quot;\">e</a></p>\n" },
    { "DefinitionTitleClosedByAnotherQuoteIsNoTitle", "[a] [b]\n\n[a]: u ('x)\n[b]: v 'y\"\n",
        "<p><a href=\"u\" title=\"&#39;x\">a</a> [b]</p>\n\n<p>[b]: v &#39;y&quot;</p>\n" },
    // A line feed and a carriage return after it are two line ends, a blank
    // line between: a definition's address or title does not reach over it.
    { "DefinitionPartsAfterALineFeedAndACarriageReturn", "[a] [b]\n\n[a]:\n\r/a\n[b]: /b\n\r'B'\n",
        "<p>[a] <a href=\"/b\">b</a></p>\n\n<p>[a]:</p>\n\n<p>/a</p>\n\n<p>&#39;B&#39;</p>\n" },
    // An unclosed title on the line after the address is text, the
    // definition has none.
    { "DefinitionTitleUnclosedOnTheNextLineIsText", "[a] [b]\n\n[a]: ]\n(\\\n[b]: u\n\"t\n",
        "<p><a href=\"%5D\">a</a> <a href=\"u\">b</a></p>\n\n<p>(\\\n&quot;t</p>\n" },
    // A definition's tabs read as elsewhere on the page: blanks between its
    // parts, spaces to the next tab stop inside "<...>" or a title. A tab
    // alone after the colon is no address; one ending it is no part of it.
    { "TabsInDefinitions",
        "[a] [b] [c] [d] [e]\n\n[a]:\tu\t\n[b]: <v\tw> \"t\tu\"\t\n[c]: x\ty\n"
        "[d]:\n\t/d\n\t'D'\n[e]:\t\n",
        "<p><a href=\"u\">a</a> <a href=\"v%20w\" title=\"t   u\">b</a> [c] <a href=\"/d\" "
        "title=\"D\">d</a> [e]</p>\n\n<p>[c]: x  y\n[e]:    </p>\n" },
    // A title over a line kept as typed ("[]: b" defines nothing) holds
    // none of the escapes that keep that line's marks as typed.
    { "TitleOverAKeptLineTakesNoEscapes", "[a](/u\n\"\"\n[]: b\")\n",
        "<p><a href=\"/u\" title=\"&quot;\n[]: b\">a</a></p>\n" },
    // and a quote of that line, escaped there like its other marks, may
    // close the title.
    { "TitleClosedByAQuoteOfAKeptLine", "[e]( \"\n[]:'\")\n",
        "<p><a href=\"\" title=\"\n[]:&#39;\">e</a></p>\n" },
    { "LinkWithParentheses", "[t](/a(b)c)\n", "<p><a href=\"/a(b)c\">t</a></p>\n" },
    // Only an address opened by "<" ends in a ">" of syntax.
    { "GreaterThanEndingAnAddress", "[t](a<b@c>) [u](<a>)\n",
        "<p><a href=\"a%3Cb@c%3E\">t</a> <a href=\"a\">u</a></p>\n" },
    { "LinkHrefEscaping", "[t](/a&b'c) [u](/\xc3\xa9)\n",
        "<p><a href=\"/a&amp;b&#x27;c\">t</a> <a href=\"/%C3%A9\">u</a></p>\n" },
    { "LinkUnescapesDestination", "[t](/a\\)b)\n", "<p><a href=\"/a)b\">t</a></p>\n" },
    { "LinkKeepsBackslashBeforeLetter", "[t](C:\\dir\\a)\n",
        "<p><a href=\"C:%5Cdir%5Ca\">t</a></p>\n" },
    // An escaped closer after an unclosed code span or "[" is text: taken
    // for the closer it would vanish as markup.
    { "EscapedCloserAfterUnclosedCode",
        "[`\\]()\n\n*a `b\\* c*\n\n[`x\\] y](/u)\n\n*d [e\\* f*\n",
        "<p>[`<samp>]</samp>()</p>\n\n<p><em>a `b<samp>*</samp> c</em></p>\n\n<p><a "
        "href=\"/u\">`x<samp>]</samp> y</a></p>\n\n<p><em>d [e<samp>*</samp> f</em></p>\n" },
    { "LinkContentIsParsed", "[*a* `b`](/u)\n",
        "<p><a href=\"/u\"><em>a</em> <code>b</code></a></p>\n" },
    // A link holds no link: the innermost one stands, the outer brackets and
    // what follows them are text, wherever the inner link stands.
    { "LinkInsideLinkText", "[a [b](u1) c](u2) [[d](u3) e](u4) [f [g](u5)](u6)\n",
        "<p>[a <a href=\"u1\">b</a> c](u2) [<a href=\"u3\">d</a> e](u4) [f <a "
        "href=\"u5\">g</a>](u6)</p>\n" },
    { "LinkIsAllOfTheLinkText", "I [[a](u)](v)\n", "<p>I [<a href=\"u\">a</a>](v)</p>\n" },
    { "LinkInsideEmphasisInLinkText", "[a *b [c](u1) d*](u2)\n",
        "<p>[a <em>b <a href=\"u1\">c</a> d</em>](u2)</p>\n" },
    { "LinksNestedThreeDeep", "[[[a](u)](v)](w) [x [y [z](u)]](v)\n",
        "<p>[[<a href=\"u\">a</a>](v)](w) [x [y <a href=\"u\">z</a>]](v)</p>\n" },
    // A "]" in a code span is code, inside inner brackets too: the code
    // span opened after an inner "[" may run past the link's "]".
    { "InnerBracketsEndPastCodeInLinkText", "![[``]`](``)\n\n[a [b `]` c] d](u)\n",
        "<p>![[<code>]`](</code>)</p>\n\n<p><a href=\"u\">a [b <code>]</code> c] d</a></p>\n" },
    // After the outer text's "]" a reference label is read on its own.
    { "LinkInsideReferenceLinkText", "[a [b](u)][r], [c [d][r]][r], [[e]][r]\n\n[r]: /r\n",
        "<p>[a <a href=\"u\">b</a>]<a href=\"/r\">r</a>, [c <a href=\"/r\">d</a>]<a "
        "href=\"/r\">r</a>, <a href=\"/r\">[e]</a></p>\n" },
    // A picture is no link: link text may hold one, and a picture's
    // description may hold a link.
    { "PictureInsideLinkText", "[![a](p) b](v) [c ![d](p)][r]\n\n[r]: /r\n",
        "<p><a href=\"v\"><img src=\"p\" alt=\"a\"/> b</a> <a href=\"/r\">c <img src=\"p\" "
        "alt=\"d\"/></a></p>\n" },
    { "LinkInsidePictureDescription", "![a [b](u)](p) ![[c](u)](p)\n",
        "<p><img src=\"p\" alt=\"a [b](u)\"/> <img src=\"p\" alt=\"[c](u)\"/></p>\n" },
    // An HTML reader would end the outer link at an autolink inside it for
    // good, so the outer link is closed around it and opened again.
    { "AutolinkInsideLinkText", "[a <http://x> b](u)\n",
        "<p><a href=\"u\">a </a><a href=\"http://x\">http://x</a><a href=\"u\"> "
        "b</a></p>\n" },
    { "ReferenceAndShortcutLinks", "[x][r] [r][] [r]\n\n[r]: /r\n",
        "<p><a href=\"/r\">x</a> <a href=\"/r\">r</a> <a href=\"/r\">r</a></p>\n" },
    { "ShortcutWithLineBreakInId", "[a\nb] and [c \nd]\n\n[a b]: /ab\n[c d]: /cd\n",
        "<p><a href=\"/ab\">a\nb</a> and <a href=\"/cd\">c \nd</a></p>\n" },
    { "UnknownReferenceIsText", "[x][nope]\n", "<p>[x][nope]</p>\n" },
    // A label stands right after the "]": after blanks or a line feed it is
    // a shortcut of its own.
    { "LabelAfterBlanksIsItsOwnLink", "[x] [r] and [y]\n[r] and [r] [z]\n\n[r]: /r\n",
        "<p>[x] <a href=\"/r\">r</a> and [y]\n<a href=\"/r\">r</a> and <a href=\"/r\">r</a> "
        "[z]</p>\n" },
    // Words in parentheses after a blank stay text after a defined reference,
    // and make a link's address after text that names none.
    { "ShortcutBeforeParenthesizedWords", "[r] (a note) [s] (/s)\n\n[r]: /r\n",
        "<p><a href=\"/r\">r</a> (a note) <a href=\"/s\" class=\"spaced\">s</a></p>\n" },
    { "BlankLinkTextIsText", "[ ](/u) [\n](/v) [](/w)\n", "<p>[ ](/u) [\n](/v) [](/w)</p>\n" },
    { "Pictures", "![a](/p.png) ![a<b](/p \"T\")\n",
        "<p><img src=\"/p.png\" alt=\"a\"/> <img src=\"/p\" alt=\"a&lt;b\" title=\"T\"/></p>\n" },
    { "EscapedPictureIsLink", "\\![a](/p.png)\n",
        "<p><samp>!</samp><a href=\"/p.png\">a</a></p>\n" },
    { "PictureWithoutLinkIsText", "![a]()\n", "<p>![a]()</p>\n" },
    { "FootnoteReferencedTwice", "a[^n] b[^n]\n\n[^n]: x\n",
        "<p>a<sup id=\"fnref1\"><a href=\"#fn1\" rel=\"footnote\">1</a></sup> "
        "b[<sup>n]</sup></p>\n\n<div class=\"footnotes\">\n<hr/>\n<ol>\n\n<li "
        "id=\"fn1\">\n<p>x&nbsp;<a href=\"#fnref1\" "
        "rev=\"footnote\">&#8617;</a></p>\n</li>\n\n</ol>\n</div>\n" },
    { "Autolinks", "<ftp://a.b/c> <me@x.org> <mailto:me@x.org>\n",
        "<p><a href=\"ftp://a.b/c\">ftp://a.b/c</a> <a href=\"mailto:me@x.org\">me@x.org</a> <a "
        "href=\"mailto:me@x.org\">mailto:me@x.org</a></p>\n" },
    { "AutolinkTakenLiterally", "<http://a.b/\\_x> <a.b_c+d@x-y.org>\n",
        "<p><a href=\"http://a.b/%5C_x\">http://a.b/\\_x</a> <a "
        "href=\"mailto:a.b_c+d@x-y.org\">a.b_c+d@x-y.org</a></p>\n" },
    { "AutolinkEndingInBackslash", "<http://a.b/\\[\\>\n",
        "<p><a href=\"http://a.b/%5C%5B%5C\">http://a.b/\\[\\</a></p>\n" },
    { "QuotationKeepsItsSpaces", "a \" b \" c\n", "<p>a <q> b </q> c</p>\n" },
    { "InlineHtml", "<span>x</span> <3 ok\n", "<p><span>x</span> &lt;3 ok</p>\n" },
    { "InlineComment", "a <!-- c --> b\n", "<p>a <!-- c --> b</p>\n" },
    { "Escapes", "\\* \\a \\\\ \\< \\& \\_\n",
        "<p><samp>*</samp> \\a <samp>\\</samp> <samp>&lt;</samp> <samp>&amp;</samp> "
        "<samp>_</samp></p>\n" },
    { "BackslashAtEnd", "a\\\n", "<p>a\\</p>\n" },
    { "Entities", "&amp; & b &#35; &copy;\n", "<p>&amp; &amp; b &#35; &copy;</p>\n" },
    // Seven decimal or six hexadecimal digits at most; a longer spelling,
    // or one without digits, is text.
    { "NumericReferenceDigits", "&#1234567; &#12345678; &#x10fFfF; &#x1234567; &#x; &#xg;\n",
        "<p>&#1234567; &amp;#12345678; &#x10fFfF; &amp;#x1234567; &amp;#x; &amp;#xg;</p>\n" },
    { "Superscript", "x^2 y x^(a b)\n", "<p>x<sup>2</sup> y x<sup>a b</sup></p>\n" },
    { "Quotation", "\"hi\" and \" lone\n", "<p><q>hi</q> and &quot; lone</p>\n" },
    // Marks past the first on each side are text inside the quotation.
    { "QuotationOfManyMarksKeepsThem", "\"\"a\"\" and \"\"\"b\"\"\"\" c\n",
        "<p><q>&quot;a&quot;</q> and <q>&quot;&quot;b&quot;&quot;</q>&quot; c</p>\n" },
    { "Formulas", "$a$ $$a$$ $a<b$\n",
        "<p><time type=\"span\">a</time> <time type=\"block\">a</time> <time "
        "type=\"span\">a&lt;b</time></p>\n" },
    { "TwoPricesMakeAFormula", "costs $5 and $10 total\n",
        "<p>costs <time type=\"span\">5 and </time>10 total</p>\n" },
    { "EscapedDollar", "\\$5 and $x$\n",
        "<p><samp>$</samp>5 and <time type=\"span\">x</time></p>\n" },
    { "BackslashParenFormula", "\\\\(a<b\\\\) \\\\[x\\\\]\n",
        "<p><time type=\"span\">a&lt;b</time> <time type=\"block\">x</time></p>\n" },
    { "BackslashesOutsideFormulasStayAsTyped", "`\\\\(a` and \\\\[2pt] $\\\\(x$\n",
        "<p><code>\\\\(a</code> and <samp>\\</samp>[2pt] <time type=\"span\">\\\\(x</time></p>\n" },
    { "BackslashParenWithoutClose", "\\\\(x\n", "<p><samp>\\</samp>(x</p>\n" },
    { "TextIsEscaped", "a < b > c \" d ' e & f\n",
        "<p>a &lt; b &gt; c &quot; d &#39; e &amp; f</p>\n" },
};

const MarkdownCase kNoLossCases[] = {
    { "UnusedReferenceStaysText", "a\n\n[u]: /unused \"T\"\n",
        "<p>a</p>\n\n<p><samp>[</samp>u]: /unused <samp>&quot;</samp>T<samp>&quot;</samp></p>\n" },
    { "UnusedFootnoteStaysText", "a\n\n[^u]: unused\n",
        "<p>a</p>\n\n<p><samp>[</samp><samp>^</samp>u]: unused</p>\n" },
    { "EmptyFootnoteStaysText", "[^1]:note\n", "<p><samp>[</samp><samp>^</samp>1]:note</p>\n" },
    // Taken out, the definition left the fence in the item and the bracket
    // in code; kept as text, it ends the item. The bracket naming it is
    // text, and escaped, so that it names nothing where the kept line is
    // read as a definition again. One naming no such definition stays.
    { "BracketNamingADefinitionKeptAsTextIsEscaped",
        "- a\n\n [b]:u\n  ```\n```\n[x][b] ![b] [b] (u [c]\n",
        "<ul>\n<li>a</li>\n</ul>\n\n<p><samp>[</samp>b]:u</p>\n\n<pre><code></code></pre>\n\n"
        "<p><samp>[</samp>x]<samp>[</samp>b] !<samp>[</samp>b] <samp>[</samp>b] (u [c]</p>\n" },
    // A long link text is told by its hash first, over a line feed too.
    { "LongBracketNamingADefinitionKeptAsTextIsEscaped",
        "- a\n\n [Ab Ab Ab Ab Ab Ab Ab Ab Ab Ab Ab Ab Ab Ab Ab Ab Ab Ab Ab Ab Ab Ab Ab]:u\n  ```\n```\n"
        "[ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab\nab]\n",
        "<ul>\n<li>a</li>\n</ul>\n\n<p><samp>[</samp>Ab Ab Ab Ab Ab Ab Ab Ab Ab Ab Ab Ab Ab Ab Ab Ab Ab "
        "Ab Ab Ab Ab Ab Ab]:u</p>\n\n<pre><code></code></pre>\n\n<p><samp>[</samp>ab ab ab ab ab ab "
        "ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab\nab]</p>\n" },
    // Its escapes read as anywhere else: shown with their backslash, a save
    // would add one each time.
    { "UnusedDefinitionReadsItsEscapes", "a\n\n[u]: /u\\[x\\\\(y\\\\) \"\\q\"\n",
        "<p>a</p>\n\n<p><samp>[</samp>u]: /u<samp>[</samp>x<samp>\\</samp><samp>(</samp>y"
        "<samp>\\</samp>) <samp>&quot;</samp><samp>\\</samp>q<samp>&quot;</samp></p>\n" },
    { "UnusedDefinitionInALinkAddress", "[d](x\n[]:)\\[\n",
        "<p><a href=\"x%0A%5B%5D:\">d</a><samp>[</samp></p>\n" },
    // Where text is taken as it stands (code, formulas, HTML), a kept line
    // holds no escapes: they would show as backslashes the page lacks.
    { "UnusedDefinitionInCodeAndFormulas",
        "x `a\n[1]: *x*\nb`\n\n$$\n[2]: *y*\n$$\n\n- x `a\n  [3]: *z*\n  b`\n",
        "<p>x <code>a\n[1]: *x*\nb</code></p>\n\n<p><time type=\"block\">\n[2]: "
        "*y*\n</time></p>\n\n<ul>\n<li>x <code>a\n[3]: *z*\nb</code></li>\n</ul>\n" },
    { "UnusedDefinitionInHtml", "<div>\n[1]: *x*\n</div>\n\nx <!-- a\n[2]: `y`\n-->\n",
        "<div>\n[1]: *x*\n</div>\n\n<p>x <!-- a\n[2]: `y`\n--></p>\n" },
    { "UsedAndUnusedDefinitions", "[a]\n\n[a]: /a\n[b]: /b\n",
        "<p><a href=\"/a\">a</a></p>\n\n<p><samp>[</samp>b]: /b</p>\n" },
    // Brackets around a link are text: the label after them uses no
    // definition, which stays on the page (only the link made of the
    // reference after them uses one).
    { "DefinitionNamedByBracketsAroundALink", "[[a](/u)][a](/v)\n\n[a]: /x\n",
        "<p>[<a href=\"/u\">a</a>]<a href=\"/v\">a</a></p>\n\n<p><samp>[</samp>a]: /x</p>\n" },
    { "DefinitionOfTheReferenceAfterBracketsAroundALink", "[[a](/u)][a]\n\n[a]: /x\n",
        "<p>[<a href=\"/u\">a</a>]<a href=\"/x\">a</a></p>\n" },
    { "DeeperQuotesReadEscapesAndEntities", ">>>>>>>>>>>>>>>>>> \\*t\\* &deg; \\q\n",
        "<blockquote>\n<blockquote>\n<blockquote>\n<blockquote>\n<blockquote>\n<blockquote>\n<"
        "blockquote>\n<blockquote>\n<blockquote>\n<blockquote>\n<blockquote>\n<blockquote>\n<"
        "blockquote>\n<blockquote>\n<blockquote>\n<blockquote>\n<blockquote>\n<p>&gt; "
        "<samp>*</samp>t<samp>*</samp> &deg; \\q</p>\n</blockquote>\n</blockquote>\n</blockquote>\n"
        "</blockquote>\n</blockquote>\n</blockquote>\n</blockquote>\n</blockquote>\n</blockquote>\n"
        "</blockquote>\n</blockquote>\n</blockquote>\n</blockquote>\n</blockquote>\n</blockquote>\n"
        "</blockquote>\n</blockquote>\n" },
    { "SixteenQuotesKeepTextPlain", ">>>>>>>>>>>>>>>> *t*\n",
        "<blockquote>\n<blockquote>\n<blockquote>\n<blockquote>\n<blockquote>\n<blockquote>\n<"
        "blockquote>\n<blockquote>\n<blockquote>\n<blockquote>\n<blockquote>\n<blockquote>\n<"
        "blockquote>\n<blockquote>\n<blockquote>\n<blockquote>\n<p>*t*</p>\n</blockquote>\n</"
        "blockquote>\n</blockquote>\n</blockquote>\n</blockquote>\n</blockquote>\n</blockquote>\n</"
        "blockquote>\n</blockquote>\n</blockquote>\n</blockquote>\n</blockquote>\n</blockquote>\n</"
        "blockquote>\n</blockquote>\n</blockquote>\n" },
    { "DeeperQuotesKeepMarkersPlain", ">>>>>>>>>>>>>>>>>> t\n",
        "<blockquote>\n<blockquote>\n<blockquote>\n<blockquote>\n<blockquote>\n<blockquote>\n<"
        "blockquote>\n<blockquote>\n<blockquote>\n<blockquote>\n<blockquote>\n<blockquote>\n<"
        "blockquote>\n<blockquote>\n<blockquote>\n<blockquote>\n<blockquote>\n<p>&gt; "
        "t</p>\n</blockquote>\n</blockquote>\n</blockquote>\n</blockquote>\n</blockquote>\n</"
        "blockquote>\n</blockquote>\n</blockquote>\n</blockquote>\n</blockquote>\n</blockquote>\n</"
        "blockquote>\n</blockquote>\n</blockquote>\n</blockquote>\n</blockquote>\n</"
        "blockquote>\n" },
    // An item's paragraphs read at the item's level, as a tight item's
    // text does: 13 quotes and an item are 16 levels, still within the limit.
    { "LooseItemSixteenDeepReadsSpans",
        ">>>>>>>>>>>>> - *a*\n>>>>>>>>>>>>>\n>>>>>>>>>>>>>   *c*\n",
        "<blockquote>\n<blockquote>\n<blockquote>\n<blockquote>\n<blockquote>\n<blockquote>\n"
        "<blockquote>\n<blockquote>\n<blockquote>\n<blockquote>\n<blockquote>\n<blockquote>\n"
        "<blockquote>\n<ul>\n<li><p><em>a</em></p>\n\n<p><em>c</em></p></li>\n</ul>\n"
        "</blockquote>\n</blockquote>\n</blockquote>\n</blockquote>\n</blockquote>\n"
        "</blockquote>\n</blockquote>\n</blockquote>\n</blockquote>\n</blockquote>\n"
        "</blockquote>\n</blockquote>\n</blockquote>\n" },
    { "SuperscriptsBeyondLimitKeepText", "x^a^b^c^d^e^f^g^h^i^j^k^l^m^n^o^p^q^r^s^t\n",
        "<p>x<sup>a<sup>b<sup>c<sup>d<sup>e<sup>f<sup>g<sup>h<sup>i<sup>j<sup>k<sup>l<sup>m<sup>n<"
        "sup>o<sup>p^q^r^s^t</sup></sup></sup></sup></sup></sup></sup></sup></sup></sup></sup></"
        "sup></sup></sup></sup></sup></p>\n" },
    { "SuperscriptWithoutClosingParenthesisStaysText", "x^()y x^(ab\n", "<p>x^()y x^(ab</p>\n" },
    { "TableCellsBeyondColumnsJoinLastCell", "|a|b|\n|---|---|\n|1|2|3|\n|4|5\\|\n",
        "<table>\n<thead>\n<tr>\n<th>a</th>\n<th>b</th>\n</tr>\n</thead>\n\n<tbody>\n<tr>\n"
        "<td>1</td>\n<td>2|3</td>\n</tr>\n<tr>\n<td>4</td>\n<td>5<samp>|</samp></td>\n</tr>\n"
        "</tbody>\n</table>\n" },
    { "TableUnderlineWithTextIsParagraph", "|a|b|\n|---|---| x\n", "<p>|a|b|\n|---|---| x</p>\n" },
    { "PictureTriggerKeepsBangOfFootnote", "a![^1]\n\n[^1]: n\n",
        "<p>a!<sup id=\"fnref1\"><a href=\"#fn1\" rel=\"footnote\">1</a></sup></p>\n\n"
        "<div class=\"footnotes\">\n<hr/>\n<ol>\n\n<li id=\"fn1\">\n"
        "<p>n&nbsp;<a href=\"#fnref1\" "
        "rev=\"footnote\">&#8617;</a></p>\n</li>\n\n</ol>\n</div>\n" },
    { "LiteralDefinitionInFenceUnchanged", "```\n[u]: /x\n```\n",
        "<pre><code>[u]: /x\n</code></pre>\n" },
    // A definition's line inside fenced code is code, and defines nothing.
    { "DefinitionLineInFenceIsCode", "```\n[foo]: /url\n```\n\n[foo]\n",
        "<pre><code>[foo]: /url\n</code></pre>\n\n<p>[foo]</p>\n" },
    // A fence opened on an item's marker line or in a quote ends with its
    // item or quote: a line that leaves them opens the next fence, whose
    // definition lines are code. A definition that ends the item defines;
    // a line ending it as text is text, and a definition after it defines.
    { "DefinitionLineInTheFenceAfterAnItemsFence", "[a]\n\n- ```\n```\n[a]: /u\n```\n",
        "<p>[a]</p>\n\n<ul>\n<li><pre><code></code></pre></li>\n</ul>\n\n"
        "<pre><code>[a]: /u\n</code></pre>\n" },
    { "DefinitionLineInTheFenceAfterAQuotesFence", "[a]\n\n> ```\n```\n[a]: /u\n```\n",
        "<p>[a]</p>\n\n<blockquote>\n<pre><code></code></pre>\n</blockquote>\n\n"
        "<pre><code>[a]: /u\n</code></pre>\n" },
    // With both on the fence's line, each is read in turn from where the
    // one around it leaves the line.
    { "DefinitionLineInTheFenceAfterAQuotedItemsFence", "[a]\n\n> - ```\n```\n[a]: /u\n```\n",
        "<p>[a]</p>\n\n<blockquote>\n<ul>\n<li><pre><code></code></pre></li>\n</ul>\n</blockquote>\n\n"
        "<pre><code>[a]: /u\n</code></pre>\n" },
    { "DefinitionLineInTheFenceAfterAQuoteInAnItemsFence",
        "[a]\n\n- > ```\n  ```\n  [a]: /u\n```\n",
        "<p>[a]</p>\n\n<ul>\n<li><blockquote>\n<pre><code></code></pre>\n</blockquote>\n\n"
        "<pre><code>[a]: /u\n</code></pre></li>\n</ul>\n\n<pre><code></code></pre>\n" },
    // So does one opened on a later line of the item, after its lazy line
    // too.
    { "DefinitionLineInTheFenceAfterAFenceInAnItem",
        "[a]\n\n- x\nlazy\n\n  ```\n```\n[a]: /u\n```\n",
        "<p>[a]</p>\n\n<ul>\n<li><p>x\nlazy</p>\n\n<pre><code></code></pre></li>\n</ul>\n\n"
        "<pre><code>[a]: /u\n</code></pre>\n" },
    // A fence line ending a nested item's fence opens one in the outer
    // item, which a definition after both ends.
    { "DefinitionAfterTheFenceEndingANestedItemsFence",
        "[a]\n\n- x\n  - ```\n  ```\n[a]: /u\n",
        "<p><a href=\"/u\">a</a></p>\n\n<ul>\n<li>x\n<ul>\n<li><pre><code></code></pre></li>\n</ul>\n\n"
        "<pre><code></code></pre></li>\n</ul>\n" },
    // A fence line that ends a nested item is read past the content of the
    // item it still stands in: four columns in, it opens a fence there,
    // which a definition after the items ends.
    { "DefinitionAfterAFenceEndingANestedEmptyItem", "[a]\n\n- x\n\n    -\n    ```\n\n[a]: /u\n",
        "<p><a href=\"/u\">a</a></p>\n\n<ul>\n<li><p>x</p>\n\n<ul>\n<li></li>\n</ul>\n\n"
        "<pre><code></code></pre></li>\n</ul>\n" },
    { "DefinitionAfterAFenceEndingATwiceNestedItem",
        "[a]\n\n- x\n\n  - y\n\n    - z\n    ```\n\n[a]: /u\n",
        "<p><a href=\"/u\">a</a></p>\n\n<ul>\n<li><p>x</p>\n\n<ul>\n<li><p>y</p>\n\n<ul>\n"
        "<li>z</li>\n</ul>\n\n<pre><code></code></pre></li>\n</ul></li>\n</ul>\n" },
    { "DefinitionEndingAnItemsFence", "[a]\n\n- ```\n[a]: /u\n",
        "<p><a href=\"/u\">a</a></p>\n\n<ul>\n<li><pre><code></code></pre></li>\n</ul>\n" },
    { "DefinitionAfterTextEndingAnItemsFence", "[a]\n\n1. ```\nq\n[a]: /u\n",
        "<p><a href=\"/u\">a</a></p>\n\n<ol>\n<li><pre><code></code></pre></li>\n</ol>\n\n"
        "<p>q</p>\n" },
    // A run of backticks four columns past where its block starts is more
    // of a paragraph or code, and neither opens nor closes a fence: the
    // definition's line is in the fence after it, or in the fence it stands
    // in.
    { "DefinitionLineAfterAFenceLikeLineOfAParagraph", "p\n    ```\n```\n[a]: /u\n```\n\n[a]\n",
        "<p>p\n    ```</p>\n\n<pre><code>[a]: /u\n</code></pre>\n\n<p>[a]</p>\n" },
    { "DefinitionLineAfterAnIndentedFenceLikeLineInAFence", "[a]\n\n```\n    ```\n[a]: /u\n```\n",
        "<p>[a]</p>\n\n<pre><code>    ```\n[a]: /u\n</code></pre>\n" },
    { "DefinitionLineAfterAnIndentedFenceLikeLineInAnItemsFence",
        "[a]\n\n- ```\n      ```\n  [a]: /u\n  ```\n",
        "<p>[a]</p>\n\n<ul>\n<li><pre><code>    ```\n[a]: /u\n</code></pre></li>\n</ul>\n" },
    // Where the preparation does not follow the items (in a quote, after a
    // tab in the indentation), such a run still opens a fence, whose tabs
    // are kept.
    { "TabsInAFenceOfAnItemInAQuote", "> - a\n    ```\n    x\ty\n    ```\n",
        "<blockquote>\n<ul>\n<li>a\n<pre><code>x\ty\n</code></pre></li>\n</ul>\n</blockquote>\n" },
    { "TabsInAFenceOfAnItemNestedByATab", "- a\n\n\t- b\n        ```\n        x\ty\n        ```\n",
        "<ul>\n<li><p>a</p>\n\n<ul>\n<li>b\n<pre><code>x\ty\n</code></pre></li>\n</ul></li>\n"
        "</ul>\n" },
    // A fence deeper in quotes than the preparation follows still ends
    // with the outermost: a definition after the quotes defines.
    { "DefinitionAfterAFenceNineQuotesDeep", "[a]\n\n> > > > > > > > > ```\n\n[a]: /u\n",
        "<p><a href=\"/u\">a</a></p>\n\n"
        "<blockquote>\n<blockquote>\n<blockquote>\n<blockquote>\n<blockquote>\n"
        "<blockquote>\n<blockquote>\n<blockquote>\n<blockquote>\n<pre><code></code></pre>\n"
        "</blockquote>\n</blockquote>\n</blockquote>\n</blockquote>\n</blockquote>\n"
        "</blockquote>\n</blockquote>\n</blockquote>\n</blockquote>\n" },
    // One opening a block of a quote defines; one continuing a quoted
    // paragraph is the paragraph's text.
    { "DefinitionOpeningAQuoteBlock", "[a]\n\n> q\n>\n> [a]: /a\n",
        "<p><a href=\"/a\">a</a></p>\n\n<blockquote>\n<p>q</p>\n</blockquote>\n" },
    { "DefinitionInQuotedParagraphIsText", "[a]\n\n> q\n> [a]: /a\n",
        "<p>[a]</p>\n\n<blockquote>\n<p>q\n[a]: /a</p>\n</blockquote>\n" },
    // No paragraph is open after a heading, a rule or a fence's line, nor
    // on a line that ends a fence by leaving its item or quote.
    { "DefinitionAfterAQuotedHeading", "[a]\n\n> # h\n> [a]: /a\n",
        "<p><a href=\"/a\">a</a></p>\n\n<blockquote>\n<h1>h</h1>\n</blockquote>\n" },
    { "DefinitionAfterAQuotedFence", "[a]\n\n> ```\n> x\n> ```\n> [a]: /a\n",
        "<p><a href=\"/a\">a</a></p>\n\n<blockquote>\n<pre><code>x\n</code></pre>\n"
        "</blockquote>\n" },
    { "DefinitionEndingAQuotedItemsFence", "[a]\n\n> - ```\n> [a]: /a\n",
        "<p><a href=\"/a\">a</a></p>\n\n<blockquote>\n<ul>\n<li><pre><code></code></pre></li>\n"
        "</ul>\n</blockquote>\n" },
    { "DefinitionEndingANestedQuotesFence", "[a]\n\n> > ```\n> [a]: /a\n",
        "<p><a href=\"/a\">a</a></p>\n\n<blockquote>\n<blockquote>\n<pre><code></code></pre>\n"
        "</blockquote>\n</blockquote>\n" },
    // Backticks four columns into a quote are its paragraph's, not a
    // fence, unless an item in the quote may hold them.
    { "DefinitionAfterBackticksFourColumnsIntoAQuote", "[a]\n\n> q\n>     ```\n>\n> [a]: /a\n",
        "<p><a href=\"/a\">a</a></p>\n\n<blockquote>\n<p>q\n    ```</p>\n</blockquote>\n" },
    { "DefinitionAfterBackticksFourColumnsIntoAQuotedItem",
        "[a]\n\n> - q\n>       ```\n>\n> [a]: /a\n",
        "<p><a href=\"/a\">a</a></p>\n\n<blockquote>\n<ul>\n<li>q\n    ```</li>\n</ul>\n"
        "</blockquote>\n" },
    // A quote nested after the item counts from its own edge (nested ever
    // so deep too), and an item ends the deeper one its marker stands left
    // of.
    { "DefinitionAfterBackticksFourColumnsIntoAQuoteAfterAQuotedItem",
        "[a]\n\n> -\n> >     ```\n> >\n> > [a]: /a\n",
        "<p><a href=\"/a\">a</a></p>\n\n<blockquote>\n<ul>\n<li></li>\n</ul>\n\n<blockquote>\n"
        "<pre><code>```\n</code></pre>\n</blockquote>\n</blockquote>\n" },
    { "DefinitionAfterBackticksFourColumnsIntoAQuotedItemAfterADeeperOne",
        "[a]\n\n> -\n>     - b\n> - q\n>       ```\n>\n> [a]: /a\n",
        "<p><a href=\"/a\">a</a></p>\n\n<blockquote>\n<ul>\n<li><ul>\n<li>b</li>\n</ul></li>\n"
        "<li>q\n    ```</li>\n</ul>\n</blockquote>\n" },
    { "DefinitionAfterBackticksFourColumnsIntoAQuotedItemAfterADeeperOneAndAnEmptyItem",
        "[a]\n\n> -\n>     - b\n> -\n>   q\n>\n>         ```\n>\n> [a]: /a\n",
        "<p><a href=\"/a\">a</a></p>\n\n<blockquote>\n<ul>\n<li><ul>\n<li>b</li>\n</ul></li>\n"
        "<li><p>q</p>\n\n<pre><code>  ```\n</code></pre></li>\n</ul>\n</blockquote>\n" },
    { "DefinitionAfterBackticksFourColumnsIntoADeepQuote",
        "[a]\n\n> > > > > > > > > q\n> > > > > > > > >     ```\n> > > > > > > > >\n"
        "> > > > > > > > > [a]: /a\n",
        "<p><a href=\"/a\">a</a></p>\n\n<blockquote>\n<blockquote>\n<blockquote>\n<blockquote>\n"
        "<blockquote>\n<blockquote>\n<blockquote>\n<blockquote>\n<blockquote>\n<p>q\n    ```</p>\n"
        "</blockquote>\n</blockquote>\n</blockquote>\n</blockquote>\n</blockquote>\n</blockquote>\n"
        "</blockquote>\n</blockquote>\n</blockquote>\n" },
    { "DefinitionInAFenceOfAQuotedItemFourColumnsIntoTheQuote",
        "[a]\n\n> - q\n>     ```\n>   [a]: /a\n>     ```\n",
        "<p>[a]</p>\n\n<blockquote>\n<ul>\n<li>q\n<pre><code>[a]: /a\n</code></pre></li>\n"
        "</ul>\n</blockquote>\n" },
    // An empty item leaves no paragraph: the next line opens its first
    // block, as outside a quote.
    { "DefinitionAfterAnEmptyQuotedItem", "> -\n> [x]: /u\n\n[x]\n",
        "<blockquote>\n<ul>\n<li></li>\n</ul>\n</blockquote>\n\n<p><a href=\"/u\">x</a></p>\n" },
    // Nor after a blank line, quoted or not.
    { "DefinitionInAQuoteAfterABlankLine", "> q\n\n> [a]: /a\n\n[a]\n",
        "<blockquote>\n<p>q</p>\n</blockquote>\n\n<p><a href=\"/a\">a</a></p>\n" },
    { "TabsInFencedCode", "```make\nall:\n\tcc -o a a.c\n```\n",
        "<pre><code class=\"language-make\">all:\n\tcc -o a a.c\n</code></pre>\n" },
    { "TsvInFencedCode", "```\na\tb\tc\n1\t22\t333\n```\n",
        "<pre><code>a\tb\tc\n1\t22\t333\n</code></pre>\n" },
    { "TabsInQuotedFence", "> ```\n>\tx\n> ```\n",
        "<blockquote>\n<pre><code>\tx\n</code></pre>\n</blockquote>\n" },
    // The item takes two columns of the tab; the rest stay as spaces.
    { "TabsInListFence", "- a\n\n  ```\n\tx\ty\n  ```\n",
        "<ul>\n<li><p>a</p>\n\n<pre><code>  x\ty\n</code></pre></li>\n</ul>\n" },
    // Kept as text, a definition's lines are escaped: its address like a
    // fence opens none, and the definition after it defines (taken for
    // fenced text, it showed as a paragraph and named nothing).
    { "UnusedDefinitionLikeAFenceOpensNone", "[x]:\n```\n\n[y]: /y\n\n[y]\n",
        "<p><samp>[</samp>x]:\n<samp>`</samp><samp>`</samp><samp>`</samp></p>\n\n"
        "<p><a href=\"/y\">y</a></p>\n" },
    { "EmptyLabelOverAFenceLineOpensNone", ".\n[]:\n~~~\n[a]\n\n[a]:.\n[a]:h\n",
        "<p>.\n<samp>[</samp>]:\n<samp>~</samp><samp>~</samp><samp>~</samp>\n"
        "<a href=\"h\">a</a></p>\n\n<p><samp>[</samp>a]:.</p>\n" },
    // Four columns in, outside lists, a fence's line is a paragraph's or
    // code: it opens no fence, nor closes one (the definition after it was
    // taken out of the code).
    { "FenceLineIndentedFourOpensNone", "[a]:;\n\nx\n    ~~~\n\n[a]:T\n",
        "<p><samp>[</samp>a]:;</p>\n\n<p>x\n    ~~~</p>\n\n<p><samp>[</samp>a]:T</p>\n" },
    { "FenceLineIndentedFourClosesNone", "[a]\n\n```\n    ```\n[a]: /u\n```\n",
        "<p>[a]</p>\n\n<pre><code>    ```\n[a]: /u\n</code></pre>\n" },
    { "FenceLineIndentedFiveInAnItemIsAFence", "[a]\n\n- x\n\n     ```\n     [a]: /u\n     ```\n",
        "<p>[a]</p>\n\n<ul>\n<li><p>x</p>\n\n<pre><code>[a]: /u\n</code></pre></li>\n</ul>\n" },
    { "UnusedDefinitionBeforeCodeAndAUsedOne", "[u]: /u\n\n```\n\tx\n```\n\n[a]\n\n[a]: /a\n",
        "<p><samp>[</samp>u]: /u</p>\n\n<pre><code>\tx\n</code></pre>\n\n"
        "<p><a href=\"/a\">a</a></p>\n" },
    // After a tab the preparation guesses a fence where the blocks read a
    // paragraph's line: the tabs it keeps for the code around an address
    // are blanks the address drops, as it drops spaces.
    { "TabsAroundAnAddressUnderATabbedFenceLikeLine", "x\n\t~~~\n[b](\n\tc\n\t)\n",
        "<p>x\n    ~~~\n<a href=\"c\">b</a></p>\n" },
    // Its tab after a list marker is the item's blank: the item holds a
    // fence, or text.
    { "ItemOfATabUnderATabbedFenceLikeLine", "\t~~~\n-\t~~~A\n",
        "<pre><code>~~~\n</code></pre>\n\n<ul>\n<li><pre><code class=\"language-A\"></code></pre></li>\n</ul>\n" },
    { "NumberedItemOfATabUnderATabbedFenceLikeLine", "\t~~~\n1.\tx\n",
        "<pre><code>~~~\n</code></pre>\n\n<ol>\n<li>x</li>\n</ol>\n" },
};

class MarkdownTable : public testing::TestWithParam<MarkdownCase>
{
};

TEST_P(MarkdownTable, RendersExpectedXhtml)
{
    const MarkdownCase &c = GetParam();
    EXPECT_EQ(RenderXhtml(c.markdown), c.xhtml) << "markdown: " << c.markdown;
}

std::string CaseName(const testing::TestParamInfo<MarkdownCase> &info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Blocks, MarkdownTable, testing::ValuesIn(kBlocksCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Spans, MarkdownTable, testing::ValuesIn(kSpansCases), CaseName);
INSTANTIATE_TEST_SUITE_P(NoLoss, MarkdownTable, testing::ValuesIn(kNoLossCases), CaseName);

// What the editor loads pages from: the syntax it could neither show nor
// save again as what it means stays literal text.
const MarkdownCase kEditorCases[] = {
    { "SuperscriptStaysText", "x^2 y x^(a b)\n", "<p>x^2 y x^(a b)</p>\n" },
    { "FootnoteStaysText", "a[^1]\n\n[^1]: the note\n", "<p>a[^1]</p>\n\n<p>[^1]: the note</p>\n" },
    { "InlineHtmlIsText", "<span class=\"c\">x</span> <b>y</b>\n",
        "<p><kbd>&lt;span class=&quot;c&quot;&gt;</kbd>x<kbd>&lt;/span&gt;</kbd> "
        "<kbd>&lt;b&gt;</kbd>y<kbd>&lt;/b&gt;</kbd></p>\n" },
    { "InlineCommentIsText", "a <!-- c --> b\n", "<p>a <kbd>&lt;!-- c --&gt;</kbd> b</p>\n" },
    { "HtmlBlockIsItsSource", "<div>\ntext\n</div>\n\nafter",
        "<pre "
        "class=\"html\"><code>&lt;div&gt;\ntext\n&lt;/div&gt;\n</code></pre>\n\n<p>after</p>\n" },
    { "CommentBlockIsItsSource", "<!-- c -->\nx\n",
        "<pre class=\"html\"><code>&lt;!-- c --&gt;\n</code></pre>\n\n<p>x</p>\n" },
    // The indentation all its lines share is where the block stood.
    { "HtmlBlockWithoutSharedIndent", "  <!-- a\n\n   b -->\n",
        "<pre class=\"html\"><code>&lt;!-- a\n\n b --&gt;\n</code></pre>\n" },
    { "OpenBreakIsText", "a<br>b\n", "<p>a<kbd>&lt;br&gt;</kbd>b</p>\n" },
    { "SelfClosedBreakStaysABreak", "a<br/>b <br />c\n\n<br/>\n\nd\n",
        "<p>a<br/>b <br />c</p>\n\n<br/>\n\n<p>d</p>\n" },
    // Nor are brackets around break marks alone a link: the editor splits
    // the block at each mark, and the link held no character to keep.
    { "LinkOfBreakMarksAloneIsText", "[<br/>](/u) [<br /><br/>](/v) [*<br/>*](/w)\n[<br/>\n](/x) y\n",
        "<p>[<br/>](/u) [<br /><br/>](/v) [<em><br/></em>](/w)\n[<br/>\n](/x) y</p>\n" },
    { "AddressesAsWritten",
        "[a](http://h/\xe9\x93\xbe b?x=1&y \"T\") ![p](</a b.png>) <http://h/\xc3\xa9>\n",
        "<p><a href=\"http://h/\xe9\x93\xbe b?x=1&amp;y\" title=\"T\">a</a> <img src=\"/a b.png\" "
        "alt=\"p\"/> <a href=\"http://h/\xc3\xa9\">http://h/\xc3\xa9</a></p>\n" },
    { "UnusedDefinitionsAreTheirSource",
        "[a]\n\n[a]: /a\n[u]: /u \"T\"\n[v]: </v w>\n\n[x]: /x\nafter\n",
        "<p><a href=\"/a\">a</a></p>\n\n<pre class=\"html\"><code>[u]: /u &quot;T&quot;\n"
        "[v]: &lt;/v w&gt;\n</code></pre>\n\n<pre class=\"html\"><code>[x]: /x\n</code></pre>\n\n"
        "<p>after</p>\n" },
    // In a quote too, nested or not, with the quote's markers off its lines.
    { "UnusedDefinitionInQuoteIsItsSource", "> q\n>\n> [u]: /u 'T'\n>\n> > [v]: /v\n",
        "<blockquote>\n<p>q</p>\n\n<pre class=\"html\"><code>[u]: /u &#39;T&#39;\n</code></pre>\n\n"
        "<blockquote>\n<pre class=\"html\"><code>[v]: /v\n</code></pre>\n</blockquote>\n"
        "</blockquote>\n" },
    // In a list item too, without the item's indentation, also as its first
    // block; but not in a quote of an item.
    { "UnusedDefinitionInItemIsItsSource", "- a\n\n  [u]: /u\n  [v]: /v\n\n  b\n- c\n",
        "<ul>\n<li><p>a</p>\n\n<pre class=\"html\"><code>[u]: /u\n[v]: /v\n</code></pre>\n\n"
        "<p>b</p></li>\n<li><p>c</p></li>\n</ul>\n" },
    { "UnusedDefinitionOpeningItemIsItsSource", "-\n  [u]: /u\n",
        "<ul>\n<li><pre class=\"html\"><code>[u]: /u\n</code></pre></li>\n</ul>\n" },
    { "UnusedDefinitionInQuotedItemIsItsSource", "> 1. a\n>\n>    [u]: /u\n",
        "<blockquote>\n<ol>\n<li><p>a</p>\n\n<pre class=\"html\"><code>[u]: /u\n</code></pre></li>\n"
        "</ol>\n</blockquote>\n" },
    { "UnusedDefinitionOpeningQuotedItemIsItsSource", "> -\n>   [u]: /u\n",
        "<blockquote>\n<ul>\n<li><pre class=\"html\"><code>[u]: /u\n</code></pre></li>\n</ul>\n"
        "</blockquote>\n" },
    // Not after an item's code, nor a quoted item's: no lazy line, it
    // stands after the list and the quote.
    { "UnusedDefinitionAfterAnItemsCodeIsItsSource", "77.      c\n[u]: /u\n",
        "<ol start=\"77\">\n<li><pre><code> c\n</code></pre></li>\n</ol>\n\n"
        "<pre class=\"html\"><code>[u]: /u\n</code></pre>\n" },
    { "UnusedDefinitionAfterAQuotedItemsFenceIsItsSource", "- > - ```\n[u]: /u\n",
        "<ul>\n<li><blockquote>\n<ul>\n<li><pre><code></code></pre></li>\n</ul>\n</blockquote></li>\n"
        "</ul>\n\n<pre class=\"html\"><code>[u]: /u\n</code></pre>\n" },
    { "UnusedDefinitionAfterAnEmptyItemsCodeIsItsSource", "77.\n        c\n[u]: /u\n",
        "<ol start=\"77\">\n<li><pre><code>c\n</code></pre></li>\n</ol>\n\n"
        "<pre class=\"html\"><code>[u]: /u\n</code></pre>\n" },
    // An empty quote takes no lazy lines: the definition under it, unused,
    // stands after the quote, as typed.
    { "UnusedDefinitionOverLazyLinesOfAQuoteStaysText", "[x]: /a\n\n>>\n[x]:\n/b\n",
        "<pre class=\"html\"><code>[x]: /a\n</code></pre>\n\n<blockquote>\n<blockquote>\n"
        "</blockquote>\n</blockquote>\n\n<pre class=\"html\"><code>[x]:\n/b\n</code></pre>\n" },
    { "UnusedDefinitionInQuoteInItemStaysText", "- a\n\n  > [u]: /u\n",
        "<ul>\n<li><p>a</p>\n\n<blockquote>\n<p><samp>[</samp>u]: /u</p>\n</blockquote></li>\n"
        "</ul>\n" },
    // So does one on a lazy line of a quote in an item: saved, it stands on
    // the item's quoted line.
    { "UnusedDefinitionOnALazyLineOfAQuoteInItemStaysText", "- >-\n[u]: /u\n",
        "<ul>\n<li><blockquote>\n<ul>\n<li><samp>[</samp>u]: /u</li>\n</ul>\n</blockquote></li>\n"
        "</ul>\n" },
    // One whose later line opens the next item is text in the first: shown
    // as its lines, it would show that line twice.
    { "UnusedDefinitionOverTheNextItemsMarkerStaysText", "-\n[u]:\n-\n",
        "<ul>\n<li><samp>[</samp>u]:</li>\n<li></li>\n</ul>\n" },
    // Of two definitions of one id the last is used.
    { "EarlierDuplicateInQuoteIsItsSource", "[a]\n\n> [a]: /one\n\n> [a]: /two\n",
        "<p><a href=\"/two\">a</a></p>\n\n<blockquote>\n<pre class=\"html\"><code>[a]: /one\n"
        "</code></pre>\n</blockquote>\n" },
    { "UnusedDefinitionInsideParagraphStaysText", "text\n[u]: /u\n",
        "<p>text\n<samp>[</samp>u]: /u</p>\n" },
    { "UnusedDefinitionTextReadsEntities", "text\n[]:&bull;\n[u]: /u&amp;v\n",
        "<p>text\n<samp>[</samp>]:&bull;\n<samp>[</samp>u]: /u&amp;v</p>\n" },
    { "OtherSpansUnchanged", "*a* `b` $c$ \\*\n",
        "<p><em>a</em> <code>b</code> <time type=\"span\">c</time> <samp>*</samp></p>\n" },
};

TEST(EditorPageXhtml, EntitiesTheCheckRefusesAreText)
{
    const auto onlyAmp = [](const uint8_t *text, size_t size) {
        return std::string(reinterpret_cast<const char *>(text), size) == "&amp;";
    };
    const std::string markdown = "&amp; &foo; `&foo;`\n";
    EXPECT_EQ(renderEditorPageXhtml(markdown.data(), markdown.size(), onlyAmp),
        "<p>&amp; &amp;foo; <code>&amp;foo;</code></p>\n");
    EXPECT_EQ(renderEditorPageXhtml(markdown.data(), markdown.size()),
        "<p>&amp; &foo; <code>&amp;foo;</code></p>\n");
}

TEST(EditorPageXhtml, KeepsUnshowableSyntaxAsText)
{
    for (const MarkdownCase &c : kEditorCases) {
        const std::string markdown = c.markdown;
        EXPECT_EQ(renderEditorPageXhtml(markdown.data(), markdown.size()), c.xhtml) << c.name;
    }
}

// The read of a page for its characters is the editor's XHTML without the
// marks of escaped characters, and nothing else differs.
TEST(EditorPageXhtml, ReadLeavesEscapesUnmarked)
{
    const auto withoutMarks = [](std::string xhtml) {
        for (const std::string mark : { "<samp>", "</samp>" }) {
            for (size_t at = xhtml.find(mark); at != std::string::npos; at = xhtml.find(mark, at))
                xhtml.erase(at, mark.size());
        }
        return xhtml;
    };
    std::vector<std::string> pages { "\\<a> \\*b\\* [\\[x\\]](/y) `\\c` # \\#\n\n> \\- q\n" };
    for (const MarkdownCase &c : kEditorCases)
        pages.push_back(c.markdown);
    for (const std::string &page : pages) {
        std::string read;
        readEditorPageXhtml(page.data(), page.size(), nullptr,
            [&](const char *xhtml, size_t size) { read.assign(xhtml, size); });
        EXPECT_EQ(read.find("<samp>"), std::string::npos) << page;
        EXPECT_EQ(read, withoutMarks(renderEditorPageXhtml(page.data(), page.size()))) << page;
    }
}

// Line ends and a byte-order mark must not change the rendering of a page.
TEST(MarkdownInput, CrLfAndByteOrderMarkRenderAsLf)
{
    const std::string lf = "# T\n\na\nb\n\n> q\n\n- x\n- y\n\n```\ncode\n```\n\n|a|b|\n|---|---|\n"
                           "|1|2|\n\n[r] x[^1]\n\n[r]: /r\n  \"T\"\n[^1]: n\n\n    more\n";
    std::string crlf;
    for (char c : lf) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    EXPECT_EQ(RenderXhtml(crlf), RenderXhtml(lf));
    EXPECT_EQ(RenderXhtml("\xef\xbb\xbf" + lf), RenderXhtml(lf));
    EXPECT_EQ(RenderXhtml("\xef\xbb\xbf" + crlf), RenderXhtml(lf));
}

TEST(MarkdownInput, EmptyAndBlankInputsWriteNothing)
{
    EXPECT_EQ(RenderXhtml(""), "");
    EXPECT_EQ(RenderXhtml("\xef\xbb\xbf"), "");
    EXPECT_EQ(RenderXhtml("\n\n\r\n"), "");
}

// Bytes that are invalid in UTF-8 and stand for tabs inside the parser must
// pass through untouched when the page itself holds them.
TEST(MarkdownInput, MarkerLikeBytesInInputPassThrough)
{
    EXPECT_EQ(RenderXhtml("a\xf8"
                          "b\n\n```\n\tx\n```\n"),
        "<p>a\xf8"
        "b</p>\n\n<pre><code>    x\n</code></pre>\n");
}

// One parser renders many texts; references and footnotes of one text must
// not leak into the next.
TEST(MarkdownInput, EachRenderStartsWithEmptyTables)
{
    MdRenderer *renderer = createHtmlRenderer(MdHtmlFlags::Xhtml, 0);
    MdParser *parser = createMdParser(renderer, MdExtensions::PageDialect, 16);
    auto render = [&](const std::string &text) {
        MdBuffer *out = newBuffer(64);
        parser->render(out, reinterpret_cast<const uint8_t *>(text.data()), text.size());
        std::string s(reinterpret_cast<const char *>(out->data), out->size);
        freeBuffer(out);
        return s;
    };
    EXPECT_NE(
        render("[r] x[^1]\n\n[r]: /r\n[^1]: n\n").find("<a href=\"/r\">r</a>"), std::string::npos);
    EXPECT_EQ(render("[r] x[^1]\n"), "<p>[r] x[<sup>1]</sup></p>\n");
    freeMdParser(parser);
    freeHtmlRenderer(renderer);
}

std::string RenderWith(const MdRenderer &renderer, const std::string &text)
{
    MdParser *parser = createMdParser(&renderer, MdExtensions::PageDialect, 16);
    MdBuffer *out = newBuffer(64);
    parser->render(out, reinterpret_cast<const uint8_t *>(text.data()), text.size());
    std::string s(reinterpret_cast<const char *>(out->data), out->size);
    freeBuffer(out);
    freeMdParser(parser);
    return s;
}

// A superscript is written in place when the renderer opens and closes it,
// else handed over in a buffer of its own: the page reads the same either
// way, nested to the limit and past it, and where its content comes out
// empty.
TEST(MarkdownInput, SuperscriptsInPlaceReadAsHandedOver)
{
    MdRenderer *inPlace = createHtmlRenderer(MdHtmlFlags::Xhtml, 0);
    ASSERT_TRUE(inPlace->openSpan && inPlace->closeSpan);
    MdRenderer handedOver = *inPlace;
    handedOver.openSpan = nullptr;
    handedOver.closeSpan = nullptr;
    std::string deep;
    for (int k = 0; k < 40; ++k)
        deep += "^a";
    for (const std::string &text : std::vector<std::string> { "x^2 y x^(a b)\n", "x^(a  \nb) c\n", "x^(*a*)^(`c`)\n",
             "**x^a^b** [^c](/u) x^(\\\n)y\n", "> x^a^b\n>\n> - y^(c d)\n", deep + "\n" }) {
        EXPECT_EQ(RenderWith(*inPlace, text), RenderWith(handedOver, text)) << text;
    }
    EXPECT_NE(RenderWith(*inPlace, deep).find("<sup>a<sup>a"), std::string::npos);
    freeHtmlRenderer(inPlace);
}

} // namespace

namespace {

// A table holds as many cells per row as its header: a wide header over many
// short rows would make a document of far more cells than the page has
// characters. Those lines read as their text; the same cells written out,
// or fewer short rows, are a table.
TEST(MarkdownInput, TableOfMostlyPaddingIsText)
{
    auto table = [](int columns, int rows, const std::string &row) {
        std::string s = "|";
        for (int c = 0; c < columns; ++c)
            s += "x|";
        s += "\n|";
        for (int c = 0; c < columns; ++c)
            s += "-|";
        s += "\n";
        for (int r = 0; r < rows; ++r)
            s += row;
        return s + "\nafter\n";
    };
    std::string fullRow = "|";
    for (int c = 0; c < 300; ++c)
        fullRow += "y|";
    fullRow += "\n";
    struct Case
    {
        const char *name;
        std::string markdown;
        bool table;
    };
    const Case cases[] = {
        { "wide header over many short rows", table(300, 300, "|y|\n"), false },
        { "wide header over fewer short rows", table(300, 150, "|y|\n"), true },
        { "the same cells written out", table(300, 300, fullRow), true },
    };
    for (const Case &c : cases) {
        const std::string xhtml = RenderXhtml(c.markdown);
        EXPECT_EQ(xhtml.find("<table>") != std::string::npos, c.table) << c.name;
        const std::string text = pennaro::test::TextBetweenTags(xhtml);
        EXPECT_EQ(std::count(text.begin(), text.end(), 'y'),
            std::count(c.markdown.begin(), c.markdown.end(), 'y'))
            << c.name;
        EXPECT_NE(xhtml.find("<p>after</p>"), std::string::npos) << c.name;
    }
}

} // namespace
