// HTML of the editor document's exporter back to markdown, checked as text
// and, where levels and escapes matter, by reading the markdown back with
// the page parser.
#include "dom/mhtmldom.h"
#include "h2m/h2mnode.h"
#include "h2m/h2mspanwriter.h"
#include "h2m/h2mwriter.h"
#include "h2m/htmltomarkdown.h"
#include "parser/pagexhtml.h"
#include "render/debugobjectregistry.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

// Readable failures.
void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Pieces of HTML in the exporter's dialect.
const QString kBlockStyle = QStringLiteral(
    " style=\" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; "
    "-qt-block-indent:0; text-indent:0px;\"");

QString Doc(const QString &body)
{
    return QStringLiteral("<html><head><meta><meta http-equiv=\"Content-Type\" "
                          "content=\"text/html; charset=utf-8\" /></head><body style=\" "
                          "font-family:'Sans'; font-size:16px; font-weight:400; "
                          "font-style:normal;\">")
        + body + QStringLiteral("</body></html>");
}

QString P(const QString &inner)
{
    return QStringLiteral("\n<p") + kBlockStyle + QLatin1Char('>') + inner + QStringLiteral("</p>");
}

QString EmptyP()
{
    return QStringLiteral("\n<p style=\"-qt-paragraph-type:empty; margin-top:0px; "
                          "margin-bottom:0px; margin-left:0px; margin-right:0px; "
                          "-qt-block-indent:0; text-indent:0px;\"><br/></p>");
}

QString H(int level, const QString &inner)
{
    return QStringLiteral("\n<h%1").arg(level) + kBlockStyle + QLatin1Char('>') + inner
        + QStringLiteral("</h%1>").arg(level);
}

QString Span(const QString &style, const QString &text)
{
    return QStringLiteral("<span style=\"") + style + QStringLiteral("\">") + text
        + QStringLiteral("</span>");
}

const QString kBold = QStringLiteral(" font-weight:600;");
const QString kItalic = QStringLiteral(" font-style:italic;");
const QString kStrike = QStringLiteral(" text-decoration: line-through;");
const QString kUnderline = QStringLiteral(" text-decoration: underline;");
const QString kCode = QStringLiteral(" color:#1e6bb9; background-color:#fafafa;");
const QString kEscape = QStringLiteral(" background-color:#fafbfc;");

QString Frame(const QString &extraStyle, const QString &color, const QString &blocks)
{
    return QStringLiteral("\n<table style=\"-qt-table-type: frame;") + extraStyle
        + QStringLiteral(" margin-top:30px; margin-bottom:10px; margin-left:10px; "
                         "margin-right:10px;\" bgcolor=\"")
        + color + QStringLiteral("\">\n<tr>\n<td style=\"border: none;\">") + blocks
        + QStringLiteral("</td></tr></table>");
}

QString CodeFrame(const QString &language, const QStringList &lines)
{
    QString blocks;
    for (const QString &line : lines)
        blocks += line.isEmpty()
            ? EmptyP()
            : P(Span(QStringLiteral(" font-family:'Consolas';"), line.toHtmlEscaped()));
    return Frame(QStringLiteral("language: %1;").arg(language), QStringLiteral("#fafafa"), blocks);
}

QString Quote(const QString &blocks)
{
    return Frame(QString(), QStringLiteral("#fafafb"), blocks);
}

