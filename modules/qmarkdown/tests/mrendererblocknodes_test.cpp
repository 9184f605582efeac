// Block render nodes: the blocks, frames, lists and tables a page becomes.
#include "documentdump.h"
#include "fakeeditorhost.h"
#include "mtextformatproperty.h"
#include "renderhelpers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <gtest/gtest.h>

using pennaro::test::dumpDocument;
using pennaro::test::FakeEditorHost;

namespace {

struct StructureCase
{
    const char *name;
    const char *xhtml;
    const char *dump;
};

class BlockStructure : public testing::TestWithParam<StructureCase>
{
};

TEST_P(BlockStructure, Dump)
{
    FakeEditorHost host;
    pennaro::test::RenderPage(&host, GetParam().xhtml);
    EXPECT_EQ(dumpDocument(host.document()).toStdString(), GetParam().dump);
}

// A frame always has a block before and after it in a text document; a
// frame opened at the start of the page therefore follows an empty block.
const StructureCase kStructureCases[] = {
    { "Paragraphs", "<p>a</p>\n<p>b c</p>", "\"a\"\n\"b c\"" },
    // As the parser writes it: a hard break and a soft line feed break the
    // line inside the block (the line feed after a hard break and the
    // indentation of the next line are no text); a "<br/>" written in the
    // page starts a new block.
    { "LineBreaksStayInTheBlock", "<p>a<br class=\"hard\"/>\n  b \n  c</p>\n<p>d<br/>e</p>",
        "\"a\\nb\\nc\"\n\"d\"\n\"e\"" },
    { "HeaderThenParagraph", "<h1>Title</h1>\n<p>a</p>", "\"Title\" heading=1\n\"a\"" },
    { "HeaderLevels", "<h2>b</h2><h6>f</h6>", "\"b\" heading=2\n\"f\" heading=6" },
    { "FencedCodeWithLanguage",
        "<p>a</p>\n<pre><code class=\"language-SQL\">select 1;\n</code></pre>\n<p>b</p>",
        "\"a\"\nframe blockcode sql\n  \"select 1;\"\n\"\"\n\"b\"" },
    { "CodeWithoutLanguageIsCpp", "<pre><code>x\n</code></pre>",
        "\"\"\nframe blockcode c++\n  \"x\"\n\"\"" },
    { "CodeKeepsIndentationAndBlankLines", "<pre><code>\n  x\n\n\ty \n\n</code></pre>",
        "\"\"\nframe blockcode c++\n  \"\"\n  \"  x\"\n  \"\"\n  \"\ty \"\n  \"\"\n\"\"" },
    { "QuoteWithTwoParagraphs", "<blockquote>\n<p>a</p>\n<p>b</p>\n</blockquote>\n<p>c</p>",
        "\"\"\nframe quote\n  \"a\"\n  \"b\"\n\"\"\n\"c\"" },
    { "Rule", "<p>a</p>\n<hr/>\n<p>b</p>", "\"a\"\nframe height=1\n  \"\"\n\"\"\n\"b\"" },
    { "OrderedList", "<ol>\n<li>a</li>\n<li>b</li>\n</ol>\n<p>c</p>",
        "\"a\" list=1 style=-4 indent=1\n\"b\" list=1 style=-4 indent=1\n\"c\"" },
    { "UnorderedListItemsTrimmed", "<ul>\n<li> a </li>\n<li>b</li>\n</ul>",
        "\"a\" list=1 style=-1 indent=1\n\"b\" list=1 style=-1 indent=1" },
    { "NestedListThenOuterItem", "<ol>\n<li>a\n<ul>\n<li>x</li>\n</ul></li>\n<li>b</li>\n</ol>",
        "\"a\" list=1 style=-4 indent=1\n\"x\" list=2 style=-1 indent=2\n"
        "\"b\" list=1 style=-4 indent=1" },
    { "LooseItemThenNestedList",
        "<ul>\n<li><p>a</p>\n\n<ul>\n<li>b</li>\n</ul></li>\n<li><p>c</p></li>\n</ul>",
        "\"a\" list=1 style=-1 indent=1\n\"b\" list=2 style=-1 indent=2\n\"c\" list=1 style=-1 "
        "indent=1" },
    // The code frame must not take the nested list's only block: the list
    // would go, and its next item with it.
    { "CodeAloneInANestedItem",
        "<ol>\n<li><p>a</p>\n<ul>\n<li><pre><code>x\n</code></pre></li>\n<li><p>c</p></li>\n"
        "</ul></li>\n</ol>",
        "\"a\" list=1 style=-4 indent=1\n\"\" list=2 style=-1 indent=2\nframe blockcode c++\n  "
        "\"x\"\n"
        "\"\"\n\"\"\n\"c\" list=2 style=-1 indent=2" },
    // The block after the code frame is the one the next text takes: no
    // empty line in between.
    { "ListEndingInCode", "<ul>\n<li><p>a</p>\n<pre><code>x\n</code></pre></li>\n</ul>\n<p>b</p>",
        "\"a\" list=1 style=-1 indent=1\nframe blockcode c++\n  \"x\"\n\"\"\n\"b\"" },
    { "LooseItemWithTwoParagraphs", "<ul>\n<li><p>a</p>\n<p>b</p></li>\n<li><p>c</p></li>\n</ul>",
        "\"a\" list=1 style=-1 indent=1\n\"b\" blockindent=1\n\"c\" list=1 style=-1 indent=1" },
    { "Table",
        "<table><thead>\n<tr>\n<th>a</th>\n<th>b</th>\n</tr>\n</thead>\n\n<tbody>\n<tr>\n"
        "<td>1</td>\n<td>2</td>\n</tr>\n\n<tr>\n<td>3</td>\n<td>4</td>\n</tr>\n</tbody>\n"
        "</table>\n<p>after</p>",
        "\"\"\ntable 3x2\n  cell 0,0\n    \"a\"\n  cell 0,1\n    \"b\"\n  cell 1,0\n    \"1\"\n"
        "  cell 1,1\n    \"2\"\n  cell 2,0\n    \"3\"\n  cell 2,1\n    \"4\"\n\"\"\n\"after\"" },
    { "CodeInQuoteStaysInTheQuote",
        "<blockquote>\n<pre><code>x\n</code></pre>\n<p>b</p>\n</blockquote>",
        "\"\"\nframe quote\n  \"\"\n  frame blockcode c++\n    \"x\"\n  \"\"\n  \"b\"\n\"\"" },
};

INSTANTIATE_TEST_SUITE_P(Blocks, BlockStructure, testing::ValuesIn(kStructureCases),
    [](const testing::TestParamInfo<StructureCase> &info) { return std::string(info.param.name); });

} // namespace

