// The HTML export's exact text: the save path's HTML-to-markdown converter
// reads this dialect and nothing else, so every byte here is a contract.
#include "dom/mhtmldom.h"
#include "export/documentmarkdown.h"
#include "export/mtexthtmlexporter.h"
#include "h2m/htmltomarkdown.h"
#include "mtextformatproperty.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The style every plain block of a fresh document carries.
const QString kBlockStyle
    = QStringLiteral(" margin-top:0px; margin-bottom:0px; margin-left:0px;"
                     " margin-right:0px; -qt-block-indent:0; text-indent:0px;");
// An empty block is written with the empty paragraph type and a lone line break.
const QString kEmptyParagraph
    = QStringLiteral("\n<p style=\"-qt-paragraph-type:empty;%1\"><br/></p>").arg(kBlockStyle);

QString Paragraph(const QString &inner)
{
    // Every block starts on its own line, so expected bodies are concatenations of these pieces.
    return QStringLiteral("\n<p style=\"%1\">%2</p>").arg(kBlockStyle, inner);
}

void SetUpDocument(QTextDocument *document)
{
    // A fixed default font makes the body tag's style predictable: Sans, 12pt.
    document->setDefaultFont(QFont(QStringLiteral("Sans"), 12));
}

// The text between the body's opening tag and "</body>".
QString Body(const QString &html)
{
    // Unlike the differential file's Body, this drops the body tag itself and the closing tags,
    // leaving only the blocks.
    const int open = html.indexOf(QLatin1String("<body"));
    const int start = html.indexOf(QLatin1Char('>'), open) + 1;
    const int end = html.lastIndexOf(QLatin1String("</body>"));
    return html.mid(start, end - start);
}

// ExportBody writes the whole document by default.
QString ExportBody(QTextDocument *document, int mode = MTextHtmlExporter::EntireDocument)
{
    return Body(MTextHtmlExporter(document).toHtml("utf-8", mode));
}

QTextImageFormat Formula(const QString &latex, const QString &kind)
{
    // A typeset formula is a picture marked by the math property. Its source sits in the tool tip
    // and is written as alt; its kind is written as mathtype.
    QTextImageFormat format;
    format.setName(QStringLiteral("file://img_mathjax_1"));
    format.setProperty(silk::MathImageProperty, true);
    format.setToolTip(latex);
    format.setProperty(silk::MathTypeProperty, kind);
    format.setWidth(30);
    format.setHeight(12);
    format.setVerticalAlignment(QTextCharFormat::AlignMiddle);
    return format;
}

// A formula that never typeset: the object character the render leaves,
// carrying kind and source on a plain character format.
QTextCharFormat FailedFormula(const QString &latex, const QString &kind)
{
    // A plain character format, not an image format, so the exporter has no picture name to write
    // as src.
    QTextCharFormat format;
    format.setProperty(silk::MathImageProperty, true);
    format.setProperty(silk::MathTypeProperty, kind);
    format.setToolTip(latex);
    return format;
}

QString ColourSpan(const QColor &colour)
{
    // The body of a one-character document whose only format is the foreground colour.
    QTextDocument document;
    SetUpDocument(&document);
    QTextCharFormat format;
    format.setForeground(colour);
    QTextCursor(&document).insertText(QStringLiteral("c"), format);
    return ExportBody(&document);
}

// A tree written out whole: names, attributes in order, texts.
QByteArray Dump(const silk::MHtmlNode &node)
{
    // Dump writes the tag with "/" when self-closed, every attribute in order as name=[value], a
    // non-element's text in brackets, then the children in braces, recursively. Two dumps are
    // equal only if structure, attribute order and texts all match.
    QByteArray out = node.tag() + (node.selfClosed() ? "/" : "");
    for (const auto &[name, value] : node.attributes())
        out += " " + name + "=[" + value + "]";
    if (!node.isElement())
        out += "[" + node.text() + "]";
    out += "{";
    for (const silk::MHtmlNode *child : node.children())
        out += Dump(*child);
    return out + "}";
}

// The save hands the exporter's elements to the tree without HTML text:
// where it does, the tree is the one its HTML reads as; where it cannot,
// the HTML is read. The markdown is the same either way. Returns whether
// the elements were handed on.
bool ExpectElementsReadAsTheirHtml(const QTextDocument &document)
{
    const QByteArray html = MTextHtmlExporter(&document).toUtf8Html("utf-8", 0);
    silk::MHtmlElementReader reader;
    int htmlBytes = 0;
    // writeElements feeds the reader directly and reports whether it handed the elements on; when
    // it did not, an empty tree stands in and the tree comparison is skipped.
    const bool handed = MTextHtmlExporter(&document).writeElements("utf-8", &reader, &htmlBytes);
    const silk::MHtmlTree built = handed ? reader.take() : silk::MHtmlTree();
    if (built) {
        // The handed-on tree must be exactly the tree parsed from the HTML bytes.
        EXPECT_EQ(Dump(*built).toStdString(), Dump(*silk::parseHtmlDocument(html)).toStdString());
    }
    // The markdown is checked whether or not the elements were handed on, so it holds on both save
    // paths.
    EXPECT_EQ(documentToMarkdown(&document).toStdString(),
        documentUtf8HtmlToMarkdown(html).toStdString());
    return built != nullptr;
}

// One string case: name is also the test name, build fills a fresh document through its cursor,
// and expected is computed when the test runs.
struct ExportCase
{
    const char *name;
    std::function<void(QTextCursor *)> build;
    std::function<QString()> expected;
};

// gtest prints a parameter with this overload, so a failure shows the case's name.
void PrintTo(const ExportCase &exportCase, std::ostream *out)
{
    *out << exportCase.name;
}

class ExporterStrings : public testing::TestWithParam<ExportCase>
{
};