QString Table(const QList<QStringList> &rows)
{
    QString html = QStringLiteral("\n<table border=\"1\" style=\" border-color:#dfe2e5; "
                                  "border-style:solid;\" width=\"600\" cellspacing=\"0\" "
                                  "cellpadding=\"10\">");
    for (const QStringList &row : rows) {
        html += QStringLiteral("\n<tr>");
        for (const QString &cell : row)
            html += QStringLiteral("\n<td>") + (cell.isEmpty() ? QString() : P(cell))
                + QStringLiteral("</td>");
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

// One list of items; `indent` is the list's nesting level.
QString List(const char *tag, int indent, const QStringList &items, const QString &nested = {},
    int nestedAfter = -1)
{
    QString html = QStringLiteral("\n<%1 style=\"margin-top: 0px; margin-bottom: 0px; "
                                  "margin-left: 0px; margin-right: 0px; -qt-list-indent: %2;\">")
                       .arg(QLatin1String(tag))
                       .arg(indent);
    for (int i = 0; i < items.size(); ++i) {
        html += QStringLiteral("<li") + kBlockStyle + QLatin1Char('>') + items.at(i)
            + QStringLiteral("</li>");
        if (i == nestedAfter)
            html += nested;
    }
    return html + QStringLiteral("</%1>").arg(QLatin1String(tag));
}

QString Link(const QString &href, const QString &text)
{
    return QStringLiteral("<a href=\"%1\">").arg(href)
        + Span(QStringLiteral(" text-decoration: underline; color:#1e6bb8;"), text)
        + QStringLiteral("</a>");
}

QString Convert(const QString &body, int flags = 2)
{
    int mark = 0;
    return htmlToMarkdown(Doc(body), &mark, flags);
}

// Markdown read as the editor loads pages: what a save must survive.
std::string Xhtml(const QString &markdown)
{
    const QByteArray bytes = markdown.toUtf8();
    return renderEditorPageXhtml(
        bytes.constData(), static_cast<size_t>(bytes.size()), silk::isCharacterReferenceText);
}

// The parsed page of a markdown text, as a DOM.
silk::MHtmlTree ReadBack(const QString &markdown)
{
    return silk::parseHtmlFragment(QByteArray::fromStdString(Xhtml(markdown)));
}

const silk::MHtmlNode *Find(
    const silk::MHtmlNode *node, const std::function<bool(const silk::MHtmlNode &)> &match)
{
    if (match(*node))
        return node;
    for (const auto &child : node->children()) {
        if (const silk::MHtmlNode *found = Find(child, match))
            return found;
    }
    return nullptr;
}

int CountTags(const silk::MHtmlNode *node, const char *tag)
{
    int count = node->tag() == tag ? 1 : 0;
    for (const auto &child : node->children())
        count += CountTags(child, tag);
    return count;
}

// Depth of `tag` elements nested in one another.
int NestingDepth(const silk::MHtmlNode *node, const char *tag)
{
    int deepest = 0;
    for (const auto &child : node->children())
        deepest = std::max(deepest, NestingDepth(child, tag));
    return deepest + (node->tag() == tag ? 1 : 0);
}

// The text of the element that holds `text`, read back from the markdown.
QString ElementText(const silk::MHtmlNode *root, const char *tag)
{
    const silk::MHtmlNode *element
        = Find(root, [tag](const silk::MHtmlNode &node) { return node.tag() == tag; });
    return element ? QString::fromUtf8(element->innerText()) : QStringLiteral("<none>");
}

// The text of every text node inside a `tag` element, in order.
QString TextUnder(const silk::MHtmlNode *node, const char *tag, bool inside = false)
{
    if (node->kind() == silk::MHtmlNode::Text)
        return inside ? QString::fromUtf8(node->text()) : QString();
    QString text;
    for (const auto &child : node->children())
        text += TextUnder(child, tag, inside || node->tag() == tag);
    return text;
}

struct H2MCase
{
    const char *name;
    QString body;
    QString markdown;
    int flags = 2;
};

// Every example of the converter's contract.
std::vector<H2MCase> ContractCases()
{
    const QString a = QStringLiteral("a");
    return {
        { "TwoParagraphs", P(a) + P(QStringLiteral("b")), QStringLiteral("a\n\nb\n\n") },
        { "HeadingDropsItsBold", H(2, Span(kBold + QStringLiteral(" font-size:28px;"), "Title")),
            QStringLiteral("## Title\n\n") },
        { "ItalicAndBold", P(Span(kBold + kItalic, "x")), QStringLiteral("***x***") + "\n\n" },
        { "CodeFrame", CodeFrame("js", { "a", "b" }), QStringLiteral("``` js\na\nb\n```\n\n") },
        { "QuoteFrame", Quote(P("text")), QStringLiteral("> text\n\n") },
        { "EmptyParagraphBeforeText", EmptyP() + P("b"), QStringLiteral("<br/>\n\nb\n\n") },
        { "EmptyParagraphInCode", CodeFrame("js", { "a", "", "b" }),
            QStringLiteral("``` js\na\n\nb\n```\n\n") },
        { "Table", Table({ { "a", "b" }, { "c", "d" } }),
            QStringLiteral("| a | b | \n| --- | --- |\n| c | d | \n\n") },
        { "OrderedList", List("ol", 1, { "a", "b" }), QStringLiteral("1. a\n2. b\n\n") },
        { "OrderedListOneBlock", List("ol", 1, { "a", "b" }), QStringLiteral("a\nb\n\n"), 1 },
        { "Link", P(Link("x", "site")), QStringLiteral("[site](x)\n\n") },
        { "Picture",
            P("<img src=\"p.png\" type=\"image\" alt=\"cat\" width=\"10\" height=\"5\" />"),
            QStringLiteral("![cat](p.png)\n\n") },
        { "SpanFormula",
            P("<img src=\"img_mathjax_1\" type=\"math\" alt=\" x^2 \" mathtype=\"span\" "
              "width=\"10\" height=\"5\" style=\"vertical-align: middle;\" />"),
            QStringLiteral("$ x^2 $\n\n") },
        // Line ends at a formula's edges are layout.
        { "SpanFormulaLineEndsAtItsEdges",
            P("<img type=\"math\" alt=\"\n x^2\n\" mathtype=\"span\" />"),
            QStringLiteral("$x^2$\n\n") },
        { "BlockFormulaOneLine", P("<img type=\"math\" alt=\"a+b\" mathtype=\"block\" />"),
            QStringLiteral("$$a+b$$\n\n") },
        { "BlockFormulaLines", P("<img type=\"math\" alt=\"a\nb\" mathtype=\"block\" />"),
            QStringLiteral("$$\na\nb\n$$\n\n") },
        // A formula line that would read as block syntax is indented.
        { "FormulaLinesLikeBlocks",
            P("<img type=\"math\" alt=\"# a\n  - b\n\\c\n\" mathtype=\"block\" />"
              " and <img type=\"math\" alt=\"d\n|-\" mathtype=\"span\" />"),
            QStringLiteral("$$\n    # a\n    - b\n\\c\n$$ and $d\n    |-$\n\n") },
        { "UnderlineIsBareText", P(Span(kUnderline, "u")), QStringLiteral("u\n\n") },
        { "Strike", P(Span(kStrike, "s")), QStringLiteral("~~s~~\n\n") },
        { "HorizontalRule",
            QStringLiteral("\n<table height=\"1\" bgcolor=\"#999999\"><tr><td></td></tr></table>"),
            QStringLiteral("---\n\n") },
    };
}

class ContractTest : public ::testing::TestWithParam<H2MCase>
{
};

TEST_P(ContractTest, WritesMarkdown)
{
    const H2MCase &c = GetParam();
    EXPECT_EQ(Convert(c.body, c.flags).toStdString(), c.markdown.toStdString());
}

INSTANTIATE_TEST_SUITE_P(HtmlToMarkdown, ContractTest, ::testing::ValuesIn(ContractCases()),
    [](const auto &info) { return std::string(info.param.name); });

TEST(HtmlToMarkdown, FragmentUsesTheWholeDocumentMode)
{
    EXPECT_EQ(htmlFragmentToMarkdown(List("ul", 1, { "a" })), QStringLiteral("- a\n\n"));
}

// The writer marks a line it writes lazily with a noncharacter; page text
// that holds one at a line's start in a quote stays in the quote, whole.
TEST(HtmlToMarkdown, NoncharacterOpeningAQuotesLineStaysInTheQuote)
{
    const QString nonchar(QChar(0xFDD0));
    const QString markdown = Convert(Quote(QStringLiteral("<p>a<br/>") + nonchar + QStringLiteral("b</p>")));
    EXPECT_FALSE(markdown.contains(QLatin1String("\n") + nonchar)) << markdown.toStdString();
    EXPECT_TRUE(markdown.contains(QStringLiteral("> ") + nonchar + QLatin1Char('b'))
        || markdown.contains(QStringLiteral("> \uFFFDb")))
        << markdown.toStdString();
}

TEST(HtmlToMarkdown, LeavesNoConverterNodeAlive)
{
    DebugObjectRegistry::track();
    Convert(Quote(List("ul", 1, { Span(kBold, "a") })) + Table({ { "a" } }));
    EXPECT_EQ(DebugObjectRegistry::count(QStringLiteral("H2MNode")), 0);
    EXPECT_EQ(DebugObjectRegistry::count(QStringLiteral("H2MTextNode")), 0);
}

TEST(HtmlToMarkdown, MarkMovesOnlyBySyntax)
{
    int mark = 3;
    EXPECT_EQ(htmlToMarkdown(Doc(H(1, "abcde")), &mark, 2), QStringLiteral("# abcde\n\n"));
    EXPECT_EQ(mark, 5);
    int zero = 0;
    htmlToMarkdown(Doc(H(1, "abcde")), &zero, 2);
    EXPECT_EQ(zero, 0);
    int escaped = 2;
    htmlToMarkdown(Doc(P(QStringLiteral("a") + Span(kEscape, "**") + "b")), &escaped, 2);
    EXPECT_EQ(escaped, 3) << "one backslash stands before the caret";
    EXPECT_EQ(htmlToMarkdown(Doc(P("a")), nullptr, 2), QStringLiteral("a\n\n"));
}

// --- Escapes ---------------------------------------------------------------

TEST(HtmlToMarkdown, EscapesEveryCharacterOfAnEscapedRun)
{
    const QString markdown
        = Convert(P(Span(kEscape, "**") + QStringLiteral("b") + Span(kEscape, "**")));
    EXPECT_EQ(markdown, QStringLiteral("\\*\\*b\\*\\*\n\n"));
    EXPECT_EQ(ElementText(ReadBack(markdown).get(), "p"), QStringLiteral("**b**"));
    EXPECT_EQ(CountTags(ReadBack(markdown).get(), "strong"), 0);
}

// Plain text that would read back as syntax is escaped where it would, and
// reads back as the same plain text.
TEST(HtmlToMarkdown, PlainTextReadsBackAsPlainText)
{
    const QStringList texts = {
        QStringLiteral("2*3*4"),
        QStringLiteral("a `b` c"),
        QStringLiteral("[x](y) and !\\[p](q) and ![p]"),
        QStringLiteral("[ref]: http://x"),
        QStringLiteral("<b>bold</b> & <!-- c -->"),
        QStringLiteral("&amp; &#124; &copy;"),
        QStringLiteral("a ~~b~~ c"),
        QStringLiteral("x^2 and y^(3)"),
        QStringLiteral("$5 and $6"),
        QStringLiteral("# not a heading"),
        QStringLiteral("> not a quote"),
        QStringLiteral("- not a list"),
        QStringLiteral("+ not a list"),
        QStringLiteral("* not a list"),
        QStringLiteral("12. not a list"),
        QStringLiteral("---"),
        QStringLiteral("***"),
        QStringLiteral("back\\slash\\*"),
        QStringLiteral("\\(x\\) \\[y\\]"),
        QStringLiteral("snake_case_name and 3 * 4 and a ~ b"),
        QStringLiteral("<http://x.org> <a@b.c>"),
    };
    for (const QString &text : texts) {
        const QString markdown = Convert(P(text.toHtmlEscaped()));
        const auto root = ReadBack(markdown);
        EXPECT_EQ(ElementText(root.get(), "p"), text) << markdown.toStdString();
        for (const char *tag : { "strong", "em", "del", "code", "a", "img", "time", "sup", "h1",
                 "ul", "ol", "blockquote", "hr", "pre" })
            EXPECT_EQ(CountTags(root.get(), tag), 0) << tag << " in " << markdown.toStdString();
    }
}

TEST(HtmlToMarkdown, SafeTextIsNotEscaped)
{
    EXPECT_EQ(Convert(P("a * b, snake_case, 5 $ and a ~ b [ ] c")),
        QStringLiteral("a * b, snake_case, 5 $ and a ~ b [ ] c\n\n"));
    EXPECT_EQ(Convert(P("2*3")), QStringLiteral("2*3\n\n"));
    // Markers the parser would not read as emphasis stay as they are.
    EXPECT_EQ(
        Convert(P("**not bold **x and a_b_c")), QStringLiteral("**not bold **x and a_b_c\n\n"));
}

// --- Markers -----------------------------------------------------------------

TEST(HtmlToMarkdown, CodeMarkerIsInnermost)
{
    const QString markdown = Convert(P(Span(kBold + kCode, "x")));
    EXPECT_EQ(markdown, QStringLiteral("**`x`**\n\n"));
    const auto root = ReadBack(markdown);
    EXPECT_EQ(ElementText(root.get(), "code"), QStringLiteral("x"));
    EXPECT_EQ(ElementText(root.get(), "strong"), QStringLiteral("x"));
}

TEST(HtmlToMarkdown, SpacesMoveOutsideMarkers)
{
    EXPECT_EQ(Convert(P(QStringLiteral("a") + Span(kBold, " b ") + QStringLiteral("c"))),
        QStringLiteral("a **b** c\n\n"));
}

// The blanks of code are its own: they stay inside, padded where a reader
// would take one off each side.
TEST(HtmlToMarkdown, CodeKeepsItsEdgeBlanks)
{
    const struct
    {
        const char *code;
        const char *markdown;
    } cases[] = {
        { " x ", "a`  x  `c\n\n" },
        { "x ", "a`x `c\n\n" },
        { " x", "a` x`c\n\n" },
        { " ", "a` `c\n\n" },
        { "`x`", "a`` `x` ``c\n\n" },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Convert(P(QStringLiteral("a") + Span(kCode, c.code) + QStringLiteral("c"))),
            QString::fromUtf8(c.markdown))
            << c.code;
    }
}

TEST(HtmlToMarkdown, NeighbouringRunsShareMarkers)
{
    struct Case
    {
        QString html;
        const char *strong;
        const char *em;
    };
    const std::vector<Case> cases = {
        { Span(kBold + kItalic, "a") + Span(kItalic, "b"), "a", "ab" },
        { Span(kItalic, "a") + Span(kBold + kItalic, "b"), "b", "ab" },
        { Span(kBold + kItalic, "a") + Span(kBold, "b"), "ab", "a" },
        { Span(kBold, "a") + Span(kItalic, "b"), "a", "b" },
        { Span(kItalic, "a") + Span(kBold, "b"), "b", "a" },
        { Span(kBold, "a ") + Span(kBold + kItalic, "b") + Span(kBold, " c"), "a b c", "b" },
        // An italic closing with the bold it opened in.
        { Span(kBold, "a") + Span(kBold + kItalic, "b"), "ab", "b" },
        { Span(kBold, "a ") + Span(kBold + kItalic, "b") + Span(kStrike, "c"), "ab", "b" },
        { Span(kBold, "a") + Span(kBold + kItalic, "b") + "<br/>" + Span(kBold, "c"), "abc", "b" },
    };
    for (const Case &c : cases) {
        const QString markdown = Convert(P(c.html));
        const auto root = ReadBack(markdown);
        EXPECT_EQ(TextUnder(root.get(), "strong"), QString::fromUtf8(c.strong))
            << markdown.toStdString() << Xhtml(markdown);
        EXPECT_EQ(TextUnder(root.get(), "em"), QString::fromUtf8(c.em))
            << markdown.toStdString() << Xhtml(markdown);
    }
}

TEST(HtmlToMarkdown, OpenMarkersStayOpenWhereTheParserAllows)
{
    EXPECT_EQ(Convert(P(Span(kBold, "a ") + Span(kBold + kStrike, "b"))),
        QStringLiteral("**a ~~b~~**\n\n"));
    EXPECT_EQ(Convert(P(Span(kStrike, "a ") + Span(kBold + kStrike, "b"))),
        QStringLiteral("~~a **b**~~\n\n"));
    // A bold right inside an italic is not read back: the italic closes.
    EXPECT_EQ(Convert(P(Span(kItalic, "a") + Span(kBold + kItalic, "b") + Span(kItalic, "c"))),
        QStringLiteral("*a****b****c*\n\n"));
}

TEST(HtmlToMarkdown, SpacesBetweenRunsKeepTheirOwnFormat)
{
    const QString markdown = Convert(P(Span(kBold, "a") + " " + Span(kBold, "b")));
    EXPECT_EQ(markdown, QStringLiteral("**a** **b**\n\n"));
    EXPECT_EQ(Convert(P(Span(kBold, "a b"))), QStringLiteral("**a b**\n\n"));
}

TEST(HtmlToMarkdown, ParagraphKeepsTrailingSpacesAndItsLastBackslash)
{
    EXPECT_EQ(Convert(P("a  ")), QStringLiteral("a  \n\n"));
    EXPECT_EQ(Convert(H(1, "C\\")), QStringLiteral("# C\\\n\n"));
    EXPECT_EQ(
        Convert(P(QStringLiteral("a\\") + Span(kBold, "b"))), QStringLiteral("a\\\\**b**\n\n"));
}

// A link's text that ends with a line feed closes before it: a backslash
// before the line feed stands before the "]", which it would escape.
TEST(HtmlToMarkdown, BackslashEndingALinksTextBeforeItsLineFeed)
{
    const QString soft = QStringLiteral("<br type=\"soft\"/>");
    for (const QString &text : { QStringLiteral("a\\"), QStringLiteral("\\") }) {
        const QString markdown = Convert(P(Link("/u", text + soft)));
        EXPECT_TRUE(markdown.startsWith(QStringLiteral("[") + text + QStringLiteral("\\](/u)")))
            << markdown.toStdString();
        EXPECT_EQ(ElementText(ReadBack(markdown).get(), "a"), text) << markdown.toStdString();
    }
}

// A soft break is the line feed the page was wrapped with; a hard one ends
// its line with two spaces. Both stay inside their block, at the block's
// continuation indent.
TEST(HtmlToMarkdown, LineBreaksStayInsideTheirBlock)
{
    const QString soft = QStringLiteral("<br type=\"soft\"/>");
    const QString hard = QStringLiteral("<br/>");
    const struct
    {
        QString body;
        QString markdown;
        int blocks; // paragraphs, items and headings read back
    } cases[] = {
        { P("wrapped " + soft + "paragraph" + hard + "broken"), "wrapped\nparagraph  \nbroken\n\n",
            1 },
        { List("ul", 1, { "item" + soft + "wrapped", "second" }), "- item\n  wrapped\n- second\n\n",
            2 },
        { List("ol", 1, { "one" + hard + "broken" }), "1. one  \n   broken\n\n", 1 },
        { List("ul", 1, { "a" }) + List("ul", 2, { "nested" + soft + "wrapped" }),
            "- a\n    - nested\n      wrapped\n\n", 2 },
        { Quote(P("quoted" + soft + "lines")), "> quoted\n> lines\n\n", 1 },
        { P(Span(kBold, "bold " + soft + "run")), "**bold\nrun**\n\n", 1 },
        // A heading of two lines keeps them, under an underline.
        { H(2, "a" + soft + "b"), "a\nb\n---\n\n", 1 },
        { H(3, "a" + soft + "b"), "### a b\n\n", 1 },
        // A heading's break is a space, which a link's text holds too: the
        // link around it stays one.
        { H(3, Link("/u", "a" + hard + "b")), "### [a b](/u)\n\n", 1 },
        // A line that would read as block syntax is escaped.
        { P("a" + soft + "# b" + soft + "===" + soft + "- c" + soft + "2. d"),
            "a\n\\# b\n\\===\n\\- c\n2\\. d\n\n", 1 },
        // Under a line of cells, a line of dashes and pipes would make a
        // table; after a hard break too, as would an underline.
        { P("a|b" + soft + "-|-"), "a|b\n\\-|-\n\n", 1 },
        { P("a|" + hard + "|:-" + hard + "==="), "a|  \n\\|:-  \n\\===\n\n", 1 },
        // Code cannot be escaped: such a line of it is indented instead, and
        // so is a fence that closes it at a line's start.
        { P("|" + Span(kCode, "x") + Span(kCode, soft) + Span(kCode, "-|") + Span(kCode, soft)),
            "|`x\n    -|\n    `\n\n", 1 },
        { P(Span(kCode, "a") + Span(kCode, soft) + Span(kCode, "# b") + Span(kCode, soft)
              + Span(kCode, "c")),
            "`a\n    # b\nc`\n\n", 1 },
        // Three backticks opening the block with none after them on its
        // line would open fenced code: the code ends with that line.
        { P(Span(kCode, "a") + Span(kCode, soft) + Span(kCode, "` ``")),
            "`a`\n``` ` `` ```\n\n", 1 },
        // So where the fence is three long to pair with no backticks of a
        // picture's.
        { P(Span(kCode, "a") + Span(kCode, soft) + Span(kCode, "` b") + " "
              + "<img src=\"p\" type=\"image\" alt=\"``\" />"),
            "`a`\n``` ` b ``` ![``](p)\n\n", 1 },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Convert(c.body).toStdString(), c.markdown.toStdString());
        const auto root = ReadBack(c.markdown);
        EXPECT_EQ(
            CountTags(root.get(), "p") + CountTags(root.get(), "li") + CountTags(root.get(), "h2")
                + CountTags(root.get(), "h3"),
            c.blocks)
            << c.markdown.toStdString();
    }
}