namespace {

QTextFrame *FirstChildFrame(QTextDocument *document)
{
    const QList<QTextFrame *> frames = document->rootFrame()->childFrames();
    return frames.isEmpty() ? nullptr : frames.first();
}

TEST(BlockFormats, CodeFrameQuoteFrameAndRule)
{
    FakeEditorHost host;
    host.setWidth(640);
    pennaro::test::RenderPage(&host, "<pre><code class=\"language-js\">x\n</code></pre>");
    QTextFrameFormat code = FirstChildFrame(host.document())->frameFormat();
    EXPECT_EQ(code.background().color(), QColor("#fafafa"));
    EXPECT_EQ(code.leftMargin(), 10);
    EXPECT_EQ(code.rightMargin(), 10);
    EXPECT_EQ(code.bottomMargin(), 10);
    EXPECT_EQ(code.topMargin(), 10);
    EXPECT_EQ(code.width().rawValue(), 640);
    EXPECT_EQ(code.property(silk::FrameLanguageProperty).toString(), "js");

    FakeEditorHost quoteHost;
    pennaro::test::RenderPage(&quoteHost, "<blockquote><p>q</p></blockquote>");
    QTextFrameFormat quote = FirstChildFrame(quoteHost.document())->frameFormat();
    EXPECT_EQ(quote.property(silk::FrameTypeProperty).toString(), "quote");
    EXPECT_EQ(quote.background().color(), QColor("#fafafb"));
    EXPECT_EQ(quote.topMargin(), 10);
    EXPECT_EQ(quote.leftMargin(), 22);
    EXPECT_EQ(quote.rightMargin(), 10);

    FakeEditorHost ruleHost;
    pennaro::test::RenderPage(&ruleHost, "<hr/>");
    QTextFrameFormat rule = FirstChildFrame(ruleHost.document())->frameFormat();
    EXPECT_EQ(rule.height().rawValue(), 1);
    EXPECT_EQ(rule.background().color(), QColor("#999"));
    EXPECT_FALSE(rule.hasProperty(silk::FrameTypeProperty));
}

// A code frame remembers the info string it was written with (empty when
// none was); front matter is YAML code and an HTML block HTML code, each
// marked as what it is.
TEST(BlockFormats, CodeFrameKeepsItsInfoStringAndFrontMatterIsMarked)
{
    const struct
    {
        const char *xhtml;
        const char *language;
        const char *info;
        bool frontMatter;
    } cases[] = {
        { "<pre><code class=\"language-TSX\" data-info=\"TSX title=a\">x\n</code></pre>", "tsx",
            "TSX title=a", false },
        { "<pre><code class=\"language-js\">x\n</code></pre>", "js", "js", false },
        { "<pre><code>x\n</code></pre>", "c++", "", false },
        { "<pre class=\"front-matter\"><code>a: 1\n</code></pre>", "yaml", "", true },
        { "<pre class=\"html\"><code>&lt;hr&gt;\n</code></pre>", "html", "", false },
    };
    for (const auto &c : cases) {
        FakeEditorHost host;
        pennaro::test::RenderPage(&host, c.xhtml);
        const QTextFrameFormat format = FirstChildFrame(host.document())->frameFormat();
        EXPECT_EQ(format.property(silk::FrameLanguageProperty).toString(), c.language) << c.xhtml;
        ASSERT_TRUE(format.hasProperty(silk::CodeInfoProperty)) << c.xhtml;
        EXPECT_EQ(format.property(silk::CodeInfoProperty).toString(), c.info) << c.xhtml;
        EXPECT_EQ(format.boolProperty(silk::FrontMatterProperty), c.frontMatter) << c.xhtml;
        EXPECT_EQ(format.boolProperty(silk::HtmlBlockProperty),
            QByteArray(c.xhtml).contains("class=\"html\""))
            << c.xhtml;
    }
}

// Qt's list format has no first number: an ordered list keeps its own as a
// property, and only when it is not 1.
TEST(BlockFormats, OrderedListKeepsItsFirstNumber)
{
    for (const auto &[xhtml, start] :
        std::vector<std::pair<QByteArray, QVariant>> { { "<ol start=\"3\">\n<li>a</li>\n</ol>", 3 },
            { "<ol start=\"0\"><li>a</li></ol>", 0 }, { "<ol><li>a</li></ol>", QVariant() } }) {
        FakeEditorHost host;
        pennaro::test::RenderPage(&host, xhtml);
        const QTextList *list = host.document()->begin().textList();
        ASSERT_NE(list, nullptr) << xhtml.toStdString();
        EXPECT_EQ(list->format().property(silk::ListStartProperty), start) << xhtml.toStdString();
    }
}

// Each cell's blocks take their column's alignment; a column without one
// leaves the alignment unset, which is not the same as left.
TEST(BlockFormats, TableCellsTakeTheirColumnsAlignment)
{
    FakeEditorHost host;
    pennaro::test::RenderPage(&host,
        "<table><thead><tr><th style=\"text-align: left\">a</th><th style=\"text-align: "
        "center\">b</th><th style=\"text-align: right\">c</th><th>d</th></tr></thead>"
        "<tbody><tr><td style=\"text-align: left\">1</td><td style=\"text-align: center\">2"
        "</td><td style=\"text-align: right\">3</td><td>4</td></tr></tbody></table>");
    auto *table = qobject_cast<QTextTable *>(FirstChildFrame(host.document()));
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rows(), 2);
    ASSERT_EQ(table->columns(), 4);
    const Qt::Alignment expected[] = { Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight };
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QTextBlockFormat format
                = table->cellAt(row, column).begin().currentBlock().blockFormat();
            EXPECT_TRUE(format.hasProperty(QTextFormat::BlockAlignment)) << row << column;
            EXPECT_EQ(format.alignment(), expected[column]) << row << column;
        }
        EXPECT_FALSE(table->cellAt(row, 3).begin().currentBlock().blockFormat().hasProperty(
            QTextFormat::BlockAlignment));
    }
}