TEST_P(ExporterStrings, Body)
{
    QTextDocument document;
    SetUpDocument(&document);
    QTextCursor cursor(&document);
    GetParam().build(&cursor);
    // The default export's body must match the expected text byte for byte.
    EXPECT_EQ(ExportBody(&document).toStdString(), GetParam().expected().toStdString());
    // The save path's UTF-8 export is the same text.
    EXPECT_EQ(MTextHtmlExporter(&document).toUtf8Html("utf-8", 0),
        MTextHtmlExporter(&document).toHtml("utf-8", 0).toUtf8());
    // Every string case must also read back the same way as a tree and give the same markdown.
    ExpectElementsReadAsTheirHtml(document);
}

const QString kCell = QStringLiteral("\n<td>");
// The table tag that a table inserted with a default format gets.
const QString kTableOpen = QStringLiteral("\n<table border=\"1\" cellspacing=\"2\">");

const ExportCase kCases[] = {
    { "EmptyDocumentWritesOneEmptyParagraph", [](QTextCursor *) {},
        [] { return kEmptyParagraph; } },
    { "LineSeparatorsAndEntities",
        [](QTextCursor *c) { c->insertText(QStringLiteral("a\u2028b <&> \"q\"")); },
        [] { return Paragraph(QStringLiteral("a<br/>b &lt;&amp;&gt; &quot;q&quot;")); } },
    { "SoftBreakIsMarked",
        [](QTextCursor *c) {
            QTextCharFormat soft;
            // Only the line separator carries the soft-break property; "b" is given an empty
            // format explicitly, because insertText without one reuses the cursor's current
            // format, which is the soft one.
            soft.setProperty(silk::SoftBreakProperty, true);
            c->insertText(QStringLiteral("a"));
            c->insertText(QStringLiteral("\u2028"), soft);
            c->insertText(QStringLiteral("b"), QTextCharFormat());
        },
        [] { return Paragraph(QStringLiteral("a<br type=\"soft\"/>b")); } },
    { "BoldSpan",
        [](QTextCursor *c) {
            QTextCharFormat bold;
            // The second insert's empty format ends the bold run, so only "x" is wrapped in a
            // span.
            bold.setFontWeight(QFont::Bold);
            c->insertText(QStringLiteral("x"), bold);
            c->insertText(QStringLiteral("y"), QTextCharFormat());
        },
        [] { return Paragraph(QStringLiteral("<span style=\" font-weight:600;\">x</span>y")); } },
    { "DecorationsAreWrittenEvenWhenOff",
        [](QTextCursor *c) {
            QTextCharFormat format;
            format.setFontUnderline(true);
            format.setFontStrikeOut(true);
            c->insertText(QStringLiteral("u"), format);
            // "n" carries explicit off values; since off is also the default, the expected text
            // writes no span for it.
            format.setFontUnderline(false);
            format.setFontStrikeOut(false);
            c->insertText(QStringLiteral("n"), format);
        },
        // Off where the default is off as well: nothing to write.
        [] {
            return Paragraph(QStringLiteral(
                "<span style=\" text-decoration: underline line-through;\">u</span>n"));
        } },
    { "ListItemCharFormatBecomesTheDefault",
        [](QTextCursor *c) {
            c->createList(QTextListFormat::ListDisc);
            QTextCharFormat underlined;
            underlined.setFontUnderline(true);
            // The block character format becomes the list item's style. "n", explicitly not
            // underlined, gets text-decoration:none, while "u" matches the item and needs no span;
            // the item carries two style attributes, as the expected text spells out.
            c->setBlockCharFormat(underlined);
            QTextCharFormat plain;
            plain.setFontUnderline(false);
            c->insertText(QStringLiteral("n"), plain);
            c->insertText(QStringLiteral("u"), underlined);
        },
        [] {
            return QStringLiteral(
                "\n<ul style=\"margin-top: 0px; margin-bottom: 0px; margin-left: 0px;"
                " margin-right: 0px; -qt-list-indent: 1;\"><li style=\" text-decoration:"
                " underline;\" style=\"%1\"><span style=\" text-decoration:none;\">n</span>"
                "u</li></ul>")
                .arg(kBlockStyle);
        } },
    { "CodeBlockFrameWritesItsLanguage",
        [](QTextCursor *c) {
            QTextFrameFormat format;
            // A frame typed as blockcode is written as a one-cell table marked as a frame, with
            // its language in the style and its cell marked "border: none".
            format.setProperty(silk::FrameTypeProperty, QStringLiteral("blockcode"));
            format.setProperty(silk::FrameLanguageProperty, QStringLiteral("js"));
            c->insertFrame(format);
            c->insertText(QStringLiteral("let a;"));
        },
        [] {
            return QStringLiteral("\n<table style=\"-qt-table-type: frame;language: js;\">\n<tr>\n"
                                  "<td style=\"border: none;\">")
                + Paragraph(QStringLiteral("let a;")) + QStringLiteral("</td></tr></table>");
        } },
    { "CodeBlockFrameWritesItsInfoStringAndFrontMatterMark",
        [](QTextCursor *c) {
            QTextFrameFormat format;
            format.setProperty(silk::FrameTypeProperty, QStringLiteral("blockcode"));
            format.setProperty(silk::FrameLanguageProperty, QStringLiteral("yaml"));
            // The info string is escaped as an attribute value, and the front matter mark is
            // written as frontmatter="true".
            format.setProperty(silk::CodeInfoProperty, QStringLiteral("yaml \"a\"<b>"));
            format.setProperty(silk::FrontMatterProperty, true);
            c->insertFrame(format);
            c->insertText(QStringLiteral("a: 1"));
        },
        [] {
            return QStringLiteral("\n<table style=\"-qt-table-type: frame;language: yaml;\" "
                                  "info=\"yaml &quot;a&quot;&lt;b&gt;\" frontmatter=\"true\">\n"
                                  "<tr>\n<td style=\"border: none;\">")
                + Paragraph(QStringLiteral("a: 1")) + QStringLiteral("</td></tr></table>");
        } },
    { "CodeBlockFrameOfOneBlankLineIsMarked",
        [](QTextCursor *c) {
            QTextFrameFormat format;
            format.setProperty(silk::FrameTypeProperty, QStringLiteral("blockcode"));
            format.setProperty(silk::FrameLanguageProperty, QStringLiteral("c++"));
            // The blank-line mark is written as blankline="true", while the cell itself stays
            // empty.
            format.setProperty(silk::CodeBlankLineProperty, true);
            c->insertFrame(format);
        },
        [] {
            return QStringLiteral("\n<table style=\"-qt-table-type: frame;language: c++;\" "
                                  "blankline=\"true\">\n<tr>\n<td style=\"border: none;\">"
                                  "</td></tr></table>");
        } },
    { "RawHtmlIsMarked",
        [](QTextCursor *c) {
            QTextCharFormat raw;
            // Raw HTML text is escaped like any text and marked by the span's -md-raw-html style.
            raw.setProperty(silk::RawHtmlProperty, true);
            c->insertText(QStringLiteral("<b>"), raw);
            c->insertText(QStringLiteral("x"), QTextCharFormat());
        },
        [] {
            return Paragraph(QStringLiteral("<span style=\" -md-raw-html:1;\">&lt;b&gt;</span>x"));
        } },
    { "HtmlBlockFrameIsMarked",
        [](QTextCursor *c) {
            QTextFrameFormat format;
            format.setProperty(silk::FrameTypeProperty, QStringLiteral("blockcode"));
            format.setProperty(silk::FrameLanguageProperty, QStringLiteral("html"));
            format.setProperty(silk::HtmlBlockProperty, true);
            c->insertFrame(format);
            c->insertText(QStringLiteral("<hr>"));
        },
        [] {
            return QStringLiteral("\n<table style=\"-qt-table-type: frame;language: html;\" "
                                  "htmlblock=\"true\">\n<tr>\n<td style=\"border: none;\">")
                + Paragraph(QStringLiteral("&lt;hr&gt;")) + QStringLiteral("</td></tr></table>");
        } },
    { "CodeBlockFrameWithoutLanguage",
        [](QTextCursor *c) {
            QTextFrameFormat format;
            // Border 0 is written, but the outset style and the brush do not show in the expected
            // text. With no language property, "language: ;" is written empty.
            format.setBorder(0);
            format.setBorderStyle(QTextFrameFormat::BorderStyle_Outset);
            format.setBorderBrush(Qt::darkGray);
            format.setProperty(silk::FrameTypeProperty, QStringLiteral("blockcode"));
            c->insertFrame(format);
        },
        // The frame holds one empty block: nothing between its tags.
        [] {
            return QStringLiteral(
                "\n<table border=\"0\" style=\"-qt-table-type: frame;language: ;\">\n<tr>\n"
                "<td style=\"border: none;\"></td></tr></table>");
        } },
    { "EmptyFirstCodeLineIsWritten",
        [](QTextCursor *c) {
            QTextFrameFormat format;
            format.setProperty(silk::FrameTypeProperty, QStringLiteral("blockcode"));
            c->insertFrame(format);
            // In a code block the empty first line is written as an empty paragraph; the next case
            // shows that other frames drop it.
            c->insertBlock();
            c->insertText(QStringLiteral("foo"));
        },
        [] {
            return QStringLiteral("\n<table style=\"-qt-table-type: frame;language: ;\">\n<tr>\n"
                                  "<td style=\"border: none;\">")
                + kEmptyParagraph + Paragraph(QStringLiteral("foo"))
                + QStringLiteral("</td></tr></table>");
        } },
    { "EmptyFirstLineOfOtherFramesIsNotWritten",
        [](QTextCursor *c) {
            c->insertFrame(QTextFrameFormat());
            c->insertBlock();
            c->insertText(QStringLiteral("foo"));
        },
        [] {
            return QStringLiteral("\n<table style=\"-qt-table-type: frame;\">\n<tr>\n"
                                  "<td style=\"border: none;\">")
                + Paragraph(QStringLiteral("foo")) + QStringLiteral("</td></tr></table>");
        } },
    { "QuoteFrameWritesNoLanguage",
        [](QTextCursor *c) {
            QTextFrameFormat format;
            format.setProperty(silk::FrameTypeProperty, QStringLiteral("quote"));
            // A quote frame writes no language even when the property is set; border style none is
            // written.
            format.setProperty(silk::FrameLanguageProperty, QStringLiteral("js"));
            format.setBorderStyle(QTextFrameFormat::BorderStyle_None);
            c->insertFrame(format);
            c->insertText(QStringLiteral("q"));
        },
        [] {
            return QStringLiteral(
                       "\n<table style=\"-qt-table-type: frame; border-style:none;\">\n<tr>\n"
                       "<td style=\"border: none;\">")
                + Paragraph(QStringLiteral("q")) + QStringLiteral("</td></tr></table>");
        } },
    { "EmptyBlockBeforeTableIsNotWritten",
        [](QTextCursor *c) {
            c->insertText(QStringLiteral("x"));
            // The empty block created by insertBlock sits directly before the table and is not
            // written; the "x" block is.
            c->insertBlock();
            c->insertTable(1, 1);
        },
        [] {
            return Paragraph(QStringLiteral("x")) + kTableOpen + QStringLiteral("\n<tr>") + kCell
                + QStringLiteral("</td></tr></table>");
        } },
    // A cell that starts with an empty line keeps it; a cell holding only
    // one empty block stays empty.
    { "EmptyFirstLineOfTableCellIsWritten",
        [](QTextCursor *c) {
            QTextTable *table = c->insertTable(1, 2);
            QTextCursor cell = table->cellAt(0, 0).firstCursorPosition();
            // The cell's first block stays empty and "x" goes into a second block, so the cell
            // starts with an empty line, which is kept. The second cell holds only its single
            // empty block and is written as an empty td.
            cell.insertBlock();
            cell.insertText(QStringLiteral("x"));
        },
        [] {
            return kTableOpen + QStringLiteral("\n<tr>") + kCell + kEmptyParagraph
                + Paragraph(QStringLiteral("x")) + QStringLiteral("</td>") + kCell
                + QStringLiteral("</td></tr></table>");
        } },
    { "TextBlockBeforeTableIsWritten",
        [](QTextCursor *c) {
            c->insertText(QStringLiteral("above"));
            QTextTable *table = c->insertTable(1, 1);
            table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("in"));
            // After insertTable the cursor stands in the block after the table, so "below" follows
            // it.
            c->movePosition(QTextCursor::End);
            c->insertText(QStringLiteral("below"));
        },
        [] {
            return Paragraph(QStringLiteral("above")) + kTableOpen + QStringLiteral("\n<tr>")
                + kCell + Paragraph(QStringLiteral("in")) + QStringLiteral("</td></tr></table>")
                + Paragraph(QStringLiteral("below"));
        } },
    { "EmptyListItemBeforeTableIsWritten",
        [](QTextCursor *c) {
            c->insertText(QStringLiteral("x"));
            c->insertBlock();
            // The empty block becomes a list item, and unlike a plain empty block it is written
            // before the table.
            c->createList(QTextListFormat::ListDisc);
            c->insertTable(1, 1);
        },
        [] {
            return Paragraph(QStringLiteral("x"))
                + QStringLiteral(
                    "\n<ul style=\"margin-top: 0px; margin-bottom: 0px; margin-left: 0px;"
                    " margin-right: 0px; -qt-list-indent: 1;\"><li "
                    "style=\"-qt-paragraph-type:empty;%1\">"
                    "<br/></li></ul>")
                      .arg(kBlockStyle)
                + kTableOpen + QStringLiteral("\n<tr>") + kCell
                + QStringLiteral("</td></tr></table>");
        } },
    { "HeadingLevels",
        [](QTextCursor *c) {
            for (int level : { 2, 0, 7 }) {
                QTextBlockFormat format;
                format.setHeadingLevel(level);
                // The first pass reuses the document's first block. Levels 0 and 7 have no HTML
                // heading and are written as paragraphs.
                if (level != 2)
                    c->insertBlock();
                c->setBlockFormat(format);
                c->insertText(QString::number(level));
            }
        },
        [] {
            return QStringLiteral("\n<h2 style=\"%1\">2</h2>").arg(kBlockStyle)
                + Paragraph(QStringLiteral("0")) + Paragraph(QStringLiteral("7"));
        } },
    { "ListOfThreeItems",
        [](QTextCursor *c) {
            c->createList(QTextListFormat::ListDecimal);
            c->insertText(QStringLiteral("a"));
            // insertBlock inside a list item continues the list. Items are joined by a newline,
            // but the first follows the ol tag directly.
            c->insertBlock();
            c->insertText(QStringLiteral("b"));
            c->insertBlock();
            c->insertText(QStringLiteral("c"));
        },
        [] {
            const QString item = QStringLiteral("<li style=\"%1\">%2</li>");
            return QStringLiteral(
                       "\n<ol style=\"margin-top: 0px; margin-bottom: 0px; margin-left: 0px;"
                       " margin-right: 0px; -qt-list-indent: 1;\">")
                + item.arg(kBlockStyle, QStringLiteral("a")) + QLatin1Char('\n')
                + item.arg(kBlockStyle, QStringLiteral("b")) + QLatin1Char('\n')
                + item.arg(kBlockStyle, QStringLiteral("c")) + QStringLiteral("</ol>");
        } },
    { "ListStartAndHeadingItem",
        [](QTextCursor *c) {
            QTextListFormat format;
            format.setStyle(QTextListFormat::ListDecimal);
            format.setIndent(1);
            // The start property is written as the start attribute, and a heading level on the
            // item as heading="2".
            format.setProperty(silk::ListStartProperty, 3);
            c->createList(format);
            QTextBlockFormat heading = c->blockFormat();
            heading.setHeadingLevel(2);
            c->setBlockFormat(heading);
            c->insertText(QStringLiteral("a"));
        },
        [] {
            return QStringLiteral("\n<ol start=\"3\" style=\"margin-top: 0px; margin-bottom: 0px; "
                                  "margin-left: 0px; margin-right: 0px; -qt-list-indent: 1;\">"
                                  "<li heading=\"2\" style=\"%1\">a</li></ol>")
                .arg(kBlockStyle);
        } },
    { "UnknownListStyleIsBulleted",
        [](QTextCursor *c) {
            QTextListFormat format;
            // The undefined style is written as a ul. The quote and apostrophe in prefix and
            // suffix become CSS escapes, \22 and \27.
            format.setStyle(QTextListFormat::ListStyleUndefined);
            format.setNumberPrefix(QStringLiteral("\"("));
            format.setNumberSuffix(QStringLiteral("'"));
            c->createList(format);
            c->insertText(QStringLiteral("a"));
        },
        [] {
            return QStringLiteral(
                "\n<ul style=\"margin-top: 0px; margin-bottom: 0px; margin-left: 0px;"
                " margin-right: 0px; -qt-list-indent: 1; -qt-list-number-prefix: '\\22(';"
                " -qt-list-number-suffix: '\\27';\"><li style=\"%1\">a</li></ul>")
                .arg(kBlockStyle);
        } },
    { "PictureAltKeepsBlanks",
        [](QTextCursor *c) {
            QTextImageFormat format;
            format.setName(QStringLiteral("p.png"));
            // The tool tip becomes alt with its leading and trailing blanks kept and its quotes
            // escaped; a fractional height keeps its fraction.
            format.setToolTip(QStringLiteral(" a \"b\" "));
            format.setWidth(10);
            format.setHeight(2.5);
            c->insertImage(format);
        },
        [] {
            return Paragraph(QStringLiteral("<img src=\"p.png\" type=\"image\" alt=\" a "
                                            "&quot;b&quot; \" width=\"10\" height=\"2.5\" />"));
        } },
    { "FormulaAltKeepsItsBlanksAndCarriesItsKind",
        [](QTextCursor *c) {
            // The source's blanks are kept and '<' is escaped; the middle alignment is written as
            // a style.
            c->insertImage(Formula(QStringLiteral("  x^2 < y "), QStringLiteral("span")));
        },
        [] {
            return Paragraph(
                QStringLiteral("<img src=\"file://img_mathjax_1\" type=\"math\" alt=\"  x^2 &lt; y \""
                               " mathtype=\"span\" width=\"30\" height=\"12\""
                               " style=\"vertical-align: middle;\" />"));
        } },
    { "FailedFormulaKeepsItsSource",
        [](QTextCursor *c) {
            c->insertText(QStringLiteral("a "));
            // The object replacement character with math properties but no image format becomes an
            // img without src.
            c->insertText(QString(QChar::ObjectReplacementCharacter),
                FailedFormula(QStringLiteral("\\frac{1}{2}"), QStringLiteral("block")));
        },
        [] {
            return Paragraph(
                QStringLiteral("a <img type=\"math\" alt=\"\\frac{1}{2}\" mathtype=\"block\" />"));
        } },
    // Typing right after such a placeholder gives the text its format, so
    // both share one fragment; the text must stay text.
    { "TextTypedAfterFailedFormulaStaysText",
        [](QTextCursor *c) {
            const QTextCharFormat format
                = FailedFormula(QStringLiteral("x"), QStringLiteral("span"));
            // Each object character in the single fragment becomes an img, and the text between
            // them is written as escaped text.
            c->insertText(QStringLiteral("\uFFFCa<b\uFFFC"), format);
        },
        [] {
            const QString img = QStringLiteral("<img type=\"math\" alt=\"x\" mathtype=\"span\" />");
            return Paragraph(img + QStringLiteral("a&lt;b") + img);
        } },
    // Neither a picture's nor a formula's: the page's own character, kept.
    { "ObjectCharacterWithoutImageFormatIsText",
        [](QTextCursor *c) {
            QTextCharFormat format;
            format.setFontItalic(true);
            // No math property here, so the character itself is written, inside the italic span.
            c->insertText(QString(QChar::ObjectReplacementCharacter), format);
        },
        [] {
            return Paragraph(QStringLiteral(
                "<span style=\" font-style:italic;\">\uFFFC</span>"));
        } },
    { "Anchors",
        [](QTextCursor *c) {
            QTextCharFormat format;
            format.setAnchor(true);
            // The expected text has one empty name anchor, for the first of the two names, ahead
            // of the href anchor; '&' is escaped in both.
            format.setAnchorNames({ QStringLiteral("n&1"), QStringLiteral("n2") });
            format.setAnchorHref(QStringLiteral("http://h/?a=1&b=2"));
            c->insertText(QStringLiteral("l"), format);
        },
        [] {
            return Paragraph(
                QStringLiteral("<a name=\"n&amp;1\"></a><a href=\"http://h/?a=1&amp;b=2\">l</a>"));
        } },
    // Markdown titles, kept in properties.
    { "LinkAndPictureTitles",
        [](QTextCursor *c) {
            QTextCharFormat link;
            link.setAnchor(true);
            link.setAnchorHref(QStringLiteral("http://h/"));
            // The link title property becomes a's title and the picture title property becomes
            // img's title, both escaped.
            link.setProperty(silk::LinkTitleProperty, QStringLiteral("T \"1\""));
            c->insertText(QStringLiteral("l"), link);
            QTextImageFormat picture;
            picture.setName(QStringLiteral("p.png"));
            picture.setToolTip(QStringLiteral("a"));
            picture.setProperty(silk::PictureTitleProperty, QStringLiteral("Fig <2>"));
            c->insertImage(picture);
        },
        [] {
            return Paragraph(QStringLiteral("<a href=\"http://h/\" title=\"T &quot;1&quot;\">l</a>"
                                            "<img src=\"p.png\" type=\"image\" alt=\"a\""
                                            " title=\"Fig &lt;2&gt;\" />"));
        } },
    // Two links to one address side by side stay two: the second's parity.
    { "LinksToOneAddressSideBySide",
        [](QTextCursor *c) {
            QTextCharFormat link;
            link.setAnchor(true);
            link.setAnchorHref(QStringLiteral("u"));
            c->insertText(QStringLiteral("a"), link);
            // The second link carries the parity property and is written with parity="odd", so two
            // adjacent links to one address stay two a elements.
            link.setProperty(silk::LinkParityProperty, true);
            c->insertText(QStringLiteral("b"), link);
        },
        [] {
            return Paragraph(
                QStringLiteral("<a href=\"u\">a</a><a href=\"u\" parity=\"odd\">b</a>"));
        } },
    { "TextureBackgroundWritesNoAttribute",
        [](QTextCursor *c) {
            QTextTable *table = c->insertTable(1, 1);
            QTextTableFormat format = table->format();
            // A texture brush has no colour to write, so no bgcolor appears; border 0, cellspacing
            // 0 and style none are written.
            QImage texture(2, 2, QImage::Format_ARGB32);
            texture.fill(Qt::red);
            format.setBackground(QBrush(texture));
            format.setBorder(0);
            format.setCellSpacing(0);
            format.setBorderStyle(QTextFrameFormat::BorderStyle_None);
            table->setFormat(format);
        },
        [] {
            return QStringLiteral("\n<table border=\"0\" style=\" border-style:none;\" "
                                  "cellspacing=\"0\">\n<tr>\n<td></td></tr></table>");
        } },
    { "SpanningCellAndColumnWidths",
        [](QTextCursor *c) {
            QTextTableFormat format;
            format.setBorder(0);
            format.setBorderStyle(QTextFrameFormat::BorderStyle_None);
            format.setColumnWidthConstraints({ QTextLength(QTextLength::FixedLength, 40),
                QTextLength(QTextLength::PercentageLength, 25.5) });
            QTextTable *table = c->insertTable(2, 2, format);
            // The first row's cell spans both columns and is written with colspan="2" and no
            // width. The width constraints appear on the second row's cells, the percentage with a
            // "%".
            table->mergeCells(0, 0, 1, 2);
            table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("wide"));
        },
        [] {
            return QStringLiteral("\n<table border=\"0\" style=\" border-style:none;\" "
                                  "cellspacing=\"2\">\n<tr>\n<td colspan=\"2\">")
                + Paragraph(QStringLiteral("wide"))
                + QStringLiteral("</td></tr>\n<tr>\n<td width=\"40\"></td>\n<td "
                                 "width=\"25.5%\"></td></tr></table>");
        } },
    { "TwoHeaderRows",
        [](QTextCursor *c) {
            QTextTableFormat format;
            // The first two of three rows are grouped in thead; the third follows it.
            format.setHeaderRowCount(2);
            c->insertTable(3, 1, format);
        },
        [] {
            const QString row = QStringLiteral("\n<tr>\n<td></td></tr>");
            return kTableOpen + QStringLiteral("<thead>") + row + row + QStringLiteral("</thead>")
                + row + QStringLiteral("</table>");
        } },
    { "CellVerticalAlignmentAndPadding",
        [](QTextCursor *c) {
            QTextTable *table = c->insertTable(1, 1);
            QTextTableCellFormat format;
            format.setVerticalAlignment(QTextCharFormat::AlignMiddle);
            format.setLeftPadding(3);
            format.setBottomPadding(1.5);
            // Alpha 128 is written as 128/255, i.e. 0.501961, in rgba form; padding values are
            // written without a unit.
            format.setBackground(QColor(255, 0, 0, 128));
            table->cellAt(0, 0).setFormat(format);
        },
        [] {
            return kTableOpen
                + QStringLiteral(
                    "\n<tr>\n<td bgcolor=\"rgba(255,0,0,0.501961)\" style=\" vertical-align:middle;"
                    " padding-left:3; padding-bottom:1.5;\"></td></tr></table>");
        } },
    { "BlockAttributes",
        [](QTextCursor *c) {
            QTextBlockFormat format;
            format.setAlignment(Qt::AlignHCenter);
            format.setTopMargin(4);
            format.setIndent(2);
            format.setTextIndent(1.5);
            format.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysAfter);
            // A fully transparent background is written as "transparent"; the block's user state 7
            // is written as -qt-user-state.
            format.setBackground(QColor(0, 0, 0, 0));
            c->setBlockFormat(format);
            c->insertText(QStringLiteral("x"));
            c->block().setUserState(7);
        },
        [] {
            return QStringLiteral(
                "\n<p align=\"center\" style=\" margin-top:4px; margin-bottom:0px; margin-left:0px;"
                " margin-right:0px; -qt-block-indent:2; text-indent:1.5px; -qt-user-state:7;"
                " line-height:150%; page-break-after:always;"
                " background-color:transparent;\">x</p>");
        } },
    { "PreformattedBlock",
        [](QTextCursor *c) {
            QTextBlockFormat format;
            // Non-breakable lines make the block a pre, and its leading blanks are kept.
            format.setNonBreakableLines(true);
            c->setBlockFormat(format);
            c->insertText(QStringLiteral("  code"));
        },
        [] { return QStringLiteral("\n<pre style=\"%1\">  code</pre>").arg(kBlockStyle); } },
    { "CharacterStyleItems",
        [](QTextCursor *c) {
            QTextCharFormat format;
            // A family containing an apostrophe is quoted with escaped double quotes.
            format.setFontFamily(QStringLiteral("It's"));
            format.setFontPointSize(9.5);
            format.setFontItalic(true);
            format.setBackground(QColor(0xfa, 0xfb, 0xfc));
            format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
            format.setFontCapitalization(QFont::SmallCaps);
            format.setFontWordSpacing(2);
            c->insertText(QStringLiteral("s"), format);
        },
        [] {
            return Paragraph(QStringLiteral(
                "<span style=\" font-family:&quot;It's&quot;; font-size:9.5pt; font-style:italic;"
                " background-color:#fafbfc; vertical-align:super; font-variant:small-caps;"
                " word-spacing:2px;\">s</span>"));
        } },
};