// A link that shows its own address is an autolink again, written as it
// stands; one with other text, a title or formats is an inline link.
TEST(HtmlToMarkdown, AutolinksKeepTheirForm)
{
    const QString markdown = Convert(P(Link("http://a.b/\\_x*y", "http://a.b/\\_x*y")
        + QStringLiteral(" ") + Link("mailto:me_1@x.org", "me_1@x.org") + QStringLiteral(" ")
        + Link("mailto:me@x.org", "mailto:me@x.org") + QStringLiteral(" ")
        + Link("http://a.b/", "other") + QStringLiteral(" ")
        + QStringLiteral("<a href=\"http://a.b/\">")
        + Span(kBold + QStringLiteral(" color:#1e6bb8;"), "http://a.b/") + QStringLiteral("</a>")));
    EXPECT_EQ(markdown.toStdString(),
        "<http://a.b/\\_x*y> <me_1@x.org> <mailto:me@x.org> [other](http://a.b/) "
        "[**http://a.b/**](http://a.b/)\n\n");
    const auto root = ReadBack(markdown);
    EXPECT_EQ(CountTags(root.get(), "a"), 5) << Xhtml(markdown);
    EXPECT_EQ(ElementText(root.get(), "a"), QStringLiteral("http://a.b/\\_x*y"));
}

TEST(HtmlToMarkdown, LinkSpansItsRunsOnce)
{
    EXPECT_EQ(Convert(P(Link("u", "a") + QStringLiteral("<a href=\"u\">")
                  + Span(kBold + QStringLiteral(" color:#1e6bb8;"), "b") + QStringLiteral("</a>"))),
        QStringLiteral("[a**b**](u)\n\n"));
}

TEST(HtmlToMarkdown, InlineCodeWithBackticksGetsALongerMarker)
{
    const QString markdown = Convert(P(Span(kCode, "a`b")));
    EXPECT_EQ(markdown, QStringLiteral("``a`b``\n\n"));
    EXPECT_EQ(ElementText(ReadBack(markdown).get(), "code"), QStringLiteral("a`b"));
}

// --- Lists -------------------------------------------------------------------

TEST(HtmlToMarkdown, NestedListsReadBackAtTheirLevels)
{
    const QString level3 = List("ol", 3, { "c" });
    const QString level2 = List("ul", 2, { "b" }, level3, 0);
    const QString html = List("ul", 1, { "a", "d" }, level2, 0);
    const QString markdown = Convert(html);
    EXPECT_EQ(markdown, QStringLiteral("- a\n    - b\n        1. c\n- d\n\n"));
    const auto root = ReadBack(markdown);
    EXPECT_EQ(NestingDepth(root.get(), "li"), 3) << Xhtml(markdown);
    EXPECT_EQ(CountTags(root.get(), "ol"), 1);
    EXPECT_EQ(CountTags(root.get(), "li"), 4);
}