// A code or quote frame, or a table, inside a list item knows the level of
// that item's list; one in a quote inside an item belongs to the quote.
TEST(BlockFormats, FramesInListItemsKnowTheirListLevel)
{
    FakeEditorHost host;
    pennaro::test::RenderPage(&host,
        "<ul><li><p>a</p><ol><li><p>b</p><pre><code>x\n</code></pre></li></ol></li></ul>"
        "<pre><code>y\n</code></pre><ul><li><p>c</p><blockquote><pre><code>z\n</code></pre>"
        "</blockquote></li></ul>");
    std::vector<QVariant> levels;
    for (QTextFrame *frame : host.document()->rootFrame()->childFrames()) {
        levels.push_back(frame->frameFormat().property(silk::ListLevelProperty));
        for (QTextFrame *inner : frame->childFrames())
            levels.push_back(inner->frameFormat().property(silk::ListLevelProperty));
    }
    const std::vector<QVariant> expected { 2, QVariant(), 1, QVariant() };
    EXPECT_EQ(levels, expected);
}

TEST(BlockFormats, HeaderMarginsAndWeight)
{
    FakeEditorHost host;
    pennaro::test::RenderPage(&host, "<h1>a</h1>\n<h6>f</h6>\n<p>p</p>");
    const QTextBlock h1 = host.document()->begin();
    EXPECT_EQ(h1.blockFormat().topMargin(), 30);
    EXPECT_EQ(h1.blockFormat().bottomMargin(), 30);
    EXPECT_EQ(h1.begin().fragment().charFormat().fontWeight(), 75);
    const QTextBlock h6 = h1.next();
    EXPECT_EQ(h6.blockFormat().topMargin(), 5);
    EXPECT_DOUBLE_EQ(
        h6.begin().fragment().charFormat().doubleProperty(QTextFormat::FontPixelSize), 1.1 * 16);
    const QTextBlock paragraph = h6.next();
    EXPECT_EQ(paragraph.blockFormat().headingLevel(), 0);
    EXPECT_EQ(paragraph.blockFormat().topMargin(), 0);
    EXPECT_NE(paragraph.begin().fragment().charFormat().fontWeight(), 75);
}