// The name generator uses each case's name, so the names must be unique and valid gtest
// identifiers.
INSTANTIATE_TEST_SUITE_P(Cases, ExporterStrings, testing::ValuesIn(kCases),
    [](const testing::TestParamInfo<ExportCase> &info) { return std::string(info.param.name); });

TEST(MTextHtmlExporter, EmptyDocumentIsTheWholeHeadAndBody)
{
    QTextDocument document;
    SetUpDocument(&document);
    // An empty meta opens the head, then the Content-Type meta naming the encoding; the body style
    // comes from the default font set up above.
    EXPECT_EQ(MTextHtmlExporter(&document).toHtml("utf-8", 0).toStdString(),
        (QStringLiteral(
             "<html><head><meta><meta http-equiv=\"Content-Type\" content=\"text/html;"
             " charset=utf-8\" /></head><body style=\" font-family:'Sans'; font-size:12pt;"
             " font-weight:400; font-style:normal;\">")
            + kEmptyParagraph + QStringLiteral("</body></html>"))
            .toStdString());
}

// A character outside the basic plane split between two runs whose formats
// differ in nothing the HTML shows (no markup between the halves), halves of
// pairs standing alone before markup and at the end: the UTF-8 export writes
// what converting the whole string would.
TEST(MTextHtmlExporter, Utf8ExportOfSplitAndLoneSurrogates)
{
    QTextDocument document;
    SetUpDocument(&document);
    QTextCursor cursor(&document);
    // A custom user property changes the format without changing the HTML, so the split halves end
    // up in runs with no markup between them.
    QTextCharFormat unseen;
    unseen.setProperty(QTextFormat::UserProperty + 77, true);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    const QString smile = QString::fromUcs4(U"\U0001F600");
    // Runs in order: "a" with a high half; the low half and "b" in the unseen format; a lone high
    // half; "c", a lone low half, a full pair and two more letters in bold; and finally a lone
    // high half.
    cursor.insertText(QStringLiteral("a") + smile.at(0), QTextCharFormat());
    cursor.insertText(QString(smile.at(1)) + QStringLiteral("b"), unseen);
    cursor.insertText(QString(QChar(0xd800)), QTextCharFormat());
    cursor.insertText(QStringLiteral("c") + QChar(0xdc00) + smile + QStringLiteral("\u00e9\u4e2d"),
        bold);
    cursor.insertText(QString(QChar(0xd83d)), QTextCharFormat());
    const QByteArray utf8 = MTextHtmlExporter(&document).toUtf8Html("utf-8", 0);
    EXPECT_EQ(utf8, MTextHtmlExporter(&document).toHtml("utf-8", 0).toUtf8());
    // Two complete four-byte sequences: the split pair rejoined across runs and the pair in the
    // bold run.
    EXPECT_EQ(utf8.count("\xf0\x9f\x98\x80"), 2) << utf8.toStdString();
    // The lone high half before the bold span is written as '?'.
    EXPECT_TRUE(utf8.contains("a\xf0\x9f\x98\x80" "b?<span")) << utf8.toStdString();
    // The trailing lone half is written as '?' before the paragraph closes.
    EXPECT_TRUE(utf8.contains("?</p>")) << utf8.toStdString();
}