TEST(HtmlToMarkdown, OrderedListKeepsCountingAfterANestedList)
{
    const QString html = List("ol", 1, { "a", "c" }, List("ul", 2, { "b" }), 0);
    EXPECT_EQ(Convert(html), QStringLiteral("1. a\n    - b\n2. c\n\n"));
}

TEST(HtmlToMarkdown, LaterParagraphOfAnItemStaysInTheList)
{
    const QString paragraph = QStringLiteral("\n<p style=\" margin-top:0px; -qt-block-indent:1; "
                                             "text-indent:0px;\">more</p>");
    const QString markdown = Convert(List("ol", 1, { "a", "b" }, paragraph, 0));
    EXPECT_EQ(markdown, QStringLiteral("1. a\n\n    more\n\n2. b\n\n"));
    const auto root = ReadBack(markdown);
    EXPECT_EQ(CountTags(root.get(), "li"), 2) << Xhtml(markdown);
    EXPECT_EQ(CountTags(root.get(), "ol"), 1);
}

TEST(HtmlToMarkdown, CodeBetweenItemsStaysInTheItemBefore)
{
    // Loading leaves an empty block after the frame; the list cannot hold it.
    const QString between = CodeFrame("sh", { "make", "\tinstall" }) + EmptyP();
    const QString markdown = Convert(List("ul", 1, { "build:", "run" }, between, 0));
    EXPECT_EQ(markdown.toStdString(),
        "- build:\n\n    ``` sh\n    make\n    \tinstall\n    ```\n\n- run\n\n");
    const auto root = ReadBack(markdown);
    const silk::MHtmlNode *item
        = Find(root.get(), [](const silk::MHtmlNode &n) { return n.tag() == "li"; });
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(ElementText(item, "code"), QStringLiteral("make\n\tinstall\n")) << Xhtml(markdown);
    EXPECT_EQ(CountTags(root.get(), "li"), 2);
    EXPECT_EQ(CountTags(root.get(), "ul"), 1);
}

// A frame loaded inside an item carries the item's list level: after the
// list's last item, with nothing after it to show where it belongs, it is
// written inside that item all the same. Without the level it follows the list.
TEST(HtmlToMarkdown, CodeLoadedInTheLastItemStaysInIt)
{
    QString frame = CodeFrame("json", { "\"glob\": 1" });
    const QString outside = Convert(List("ul", 1, { "item" }) + frame);
    EXPECT_EQ(outside.toStdString(), "- item\n\n``` json\n\"glob\": 1\n```\n\n");
    frame.replace(QStringLiteral(" bgcolor="), QStringLiteral(" list-level=\"1\" bgcolor="));
    const QString markdown = Convert(List("ul", 1, { "item" }) + frame + EmptyP());
    EXPECT_EQ(markdown.toStdString(), "- item\n\n    ``` json\n    \"glob\": 1\n    ```\n\n");
    const auto root = ReadBack(markdown);
    const silk::MHtmlNode *item
        = Find(root.get(), [](const silk::MHtmlNode &n) { return n.tag() == "li"; });
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(ElementText(item, "code"), QStringLiteral("\"glob\": 1\n")) << Xhtml(markdown);
}

TEST(HtmlToMarkdown, TwoListsStayTwoLists)
{
    const QString markdown = Convert(List("ul", 1, { "a" }) + List("ol", 1, { "b" }));
    EXPECT_EQ(markdown, QStringLiteral("- a\n\n1. b\n\n"));
    const auto root = ReadBack(markdown);
    EXPECT_EQ(CountTags(root.get(), "ul"), 1);
    EXPECT_EQ(CountTags(root.get(), "ol"), 1);
}

// Two bulleted lists in a row are written with different bullets, or a
// reader takes them for one list; an ordered list keeps its first number.
TEST(HtmlToMarkdown, ListsKeepTheirBoundariesAndNumbers)
{
    const QString markdown
        = Convert(List("ul", 1, { "a" }) + List("ul", 1, { "b" }) + List("ul", 1, { "c" }));
    EXPECT_EQ(markdown, QStringLiteral("- a\n\n* b\n\n- c\n\n"));
    EXPECT_EQ(CountTags(ReadBack(markdown).get(), "ul"), 3);
    QString ordered = List("ol", 1, { "third", "fourth" });
    ordered.replace(QStringLiteral("<ol "), QStringLiteral("<ol start=\"3\" "));
    EXPECT_EQ(Convert(ordered), QStringLiteral("3. third\n4. fourth\n\n"));
    QString zero = List("ol", 1, { "zero" });
    zero.replace(QStringLiteral("<ol "), QStringLiteral("<ol start=\"0\" "));
    EXPECT_EQ(Convert(zero), QStringLiteral("0. zero\n\n"));
}

// An item that is a heading keeps its marker after the item's.
TEST(HtmlToMarkdown, HeadingInAnItemStaysAHeading)
{
    QString list = List("ul", 1, { Span(kBold, "Title"), "plain" });
    list.insert(list.indexOf(QStringLiteral("<li")) + 3, QStringLiteral(" heading=\"2\""));
    EXPECT_EQ(Convert(list), QStringLiteral("- ## Title\n- plain\n\n"));
}

// A nested list whose first item is empty starts after a blank line: an
// empty item cannot break into the text of the item above.
TEST(HtmlToMarkdown, EmptyFirstNestedItemFollowsABlankLine)
{
    const QString markdown = Convert(List("ol", 1, { "step" }, List("ul", 2, { "" }), 0));
    EXPECT_EQ(markdown, QStringLiteral("1. step\n\n    - \n\n"));
    EXPECT_EQ(NestingDepth(ReadBack(markdown).get(), "li"), 2);
}

TEST(HtmlToMarkdown, OneBlockListKeepsIndentationWithoutMarkers)
{
    EXPECT_EQ(Convert(List("ul", 2, { "b" }), 1), QStringLiteral("    b\n\n"));
}

TEST(HtmlToMarkdown, ListItemTextKeepsSpacesBetweenRuns)
{
    EXPECT_EQ(Convert(List("ul", 1, { QStringLiteral("a ") + Span(kBold, "b") })),
        QStringLiteral("- a **b**\n\n"));
}

// --- Quotes ------------------------------------------------------------------

TEST(HtmlToMarkdown, EveryLineInsideAQuoteStaysInIt)
{
    const QString inner = Quote(P("q"));
    const QString html
        = Quote(H(2, "h") + List("ul", 1, { "a", "b" }) + CodeFrame("js", { "x", "", "  y" })
              + Table({ { "a", "b" }, { "c", "d" } }) + inner + P("c"))
        + P("after");
    const QString markdown = Convert(html);
    EXPECT_EQ(markdown.toStdString(),
        "> ## h\n>\n> - a\n> - b\n>\n> ``` js\n> x\n>\n>   y\n> ```\n>\n"
        "> | a | b | \n> | --- | --- |\n> | c | d | \n>\n> > q\n>\n> c\n\nafter\n\n");
    const auto root = ReadBack(markdown);
    const silk::MHtmlNode *quote
        = Find(root.get(), [](const silk::MHtmlNode &n) { return n.tag() == "blockquote"; });
    ASSERT_NE(quote, nullptr) << Xhtml(markdown);
    for (const char *tag : { "h2", "ul", "pre", "table" })
        EXPECT_EQ(CountTags(quote, tag), 1) << tag << Xhtml(markdown);
    EXPECT_EQ(NestingDepth(root.get(), "blockquote"), 2);
    EXPECT_EQ(ElementText(quote, "pre"), QStringLiteral("x\n\n  y\n"));
    // The paragraph after the quote is outside it.
    EXPECT_EQ(CountTags(root.get(), "p") - CountTags(quote, "p"), 1);
}

TEST(HtmlToMarkdown, EmptyBlocksClosingAQuoteAreNotWritten)
{
    EXPECT_EQ(Convert(Quote(P("a") + Quote(P("b")) + EmptyP()) + P("c")),
        QStringLiteral("> a\n>\n> > b\n\nc\n\n"));
}

// Loading leaves one empty block after a quote's last heading, list or
// frame; the empty blocks after that one are the user's and are kept.
TEST(HtmlToMarkdown, EmptyBlocksAfterTheLastNonParagraphOfAQuoteAreKept)
{
    const struct
    {
        QString last;
        QString markdown;
    } cases[] = {
        { List("ul", 1, { "a" }), QStringLiteral("> - a\n>\n> <br/><br/>\n\nc\n\n") },
        { H(2, QStringLiteral("h")), QStringLiteral("> ## h\n>\n> <br/><br/>\n\nc\n\n") },
        { CodeFrame(QStringLiteral("js"), { QStringLiteral("x") }),
            QStringLiteral("> ``` js\n> x\n> ```\n>\n> <br/><br/>\n\nc\n\n") },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Convert(Quote(c.last + EmptyP() + EmptyP() + EmptyP()) + P("c")), c.markdown);
        // The one empty block loading leaves is all there is: nothing written.
        EXPECT_FALSE(Convert(Quote(c.last + EmptyP())).contains(QLatin1String("<br/>")));
    }
    // After a paragraph they cannot be written as blocks that read back alike.
    EXPECT_EQ(Convert(Quote(P("a") + EmptyP() + EmptyP())), QStringLiteral("> a\n\n"));
}