TEST(BlockFormats, TableWidthFollowsTheEditorAndIsReappliedWhileTheTableLives)
{
    FakeEditorHost host;
    host.setWidth(500);
    pennaro::test::RenderPage(&host, "<table><thead><tr><th>a</th></tr></thead></table>");
    auto *table = qobject_cast<QTextTable *>(FirstChildFrame(host.document()));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->format().width().rawValue(), 496);
    EXPECT_EQ(table->format().cellPadding(), 10);
    QTextTableFormat narrowed = table->format();
    narrowed.setWidth(QTextLength(QTextLength::FixedLength, 100));
    table->setFormat(narrowed);
    EXPECT_TRUE(
        pennaro::test::WaitUntil([table] { return table->format().width().rawValue() == 496; }));
}

TEST(BlockFormats, TableClearedBeforeItsWidthTimerIsLeftAlone)
{
    FakeEditorHost host;
    pennaro::test::RenderPage(&host, "<table><thead><tr><th>a</th></tr></thead></table>");
    host.document()->clear();
    pennaro::test::WaitUntil([] { return false; }, 200);
    EXPECT_TRUE(host.document()->rootFrame()->childFrames().isEmpty());
}

// Markdown inserted where the user's cursor stands (paste, insert commands)
// keeps the text around it and leaves the cursor after what it inserted.
TEST(BlockInsertInPage, MultiLineMarkdownSplitsTheBlockAndContinuesAfterIt)
{
    FakeEditorHost host;
    QTextCursor cursor(host.document());
    cursor.insertText("hello world");
    cursor.insertBlock();
    cursor.insertText("last line");
    cursor.setPosition(5);
    MRendererTreeOptions options;
    options.deletePrevious = true;
    pennaro::test::RenderXhtml(&host, &cursor,
        "<p>one</p>\n<pre><code class=\"language-js\">x\n</code></pre>\n<p>two</p>", options);
    EXPECT_EQ(dumpDocument(host.document()).toStdString(),
        "\"helloone\"\nframe blockcode js\n  \"x\"\n\"\"\n\"two world\"\n\"last line\"");
    EXPECT_EQ(cursor.block().text(), "two world");
    EXPECT_EQ(cursor.positionInBlock(), 3);
}

TEST(BlockInsertInPage, CodeBlockAloneInTheMiddleOfALine)
{
    FakeEditorHost host;
    QTextCursor cursor(host.document());
    cursor.insertText("hello world");
    cursor.setPosition(5);
    MRendererTreeOptions options;
    options.deletePrevious = true;
    pennaro::test::RenderXhtml(&host, &cursor, "<pre><code>x\n</code></pre>", options);
    EXPECT_EQ(dumpDocument(host.document()).toStdString(),
        "\"hello\"\nframe blockcode c++\n  \"x\"\n\" world\"");
    EXPECT_EQ(cursor.block().text(), " world");
    EXPECT_EQ(cursor.positionInBlock(), 0);
}

// The editor inserts a code-block skeleton as a snippet: the cursor stays in
// the frame for the user to type the code.
TEST(BlockSnippet, CodeBlockLeavesTheCursorInItsFrame)
{
    FakeEditorHost host;
    QTextCursor cursor(host.document());
    cursor.insertText("a");
    cursor.insertBlock();
    MThemePrivate::setScale(1);
    insertNodeTreeSnippet(
        1, &host, &cursor, xhtmlToNodeTree("<pre><code class=\"language-sql\">\n</code></pre>"));
    ASSERT_NE(cursor.currentFrame(), host.document()->rootFrame());
    EXPECT_EQ(cursor.currentFrame()->frameFormat().property(silk::FrameLanguageProperty), "sql");
}

} // namespace