TEST(MTextHtmlExporter, TitleAndNoEncoding)
{
    QTextDocument document;
    SetUpDocument(&document);
    document.setMetaInformation(QTextDocument::DocumentTitle, QStringLiteral("T"));
    // With an empty encoding there is no Content-Type meta; the title follows the empty meta
    // directly.
    EXPECT_TRUE(
        MTextHtmlExporter(&document)
            .toHtml(QByteArray(), 0)
            .startsWith(QLatin1String("<html><head><meta><title>T</title></head><body style=")));
}

// What the fast reader would decline as HTML, or what is no element of
// HTML's, is not handed on as elements; the save then reads the HTML.
TEST(MTextHtmlExporter, ElementsNotHandedOnWhereTheHtmlIsRead)
{
    // Each case adds one thing that must keep the elements from being handed on: a title, a
    // control character, a noncharacter, or a rule inside a list item.
    const std::pair<const char *, std::function<void(QTextDocument *)>> cases[] = {
        { "title",
            [](QTextDocument *d) {
                d->setMetaInformation(QTextDocument::DocumentTitle, QStringLiteral("T"));
            } },
        { "control character",
            [](QTextDocument *d) { QTextCursor(d).insertText(QStringLiteral("a\u0001b")); } },
        { "noncharacter",
            [](QTextDocument *d) { QTextCursor(d).insertText(QStringLiteral("a\ufdd5b")); } },
        { "rule in a list item",
            [](QTextDocument *d) {
                QTextCursor cursor(d);
                cursor.insertList(QTextListFormat::ListDisc);
                QTextBlockFormat rule;
                rule.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth,
                    QTextLength(QTextLength::PercentageLength, 100));
                cursor.mergeBlockFormat(rule);
            } },
    };
    for (const auto &[name, build] : cases) {
        SCOPED_TRACE(name);
        QTextDocument document;
        SetUpDocument(&document);
        build(&document);
        // Declining here still requires the markdown from the HTML to match.
        EXPECT_FALSE(ExpectElementsReadAsTheirHtml(document));
    }
    // A plain page is handed on.
    QTextDocument document;
    SetUpDocument(&document);
    QTextCursor(&document).insertText(QStringLiteral("plain <&> \"text\""));
    EXPECT_TRUE(ExpectElementsReadAsTheirHtml(document));
}