TEST(HtmlToMarkdown, EmptyParagraphInsideAQuoteIsKept)
{
    EXPECT_EQ(Convert(Quote(P("a") + EmptyP() + P("b"))), QStringLiteral("> a\n>\n> <br/>\n>\n> b\n\n"));
}

// --- Tables ------------------------------------------------------------------

TEST(HtmlToMarkdown, PipesInCellsStayInTheirCell)
{
    const QString markdown = Convert(Table({ { "a|b", "c" }, { "d|e", "f" } }));
    EXPECT_EQ(markdown, QStringLiteral("| a&#124;b | c | \n| --- | --- |\n| d\\|e | f | \n\n"));
    const auto root = ReadBack(markdown);
    EXPECT_EQ(CountTags(root.get(), "th"), 2) << Xhtml(markdown);
    EXPECT_EQ(CountTags(root.get(), "td"), 2);
    EXPECT_EQ(ElementText(root.get(), "th"), QStringLiteral("a|b"));
    EXPECT_EQ(ElementText(root.get(), "td"), QStringLiteral("d|e"));
}

// The header row's cells say how each column is aligned; a left alignment
// given to the cell is one too, and no alignment is none.
// The page reads a code span over the bars between cells: a cell's
// backtick that one of a later cell, or the fence of its code, could close
// is escaped; with none after it, it stays as it is.
TEST(HtmlToMarkdown, BackticksInCellsStayInTheirCell)
{
    const QString markdown = Convert(Table({ { "h", "i", "j" }, { "`", "a", Span(kCode, "x") },
        { "`", "```", "b" }, { "c", "`", "d" } }));
    EXPECT_EQ(markdown.toStdString(),
        "| h | i | j | \n| --- | --- | --- |\n| \\` | a | `x` | \n| \\` | \\`\\`\\` | b | \n"
        "| c | ` | d | \n\n");
    const auto root = ReadBack(markdown);
    EXPECT_EQ(CountTags(root.get(), "td"), 9) << Xhtml(markdown);
}

TEST(HtmlToMarkdown, TableColumnsKeepTheirAlignment)
{
    QString html = Table({ { "l", "c", "r", "n" }, { "1", "2", "3", "4" } });
    for (const char *align : { "left", "center", "right" })
        html.replace(html.indexOf(QStringLiteral("<p style")), 2,
            QStringLiteral("<p align=\"%1\"").arg(QLatin1String(align)));
    const QString markdown = Convert(html);
    EXPECT_EQ(markdown.toStdString(),
        "| l | c | r | n | \n| :-- | :-: | --: | --- |\n| 1 | 2 | 3 | 4 | \n\n");
    const auto root = ReadBack(markdown);
    const silk::MHtmlNode *centre = Find(root.get(),
        [](const silk::MHtmlNode &n) { return n.tag() == "th" && n.innerText() == "c"; });
    ASSERT_NE(centre, nullptr) << Xhtml(markdown);
    EXPECT_EQ(centre->attribute("style"), QByteArray("text-align: center"));
}

// --- Code --------------------------------------------------------------------

TEST(HtmlToMarkdown, CodeIsByteExactInsideALongerFence)
{
    const QStringList lines = { QStringLiteral("\tint a;  "), QStringLiteral("    ```"),
        QStringLiteral("# not a heading"), QStringLiteral("x ```` y"), QStringLiteral("*a* <b>") };
    const QString markdown = Convert(CodeFrame("c++", lines));
    EXPECT_EQ(markdown, QStringLiteral("````` c++\n") + lines.join('\n') + "\n`````\n\n");
    EXPECT_EQ(ElementText(ReadBack(markdown).get(), "code"), lines.join('\n') + '\n');
}

TEST(HtmlToMarkdown, EmptyCodeFrameIsAnEmptyFence)
{
    EXPECT_EQ(Convert(Frame("language: ;", "#fafafa", QString())), QStringLiteral("```\n```\n\n"));
}

// A fence holding one blank line loads as an empty frame too; its mark
// brings the blank line back, but not once the user typed code into it.
TEST(HtmlToMarkdown, EmptyFrameMarkedAsOneBlankLineKeepsTheLine)
{
    const auto marked = [](const QStringList &lines) {
        QString frame = CodeFrame("c++", lines);
        frame.replace(QStringLiteral("bgcolor="), QStringLiteral("blankline=\"true\" bgcolor="));
        return Convert(frame);
    };
    EXPECT_EQ(marked({}), QStringLiteral("``` c++\n\n```\n\n"));
    EXPECT_EQ(marked({ "x" }), QStringLiteral("``` c++\nx\n```\n\n"));
}

// A frame loaded from markdown carries its info string: it is written back
// while its first word names the frame's language (none written stands for
// the default), and the language alone once the user chose another.
TEST(HtmlToMarkdown, CodeKeepsTheInfoStringItWasWrittenWith)
{
    const auto code = [](const QString &language, const QString &info) {
        QString frame = CodeFrame(language, { "x" });
        if (!info.isNull())
            frame.replace(
                QStringLiteral("bgcolor="), QStringLiteral("info=\"%1\" bgcolor=").arg(info));
        return Convert(frame);
    };
    EXPECT_EQ(
        code("tsx", "TSX title=&quot;a&quot;"), QStringLiteral("``` TSX title=\"a\"\nx\n```\n\n"));
    EXPECT_EQ(code("c++", ""), QStringLiteral("```\nx\n```\n\n"));
    EXPECT_EQ(code("py", "tsx title=a"), QStringLiteral("``` py\nx\n```\n\n"));
    EXPECT_EQ(code("js", QString()), QStringLiteral("``` js\nx\n```\n\n"));
    EXPECT_EQ(code("a`b", "a`b"), QStringLiteral("~~~ a`b\nx\n~~~\n\n"));
    // The style's language is trimmed (of a form feed, say); blanks before
    // the info are the fence's.
    EXPECT_EQ(code("\f", "\f ."), QStringLiteral("``` \f .\nx\n```\n\n"));
    EXPECT_EQ(code("f", "  f ("), QStringLiteral("``` f (\nx\n```\n\n"));
    // Info opening with blanks names no language: it is kept all the same.
    EXPECT_EQ(code("", "    %"), QStringLiteral("``` %\nx\n```\n\n"));
}

// Front matter is written between its "---" lines while it opens the page;
// anywhere else it is YAML code.
TEST(HtmlToMarkdown, FrontMatterIsWrittenAsItWasWhileItOpensThePage)
{
    QString frontMatter = CodeFrame("yaml", { "title: A", "", "order: 2" });
    frontMatter.replace(
        QStringLiteral("bgcolor="), QStringLiteral("frontmatter=\"true\" bgcolor="));
    EXPECT_EQ(
        Convert(frontMatter + P("x")), QStringLiteral("---\ntitle: A\n\norder: 2\n---\n\nx\n\n"));
    EXPECT_EQ(Convert(P("x") + frontMatter),
        QStringLiteral("x\n\n``` yaml\ntitle: A\n\norder: 2\n```\n\n"));
    QString early = CodeFrame("yaml", { "a: 1", "---" });
    early.replace(QStringLiteral("bgcolor="), QStringLiteral("frontmatter=\"true\" bgcolor="));
    EXPECT_EQ(Convert(early), QStringLiteral("``` yaml\na: 1\n---\n```\n\n"));
}

// Raw HTML the editor showed as its text is written back as it stands, for
// every reader to see as before; the same characters typed as text are
// escaped where they would read as HTML.
TEST(HtmlToMarkdown, RawHtmlIsWrittenAsItStands)
{
    const QString raw = QStringLiteral(" -md-raw-html:1;");
    EXPECT_EQ(Convert(P(Span(raw, "&lt;b&gt;") + "x &amp;amp; " + Span(raw, "&lt;!-- c --&gt;"))),
        QStringLiteral("<b>x \\&amp; <!-- c -->\n\n"));
    EXPECT_EQ(Convert(P("&lt;b&gt;x")), QStringLiteral("\\<b>x\n\n"));
    EXPECT_EQ(Convert(P("&lt;?php")), QStringLiteral("\\<?php\n\n"));
    QString block
        = CodeFrame("html", { "<div align=\"center\">", "  <img src=\"a.png\">", "", "</div>" });
    block.replace(QStringLiteral("bgcolor="), QStringLiteral("htmlblock=\"true\" bgcolor="));
    EXPECT_EQ(Convert(block + P("after")),
        QStringLiteral("<div align=\"center\">\n  <img src=\"a.png\">\n\n</div>\n\nafter\n\n"));
}

// Raw HTML opening a block's first line, where it would open an HTML block
// that shows the rest of the block as its source, is written as text and
// escaped as text is; opening a later line, where it would end the block,
// the line is indented as a line going on with the block may be. Where it
// opens no block it stays as it stands.
TEST(HtmlToMarkdown, RawHtmlOpensNoHtmlBlock)
{
    const QString raw = QStringLiteral(" -md-raw-html:1;");
    const QString soft = QStringLiteral("<br type=\"soft\"/>");
    const QString hard = QStringLiteral("<br/>");
    const struct
    {
        QString body;
        const char *markdown;
        const char *tag; // the element that reads back with the text
        const char *text; // white space collapsed
    } cases[] = {
        { P(Span(raw, "&lt;ul&gt;") + "&lt;b *c*"), "\\<ul>\\<b \\*c\\*\n\n", "p", "<ul><b *c*" },
        { P(Span(raw, "&lt;!-- *b* --&gt;")), "\\<!-- \\*b\\* -->\n\n", "p", "<!-- *b* -->" },
        // Blanks before it open no line: the line starts with the tag.
        { P(" " + Span(raw, "&lt;v&gt;") + soft + "["), "\\<v>\n[\n\n", "p", "<v> [" },
        { List("ul", 1, { Span(raw, "&lt;span&gt;") }), "- \\<span>\n\n", "li", "<span>" },
        { P(Span(raw, "&lt;span&gt;") + "b"), "<span>b\n\n", "p", "<span>b" },
        { P("a" + soft + Span(raw, "&lt;ul&gt;") + "b"), "a\n    <ul>b\n\n", "p", "a <ul>b" },
        { P("a" + hard + Span(raw, "&lt;pre&gt;") + "b"), "a  \n    <pre>b\n\n", "p", "a <pre>b" },
        // A whole tag alone on its line ends no paragraph.
        { P("a" + soft + Span(raw, "&lt;span&gt;")), "a\n<span>\n\n", "p", "a <span>" },
        // Written as text, the tag is text over its line ends too: its
        // later line's backtick opens no code span with the text's.
        { P(Span(raw, "&lt;div") + Span(raw, soft) + Span(raw, "`&gt;") + "`"),
            "\\<div\n\\`>\\`\n\n", "p", "<div `>`" },
    };
    for (const auto &c : cases) {
        const QString markdown = Convert(c.body);
        EXPECT_EQ(markdown.toStdString(), c.markdown);
        EXPECT_EQ(ElementText(ReadBack(markdown).get(), c.tag).simplified().toStdString(), c.text)
            << Xhtml(markdown);
    }
}

// --- Links and pictures ------------------------------------------------------

// A link the page wrote with a blank before its address keeps it: other
// readers show such a link as the page's text, brackets and all.
TEST(HtmlToMarkdown, LinkWrittenWithABlankKeepsIt)
{
    EXPECT_EQ(Convert(P(QStringLiteral("a <a href=\"#2700\" class=\"spaced\">2016, 2019</a> "
                                       "<a href=\"#2700\">b</a>"))),
        QStringLiteral("a [2016, 2019] (#2700) [b](#2700)\n\n"));
    EXPECT_EQ(Convert(P(QStringLiteral("<a href=\"u\" title=\"t\" class=\"spaced\">x</a>"))),
        QStringLiteral("[x] (u \"t\")\n\n"));
}

TEST(HtmlToMarkdown, TitlesAndAwkwardDestinationsAreKept)
{
    const QString markdown
        = Convert(P(QStringLiteral("<a href=\"u v\" title=\"t\">") + Span(" color:#1e6bb8;", "l")
            + "</a> " + "<img src=\"p (1).png\" type=\"image\" alt=\"a\" title=\"pt\" />"));
    EXPECT_EQ(markdown, QStringLiteral("[l](<u v> \"t\") ![a](<p (1).png> \"pt\")\n\n"));
    const auto root = ReadBack(markdown);
    const silk::MHtmlNode *a
        = Find(root.get(), [](const silk::MHtmlNode &n) { return n.tag() == "a"; });
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->attribute("title"), "t");
    const silk::MHtmlNode *img
        = Find(root.get(), [](const silk::MHtmlNode &n) { return n.tag() == "img"; });
    ASSERT_NE(img, nullptr) << Xhtml(markdown);
    EXPECT_EQ(img->attribute("title"), "pt");
}

// Every reader ends the address and the title where this one does.
TEST(HtmlToMarkdown, AddressesAndTitlesReadAlikeEverywhere)
{
    const struct
    {
        const char *href;
        const char *title;
        const char *markdown;
    } cases[] = {
        { "foo(and(bar)", "", "[l](foo\\(and\\(bar\\))\n\n" },
        { "foo):", "", "[l](foo\\):)\n\n" },
        { "a b)", "", "[l](<a b\\)>)\n\n" },
        { "a<b>", "", "[l](<a\\<b\\>>)\n\n" },
        { "<a", "", "[l](\\<a)\n\n" },
        { "/u", "say \"hi\"", "[l](/u 'say \"hi\"')\n\n" },
        { "/u", "it's", "[l](/u \"it's\")\n\n" },
        // A quote after a blank would open a title that never closes.
        { "x '", "", "[l](<x \\'>)\n\n" },
        { "' '</@v>(", "", "[l](<' \\'\\</@v\\>\\(>)\n\n" },
        { "a\n'b", "", "[l](a\n\\'b)\n\n" },
        // A line of the address under the paragraph's first line would
        // make the two a table.
        { "||\n-|-\ng", "", "[l](||\n\\-|-\ng)\n\n" },
        { "a|\n  :-|\nb", "", "[l](<a|\n  \\:-|\nb>)\n\n" },
        // A line of the address like a definition's would be taken out of
        // the page; "[]:" defines nothing.
        { "h\n[1]:", "", "[l](h\n\\[1]:)\n\n" },
        { "a b\n  [^n]: c", "", "[l](<a b\n  \\[^n]: c>)\n\n" },
        { "h\n[]:", "", "[l](h\n[]:)\n\n" },
        // A title takes no escapes: where its last line is one the page
        // keeps as text, its double quote would be escaped there.
        { "/u", "x\n[1]:y", "[l](/u 'x\n[1]:y')\n\n" },
        // A title holding both quotes, each with a ")" after it: behind a
        // backslash that ")" ends no title, so single quotes keep it whole.
        { "/u", "\")'\\)", "[l](/u '\")'\\)')\n\n" },
    };
    for (const auto &c : cases) {
        const QString href = QString::fromUtf8(c.href).toHtmlEscaped();
        const QString title = QString::fromUtf8(c.title).toHtmlEscaped();
        const QString markdown
            = Convert(P(QStringLiteral("<a href=\"%1\" title=\"%2\">").arg(href, title)
                + Span(" color:#1e6bb8;", "l") + "</a>"));
        EXPECT_EQ(markdown, QString::fromUtf8(c.markdown)) << c.href;
        const auto root = ReadBack(markdown);
        const silk::MHtmlNode *a
            = Find(root.get(), [](const silk::MHtmlNode &n) { return n.tag() == "a"; });
        ASSERT_NE(a, nullptr) << c.href;
        EXPECT_EQ(a->attribute("href"), c.href);
        EXPECT_EQ(a->attribute("title"), c.title);
    }
}

TEST(HtmlToMarkdown, PictureLeftAsItsSourceIsAPictureAgain)
{
    // What the document holds for a picture whose download failed.
    const QString markdown = Convert(P("a ![cat](http://h/c.png) b"));
    EXPECT_EQ(markdown, QStringLiteral("a ![cat](http://h/c.png) b\n\n"));
    EXPECT_EQ(CountTags(ReadBack(markdown).get(), "img"), 1);
}

TEST(HtmlToMarkdown, AnchorWithoutAddressIsNoLink)
{
    EXPECT_EQ(Convert(P(QStringLiteral("<a name=\"n\"></a>x"))), QStringLiteral("x\n\n"));
}

// --- Formulas ------------------------------------------------------------------

TEST(HtmlToMarkdown, FormulaThatNeverRenderedIsItsSource)
{
    // The placeholder of a formula that failed has no picture, only its source.
    const QString markdown = Convert(P(QStringLiteral("a ")
        + Span(QString(), "<img type=\"math\" alt=\"\\frac{1\" mathtype=\"span\" />")
        + QStringLiteral(" costs $5 or $6")));
    EXPECT_EQ(markdown, QStringLiteral("a $\\frac{1$ costs \\$5 or \\$6\n\n"));
    EXPECT_FALSE(markdown.contains(QLatin1String("![")));
}

// --- Heading markers -----------------------------------------------------------

TEST(HtmlToMarkdown, HeadingKeepsTextThatLooksLikeAMarker)
{
    // Only a heading shown as its source carries its marker in its text,
    // and it is written as typed.
    const QString source = QStringLiteral("\n<h2 source=\"true\"") + kBlockStyle
        + QStringLiteral(">## Title</h2>");
    EXPECT_EQ(Convert(source), QStringLiteral("## Title\n\n"));
    // Any other heading's "# " is its text: where it is the heading's own
    // marker, with the "#" escaped.
    EXPECT_EQ(Convert(H(2, Span(kBold, "## Title"))), QStringLiteral("## \\## Title\n\n"));
    EXPECT_EQ(Convert(H(2, Span(kBold, "# Title"))), QStringLiteral("## # Title\n\n"));
    EXPECT_EQ(Convert(H(2, Span(kEscape, "#") + Span(kBold, "# Title"))),
        QStringLiteral("## \\## Title\n\n"));
    EXPECT_EQ(Convert(H(1, "# C#")), QStringLiteral("# \\# C# #\n\n"));
    const QString html = CodeFrame("sh", { "# comment" }) + List("ul", 1, { "# item" })
        + Table({ { "# cell", "b" } }) + P("# para");
    const QString markdown = documentHtmlToMarkdown(Doc(html));
    EXPECT_EQ(markdown.toStdString(),
        "``` sh\n# comment\n```\n\n- \\# item\n\n| # cell | b | \n| --- | --- |\n\n\\# para\n\n");
    const auto root = ReadBack(markdown);
    EXPECT_EQ(ElementText(root.get(), "li"), QStringLiteral("# item"));
    EXPECT_EQ(ElementText(root.get(), "th"), QStringLiteral("# cell"));
    EXPECT_EQ(CountTags(root.get(), "h1"), 0);
    const auto heading = ReadBack(Convert(H(1, "# C#")));
    EXPECT_EQ(ElementText(heading.get(), "h1"), QStringLiteral("# C#"));
}

} // namespace