TEST(MTextHtmlExporter, ColourValues)
{
    // Opaque colours are written as hex, alpha 0 as "transparent", and other alphas as rgba with
    // the alpha divided by 255.
    EXPECT_EQ(ColourSpan(QColor(0x12, 0x34, 0xab)).toStdString(),
        Paragraph(QStringLiteral("<span style=\" color:#1234ab;\">c</span>")).toStdString());
    EXPECT_EQ(ColourSpan(QColor(1, 2, 3, 0)).toStdString(),
        Paragraph(QStringLiteral("<span style=\" color:transparent;\">c</span>")).toStdString());
    EXPECT_EQ(ColourSpan(QColor(1, 2, 3, 128)).toStdString(),
        Paragraph(QStringLiteral("<span style=\" color:rgba(1,2,3,0.501961);\">c</span>"))
            .toStdString());
}

TEST(MTextHtmlExporter, FragmentModeMarksTheTextAndDropsTheDocumentFont)
{
    QTextDocument document;
    SetUpDocument(&document);
    QTextCursor cursor(&document);
    QTextCharFormat format;
    format.setFontFamily(QStringLiteral("Sans"));
    cursor.insertText(QStringLiteral("a"), format);
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("b"), QTextCharFormat());
    // Fragment mode writes a bare body tag and wraps the text in StartFragment and EndFragment
    // comments. The explicit family is written even though it equals the document's default.
    const QString html = MTextHtmlExporter(&document).toHtml("utf-8", MTextHtmlExporter::Fragment);
    EXPECT_TRUE(html.contains(QLatin1String("</head><body>\n<p"))) << html.toStdString();
    EXPECT_EQ(Body(html).toStdString(),
        (Paragraph(
             QStringLiteral("<!--StartFragment--><span style=\" font-family:'Sans';\">a</span>"))
            + Paragraph(QStringLiteral("b<!--EndFragment-->")))
            .toStdString());
}