// --- Blocks the round-trip corpus found --------------------------------------

QString EmptyH(int level)
{
    return QStringLiteral("\n<h%1 style=\"-qt-paragraph-type:empty; margin-top:0px; "
                          "margin-bottom:0px; margin-left:0px; margin-right:0px; "
                          "-qt-block-indent:0; text-indent:0px;\"><br/></h%1>")
        .arg(level);
}

TEST(HtmlToMarkdown, EmptyHeadingIsWrittenAsTheEmptyBlockItIs)
{
    // "## " alone would read back as nothing at all.
    EXPECT_EQ(Convert(EmptyH(2) + P("b")), QStringLiteral("<br/>\n\nb\n\n"));
    EXPECT_EQ(Convert(EmptyP() + EmptyH(3) + H(1, "T")), QStringLiteral("<br/><br/>\n\n# T\n\n"));
}

TEST(HtmlToMarkdown, EmptyQuoteIsOneQuoteLine)
{
    const QString markdown = Convert(Quote(EmptyP()) + P("b"));
    EXPECT_EQ(markdown, QStringLiteral(">\n\nb\n\n"));
    EXPECT_EQ(CountTags(ReadBack(markdown).get(), "blockquote"), 1) << Xhtml(markdown);
}

TEST(HtmlToMarkdown, BlocksOfACellAreJoinedByBreaks)
{
    const QString cell = P("x") + EmptyP() + P("y");
    const QString html = QStringLiteral("\n<table border=\"1\" width=\"600\" cellspacing=\"0\">"
                                        "\n<tr>\n<td>%1</td>\n<td>%2</td></tr>"
                                        "\n<tr>\n<td>%3</td>\n<td>%4</td></tr></table>")
                             .arg(P("a"), P("b"), cell, P("c"));
    const QString markdown = Convert(html);
    EXPECT_EQ(markdown, QStringLiteral("| a | b | \n| --- | --- |\n| x<br/><br/>y | c | \n\n"));
    const auto root = ReadBack(markdown);
    EXPECT_EQ(CountTags(root.get(), "td"), 2) << Xhtml(markdown);
    EXPECT_EQ(CountTags(root.get(), "br"), 2);
}

TEST(HtmlToMarkdown, ParagraphOfTheLastItemStaysInIt)
{
    // The exporter closes the list after its last item, before the item's
    // later paragraph (here a display formula).
    const QString paragraph = QStringLiteral("\n<p style=\" margin-top:0px; -qt-block-indent:1; "
                                             "text-indent:0px;\"><img type=\"math\" alt=\"x\" "
                                             "mathtype=\"block\" /></p>");
    const QString markdown = Convert(List("ul", 1, { "a" }) + paragraph + P("after"));
    EXPECT_EQ(markdown, QStringLiteral("- a\n\n    $$x$$\n\nafter\n\n"));
    const auto root = ReadBack(markdown);
    const silk::MHtmlNode *item
        = Find(root.get(), [](const silk::MHtmlNode &node) { return node.tag() == "li"; });
    ASSERT_NE(item, nullptr) << Xhtml(markdown);
    EXPECT_EQ(CountTags(item, "time"), 1) << Xhtml(markdown);
}

TEST(HtmlToMarkdown, LineThatWouldOpenHtmlIsEscaped)
{
    // Read back unescaped, the comment would run on to its end two blocks
    // later and take the paragraph between with it.
    const QString markdown = Convert(P("&lt;!-- a") + P("b") + P("c --&gt;"));
    EXPECT_EQ(markdown, QStringLiteral("\\<!-- a\n\nb\n\nc -->\n\n"));
    EXPECT_EQ(CountTags(ReadBack(markdown).get(), "p"), 3) << Xhtml(markdown);
    EXPECT_TRUE(Convert(P("&lt;div&gt;")).startsWith(QLatin1String("\\<div>")));
}

TEST(HtmlToMarkdown, ListInAQuoteCountsLevelsFromTheQuote)
{
    // A list in a quote in an item has the nesting level of both lists.
    const QString quote = Quote(P("q") + List("ul", 2, { "b" }, List("ul", 3, { "c" }), 0));
    const QString markdown = Convert(List("ul", 1, { "a", "d" }, quote, 0));
    const auto root = ReadBack(markdown);
    const silk::MHtmlNode *inQuote
        = Find(root.get(), [](const silk::MHtmlNode &node) { return node.tag() == "blockquote"; });
    ASSERT_NE(inQuote, nullptr) << markdown.toStdString();
    EXPECT_EQ(CountTags(root.get(), "pre"), 0) << markdown.toStdString();
    EXPECT_EQ(NestingDepth(inQuote, "ul"), 2) << markdown.toStdString();
    EXPECT_EQ(ElementText(inQuote, "li").left(1), QStringLiteral("b"));
}

TEST(HtmlToMarkdown, FirstLevelListAfterANestedOneIsAListOfItsOwn)
{
    // The exporter closed the first list after its last item; the nested
    // list and the next first-level list stand after it.
    const QString html
        = List("ul", 1, { "a" }) + List("ol", 2, { "b" }) + List("ol", 1, { "c", "d" });
    const QString markdown = Convert(html);
    EXPECT_EQ(markdown, QStringLiteral("- a\n    1. b\n\n1. c\n2. d\n\n"));
    const auto root = ReadBack(markdown);
    EXPECT_EQ(CountTags(root.get(), "ul"), 1) << Xhtml(markdown);
    EXPECT_EQ(CountTags(root.get(), "ol"), 2) << Xhtml(markdown);
}

TEST(HtmlToMarkdown, EmptyFormulaKeepsItsDelimiters)
{
    const QString markdown = Convert(P("a <img type=\"math\" alt=\" \" mathtype=\"span\" /> b")
        + P("<img type=\"math\" alt=\"\" mathtype=\"block\" />"));
    EXPECT_EQ(markdown, QStringLiteral("a $ $ b\n\n$$ $$\n\n"));
    EXPECT_EQ(CountTags(ReadBack(markdown).get(), "time"), 2) << Xhtml(markdown);
}

TEST(HtmlToMarkdown, FrameBeforeANestedListStaysInTheItem)
{
    // The list closed after its last item; the list nested in that item
    // after the code shows the code to be the item's too.
    const QString html = List("ul", 1, { "a" }) + CodeFrame("c", { "x" }) + EmptyP()
        + List("ol", 2, { "b" }) + P("after");
    const QString markdown = Convert(html);
    EXPECT_EQ(
        markdown, QStringLiteral("- a\n\n    ``` c\n    x\n    ```\n\n    1. b\n\nafter\n\n"));
    const auto root = ReadBack(markdown);
    const silk::MHtmlNode *item
        = Find(root.get(), [](const silk::MHtmlNode &node) { return node.tag() == "li"; });
    ASSERT_NE(item, nullptr) << Xhtml(markdown);
    EXPECT_EQ(CountTags(item, "pre"), 1) << Xhtml(markdown);
    EXPECT_EQ(CountTags(item, "ol"), 1) << Xhtml(markdown);
    // Without a nested list after it, a frame after the list is not the item's.
    EXPECT_EQ(Convert(List("ul", 1, { "a" }) + CodeFrame("c", { "x" })),
        QStringLiteral("- a\n\n``` c\nx\n```\n\n"));
}

TEST(HtmlToMarkdown, LaterParagraphOfANestedItemKeepsItsLevel)
{
    // Written between two items of the outer list, the paragraph of the
    // nested item says by its indent that it is that item's.
    const QString paragraph = QStringLiteral("\n<p style=\" margin-top:0px; -qt-block-indent:2; "
                                             "text-indent:0px;\">more</p>");
    const QString html = List("ol", 1, { "a", "c" }, List("ul", 2, { "b" }) + paragraph, 0);
    const QString markdown = Convert(html);
    EXPECT_EQ(markdown, QStringLiteral("1. a\n    - b\n\n        more\n\n2. c\n\n"));
    const auto root = ReadBack(markdown);
    const silk::MHtmlNode *inner
        = Find(root.get(), [](const silk::MHtmlNode &node) { return node.tag() == "ul"; });
    ASSERT_NE(inner, nullptr) << Xhtml(markdown);
    EXPECT_TRUE(QString::fromUtf8(inner->innerText()).contains(QLatin1String("more")))
        << Xhtml(markdown);
}

TEST(HtmlToMarkdown, EmptyDocumentIsAnEmptyPage)
{
    EXPECT_EQ(Convert(EmptyP()), QString());
    EXPECT_EQ(Convert(EmptyP() + EmptyP()), QStringLiteral("<br/><br/>\n\n"));
    EXPECT_EQ(Convert(P("a") + EmptyP()), QStringLiteral("a\n\n<br/>\n\n"));
}