TEST(MTextHtmlExporter, RootFrameWithOwnFormatIsWrittenAsRoot)
{
    QTextDocument document;
    SetUpDocument(&document);
    QTextFrameFormat format = document.rootFrame()->frameFormat();
    format.setBackground(QColor(0xfa, 0xfa, 0xfa));
    format.setBorder(3);
    document.rootFrame()->setFrameFormat(format);
    const QString html = MTextHtmlExporter(&document).toHtml("utf-8", 0);
    // A root frame with its own format moves its background onto the body and is written as a
    // table marked as the root, closed after the last block.
    EXPECT_TRUE(html.contains(QLatin1String("font-style:normal;\" bgcolor=\"#fafafa\">"
                                            "\n<table border=\"3\" style=\"-qt-table-type: root;")))
        << html.toStdString();
    EXPECT_TRUE(html.endsWith(kEmptyParagraph + QStringLiteral("</td></tr></table></body></html>")))
        << html.toStdString();
}

TEST(MTextHtmlExporter, SingleBlockAndTableForTheEventContext)
{
    QTextDocument document;
    SetUpDocument(&document);
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("head"));
    QTextTable *table = cursor.insertTable(1, 1);

    MTextHtmlExporter blockExporter(&document);
    // emitBlock writes one block on its own; trimmedHtml drops the leading newline, hence the
    // trimmed expectation.
    blockExporter.emitBlock(document.firstBlock());
    EXPECT_EQ(blockExporter.trimmedHtml().toStdString(),
        Paragraph(QStringLiteral("head")).trimmed().toStdString());

    MTextHtmlExporter tableExporter(&document);
    // emitTable writes only the table, not the "head" block before it.
    tableExporter.emitTable(table);
    EXPECT_EQ(tableExporter.trimmedHtml().toStdString(),
        (kTableOpen + QStringLiteral("\n<tr>") + kCell + QStringLiteral("</td></tr></table>"))
            .trimmed()
            .toStdString());
}

// A block is marked right to left when its format, or else the document,
// says so, or else its first character with a strong direction is right to
// left, wherever that stands among the block's fragments.
struct DirectionCase
{
    const char *name;
    QString text;
    Qt::LayoutDirection blockDirection;
    Qt::LayoutDirection documentDirection;
    bool rightToLeft;
};

TEST(MTextHtmlExporter, BlockDirectionMarksRightToLeftBlocks)
{
    // Four Hebrew letters, all with strong right-to-left direction.
    const QString hebrew = QStringLiteral("\u05e9\u05dc\u05d5\u05dd");
    // U+10900, a right-to-left letter beyond the first plane.
    const QString phoenician = QString::fromUcs4(U"\U00010900");
    // Auto leaves the decision to the next level: the block format, then the document, then the
    // text.
    const Qt::LayoutDirection automatic = Qt::LayoutDirectionAuto;
    const DirectionCase cases[] = {
        { "latin", QStringLiteral("plain"), automatic, automatic, false },
        { "hebrew", hebrew, automatic, automatic, true },
        { "neutral before hebrew", QStringLiteral("12, (") + hebrew, automatic, automatic, true },
        { "latin before hebrew", QStringLiteral("a ") + hebrew, automatic, automatic, false },
        { "bold neutral fragment, then hebrew", QStringLiteral("** 1 **") + hebrew, automatic,
            automatic, true },
        { "beyond the first plane", phoenician + QStringLiteral(" x"), automatic, automatic,
            true },
        { "neutral only", QStringLiteral("123 ..."), automatic, automatic, false },
        { "format says left to right", hebrew, Qt::LeftToRight, automatic, false },
        { "format says right to left", QStringLiteral("plain"), Qt::RightToLeft, automatic,
            true },
        { "document says right to left", QStringLiteral("plain"), automatic, Qt::RightToLeft,
            true },
        { "format over document", hebrew, Qt::LeftToRight, Qt::RightToLeft, false },
    };
    for (const DirectionCase &c : cases) {
        QTextDocument document;
        SetUpDocument(&document);
        QTextOption option = document.defaultTextOption();
        option.setTextDirection(c.documentDirection);
        document.setDefaultTextOption(option);
        QTextCursor cursor(&document);
        QTextBlockFormat blockFormat;
        blockFormat.setLayoutDirection(c.blockDirection);
        cursor.setBlockFormat(blockFormat);
        // Text between "**" pairs is bold: a fragment of its own.
        const QStringList parts = c.text.split(QStringLiteral("**"));
        for (int i = 0; i < parts.size(); ++i) {
            QTextCharFormat format;
            format.setFontWeight(i % 2 ? QFont::Bold : QFont::Normal);
            cursor.insertText(parts.at(i), format);
        }
        const QString body = ExportBody(&document);
        // Only the presence of dir='rtl' is checked; left-to-right blocks carry no direction mark.
        EXPECT_EQ(body.contains(QLatin1String(" dir='rtl'")), c.rightToLeft)
            << c.name << ": " << body.toStdString();
        // The same as Qt's own reading of the block.
        EXPECT_EQ(document.firstBlock().textDirection() == Qt::RightToLeft, c.rightToLeft)
            << c.name;
    }
}

} // namespace