TEST(HtmlToMarkdown, StyleValueKeepsColonsOfTheValue)
{
    EXPECT_EQ(styleValue(QStringLiteral("-qt-table-type: frame;language: python:app.py;"),
                  QStringLiteral("language")),
        QStringLiteral("python:app.py"));
    EXPECT_EQ(styleValue(QStringLiteral(" -qt-list-indent: 2;"), QStringLiteral("-qt-list-indent")),
        QStringLiteral("2"));
    EXPECT_EQ(styleValue(QStringLiteral("language:;language: js"), QStringLiteral("language")),
        QStringLiteral("js"));
    EXPECT_EQ(styleValue(QStringLiteral("color: red"), QStringLiteral("language")), QString());
    EXPECT_EQ(Convert(CodeFrame("python:app.py", { "x" })),
        QStringLiteral("``` python:app.py\nx\n```\n\n"));
}

namespace {

H2MInline::Item Piece(const char *text, void (*styled)(H2MStyle *) = nullptr)
{
    H2MInline::Item item;
    item.text = QString::fromUtf8(text);
    if (styled)
        styled(&item.style);
    return item;
}

// A formula's markdown, as the document's formula gives it.
H2MInline::Item Formula(const char *markdown)
{
    H2MInline::Item item;
    item.kind = H2MInline::Kind::Atom;
    item.text = QString::fromUtf8(markdown);
    return item;
}

void Bold(H2MStyle *style)
{
    style->bold = true;
}

void Code(H2MStyle *style)
{
    style->code = true;
}

void Link(H2MStyle *style)
{
    style->link = true;
    style->href = QStringLiteral("https://example.com/a_b");
}

void Italic(H2MStyle *style)
{
    style->italic = true;
}

void BoldItalic(H2MStyle *style)
{
    style->bold = true;
    style->italic = true;
}

QString Written(const std::vector<H2MInline::Item> &items, H2MInlineMode mode, bool minimal,
    bool shared, bool everyQuote = false)
{
    H2MWriter writer(nullptr);
    writeInlineItems(items, &writer, mode, minimal, shared, everyQuote);
    return writer.text();
}

} // namespace

// A block that writes one way is saved without being read back: that is
// sound only where the minimal, the fully escaped and the fixed-order
// writing are the same text. Blocks where they differ must not count.
TEST(HtmlToMarkdown, BlocksThatWriteOneWayWriteTheSameTextEveryWay)
{
    using Items = std::vector<H2MInline::Item>;
    const struct
    {
        const char *name;
        Items items;
        H2MInlineMode mode;
        bool oneWay;
    } cases[] = {
        { "plain", { Piece("snake_case and a.b") }, H2MInlineMode::Paragraph, true },
        { "code, link, bold apart",
            { Piece("call "), Piece("f(*x)", Code), Piece(" see "), Piece("docs", Link), Piece(" "),
                Piece("note", Bold) },
            H2MInlineMode::ListItem, true },
        { "bold heading", { Piece("Title", Bold), Piece(" more", BoldItalic) },
            H2MInlineMode::Heading, true },
        { "star in text", { Piece("a*b*c"), Piece("bold", Bold) }, H2MInlineMode::Paragraph,
            false },
        { "entity-like text", { Piece("x &amp; y") }, H2MInlineMode::Paragraph, false },
        { "nested markers", { Piece("a", Bold), Piece("b", BoldItalic), Piece("c", Bold) },
            H2MInlineMode::Paragraph, false },
        { "code in a link", { Piece("docs", Link), Piece("x", [](H2MStyle *s) {
                                  Link(s);
                                  Code(s);
                              }) },
            H2MInlineMode::Cell, false },
        { "quotes and a formula", { Piece("say \"a\" "), Formula("$x$") },
            H2MInlineMode::Paragraph, true },
        { "quotes around a marker's edge", { Piece("\"a "), Piece("b\" c", Italic) },
            H2MInlineMode::Paragraph, false },
        { "quote before a formula holding one", { Piece("\""), Formula("$x\"$") },
            H2MInlineMode::Paragraph, false },
        { "address over lines", { Piece("a", [](H2MStyle *s) {
                                     s->link = true;
                                     s->href = QStringLiteral("h\n[1]:\n[2] x");
                                 }) },
            H2MInlineMode::Paragraph, true },
        { "address over a line of no label", { Piece("a", [](H2MStyle *s) {
                                                  s->link = true;
                                                  s->href = QStringLiteral("h\n[]:");
                                              }),
                                                  Piece(" b") },
            H2MInlineMode::Paragraph, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(inlineItemsWriteOneWay(c.items, c.mode), c.oneWay);
        const QString minimal = Written(c.items, c.mode, true, true);
        const QString full = Written(c.items, c.mode, false, true);
        const QString ordered = Written(c.items, c.mode, false, false);
        if (inlineItemsWriteOneWay(c.items, c.mode)) {
            EXPECT_EQ(full, minimal);
            EXPECT_EQ(ordered, minimal);
        }
    }
    // The case for which the check exists: escapes that only the full
    // writing adds.
    const Items star = { Piece("a*b*c"), Piece("bold", Bold) };
    EXPECT_NE(Written(star, H2MInlineMode::Paragraph, true, true),
        Written(star, H2MInlineMode::Paragraph, false, true));
}

// A block whose runs hold one marker each nests no marker in another: the
// fixed-order writing is the shared one, so where the minimal and the fully
// escaped writings agree (a "!" or "&" that needs no escape where it
// stands), the block is saved as that text without being read back.
// The fixed-order writing closes before a line feed the markers that the
// next line's runs do not keep: closed after it, a marker follows a blank
// and closes nothing.
TEST(HtmlToMarkdown, FixedOrderWritingClosesBeforeALineFeed)
{
    H2MInline::Item lineEnd;
    lineEnd.kind = H2MInline::Kind::SoftBreak;
    lineEnd.style.strike = true;
    const std::vector<H2MInline::Item> items = { Piece("a",
                                                     [](H2MStyle *s) {
                                                         Code(s);
                                                         s->strike = true;
                                                     }),
        lineEnd, Piece("b", [](H2MStyle *s) {
            Link(s);
            s->strike = true;
        }) };
    EXPECT_EQ(Written(items, H2MInlineMode::Paragraph, false, false).toStdString(),
        "~~`a`~~\n[~~b~~](https://example.com/a_b)");
}

// The full writing, taken where the minimal one does not read back alike,
// escapes what could pair: a link's text's brackets (unescaped, its first
// "]" could end the text), a "[" and the "]" that closes it at once, and,
// where asked, every double quote (a quotation the page reads over a
// marker's edge cuts the marker).
TEST(HtmlToMarkdown, FullWritingEscapesWhatCouldPair)
{
    const struct
    {
        const char *name;
        std::vector<H2MInline::Item> items;
        bool everyQuote;
        const char *written;
    } cases[] = {
        { "brackets in a link's text", { Piece("a [b] c", Link) }, false,
            "[a \\[b\\] c](https://example.com/a_b)" },
        { "brackets closed at once before code", { Piece("[]"), Piece("[a]", Code) }, false,
            "\\[\\]`[a]`" },
        { "every double quote", { Piece("\"a "), Piece("b\"", Italic) }, true,
            "\\\"a *b\\\"*" },
        // Between blanks it makes no italic, but ends the search for the
        // italic's closing star.
        { "a star between blanks in an italic", { Piece("a * b", Italic) }, false,
            "*a \\* b*" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Written(c.items, H2MInlineMode::Paragraph, false, true, c.everyQuote).toStdString(),
            c.written);
    }
}

TEST(HtmlToMarkdown, BlocksWithOneMarkerPerRunNestOneWay)
{
    using Items = std::vector<H2MInline::Item>;
    const struct
    {
        const char *name;
        Items items;
        H2MInlineMode mode;
        bool nestOneWay;
    } cases[] = {
        { "exclamation and ampersand in prose", { Piece("Done! Tom & Jerry"), Piece("x", Bold) },
            H2MInlineMode::Paragraph, true },
        { "runs of different markers side by side",
            { Piece("a", Bold), Piece("b", Italic), Piece("c", Code), Piece("d", Link) },
            H2MInlineMode::ListItem, true },
        { "bold heading with italic", { Piece("Title", Bold), Piece(" more", BoldItalic) },
            H2MInlineMode::Heading, true },
        { "bold around bold italic", { Piece("a", Bold), Piece("b", BoldItalic), Piece("c", Bold) },
            H2MInlineMode::Paragraph, false },
        { "italic around bold italic",
            { Piece("a", Italic), Piece("b", BoldItalic), Piece("c", Italic) },
            H2MInlineMode::Paragraph, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(inlineItemsNestOneWay(c.items, c.mode), c.nestOneWay);
        if (c.nestOneWay) {
            EXPECT_EQ(Written(c.items, c.mode, false, false), Written(c.items, c.mode, false, true));
            EXPECT_EQ(Written(c.items, c.mode, true, false), Written(c.items, c.mode, true, true));
        }
    }
    // Where markers nest, the order can matter: the check must refuse.
    const Items nested = { Piece("a", Bold), Piece("b", [](H2MStyle *s) {
        Bold(s);
        s->strike = true;
    }) };
    EXPECT_FALSE(inlineItemsNestOneWay(nested, H2MInlineMode::Paragraph));
    EXPECT_NE(Written(nested, H2MInlineMode::Paragraph, false, false),
        Written(nested, H2MInlineMode::Paragraph, false, true));
}
