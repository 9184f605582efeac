// A block shown as its markdown source is saved as the user typed it: the
// save path writes the text of a block marked SourceBlockProperty as it
// stands, inside its list item, quote or cell, where before it escaped the
// markdown ("**b**" saved as "\*\*b\*\*") and put a heading's own marker
// after the heading's ("## ### T").
#include "export/mtexthtmlexporter.h"
#include "h2m/htmltomarkdown.h"
#include "roundtrip.h"
#include "roundtriphost.h"
#include "textformat/mtextformatproperty.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

using pennaro::roundtrip::loadMarkdown;
using pennaro::roundtrip::RoundTripHost;
using pennaro::roundtrip::saveMarkdown;

QTextBlock FindBlock(QTextDocument *document, const QString &text)
{
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block.text() == text)
            return block;
    }
    return QTextBlock();
}

// What the editor does when the caret enters a block: the block's text
// becomes the markdown, line feeds as line separators inside the block.
void ShowAsSource(const QTextBlock &block, QString markdown)
{
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    QTextBlockFormat format = cursor.blockFormat();
    format.setProperty(silk::SourceBlockProperty, true);
    cursor.setBlockFormat(format);
    cursor.insertText(markdown.replace(QLatin1Char('\n'), QChar(0x2028)), QTextCharFormat());
}

QString Normalised(const QString &markdown)
{
    RoundTripHost host;
    loadMarkdown(markdown, &host);
    return saveMarkdown(host.document());
}

struct SourceCase
{
    const char *name;
    const char *page;
    const char *block; // the text of the block shown as source
    const char *source; // what the user typed there
    const char *saved; // the page the save must give, before normalising
};

const SourceCase kCases[] = {
    { "Paragraph", "a\n\nplain\n", "plain", "**b** [a](u)", "a\n\n**b** [a](u)\n" },
    { "HardBreak", "plain\n", "plain", "a  \nb *c*", "a  \nb *c*\n" },
    { "HeadingTypedDeeper", "## Head\n\ntext\n", "Head", "### T", "### T\n\ntext\n" },
    { "HeadingHashesDeleted", "## Head\n\ntext\n", "Head", "T", "T\n\ntext\n" },
    { "ListItem", "- one\n- two\n", "two", "**2** _x_ \\*", "- one\n- **2** _x_ \\*\n" },
    { "ListItemHeading", "- ## one\n- two\n", "one", "### one", "- ### one\n- two\n" },
    { "NestedItemTwoLines", "- a\n    - b\n", "b", "c\nd", "- a\n    - c\n      d\n" },
    { "Quote", "> q\n", "q", "*i* `c`", "> *i* `c`\n" },
    { "QuoteTwoLines", "> q\n", "q", "a\n**b**", "> a\n> **b**\n" },
    { "BodyCell", "| h | k |\n| --- | --- |\n| 1 | 2 |\n", "2", "a | **b** \\| c",
        "| h | k |\n| --- | --- |\n| 1 | a \\| **b** \\| c |\n" },
    { "HeaderCell", "| h | k |\n| --- | --- |\n| 1 | 2 |\n", "k", "x|*y*",
        "| h | x&#124;*y* |\n| --- | --- |\n| 1 | 2 |\n" },
    // The other block of the cell keeps its markers.
    { "CellBesideAFormattedBlock", "| h |\n| --- |\n| bold<br/>*italic* |\n", "bold", "**bold**",
        "| h |\n| --- |\n| **bold**<br/>*italic* |\n" },
    { "CellBarsInCode", "| h |\n| --- |\n| 1 |\n", "1", "`x || y` a|b",
        "| h |\n| --- |\n| `x || y` a\\|b |\n" },
};

class SourceBlockSave : public ::testing::TestWithParam<SourceCase>
{
};

TEST_P(SourceBlockSave, KeepsTheTypedMarkdown)
{
    const SourceCase &c = GetParam();
    RoundTripHost host;
    loadMarkdown(QString::fromUtf8(c.page), &host);
    const QTextBlock block = FindBlock(host.document(), QString::fromUtf8(c.block));
    ASSERT_TRUE(block.isValid());
    ShowAsSource(block, QString::fromUtf8(c.source));
    const QString saved = saveMarkdown(host.document());
    EXPECT_EQ(saved, Normalised(QString::fromUtf8(c.saved)));
    // And the saved page is one the save path reaches again on its own.
    EXPECT_EQ(Normalised(saved), saved);
}

INSTANTIATE_TEST_SUITE_P(Blocks, SourceBlockSave, ::testing::ValuesIn(kCases),
    [](const ::testing::TestParamInfo<SourceCase> &info) { return std::string(info.param.name); });

TEST(SourceBlockSave, UnmarkedBlockIsEscapedAsContent)
{
    RoundTripHost host;
    loadMarkdown(QStringLiteral("plain\n"), &host);
    QTextCursor cursor(host.document());
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(QStringLiteral("**b**"));
    EXPECT_EQ(saveMarkdown(host.document()).trimmed(), QStringLiteral("\\*\\*b\\*\\*"));
}

TEST(SourceBlockExport, OnlyTheMarkedBlockCarriesTheAttribute)
{
    RoundTripHost host;
    loadMarkdown(QStringLiteral("one\n\ntwo\n"), &host);
    ShowAsSource(FindBlock(host.document(), QStringLiteral("two")), QStringLiteral("*two*"));
    MTextHtmlExporter exporter(host.document());
    exporter.emitBlock(host.document()->firstBlock());
    EXPECT_FALSE(exporter.trimmedHtml().contains(QLatin1String("source=")));
    MTextHtmlExporter marked(host.document());
    marked.emitBlock(host.document()->lastBlock());
    EXPECT_TRUE(marked.trimmedHtml().startsWith(QLatin1String("<p source=\"true\"")));
}

// One block converted alone, as the editor shows it as source: in a cell it
// is cell text, where a line start makes no block and a bar is escaped as
// the row needs.
TEST(SourceBlockConversion, ACellBlockIsCellText)
{
    const struct {
        const char *block;
        int flags;
        const char *markdown;
    } cases[] = {
        { "# one", 1, "\\# one" },
        { "# one", 1 | kH2MCellBlock, "# one" },
        { "- x", 1 | kH2MCellBlock, "- x" },
        { "a|b", 1 | kH2MCellBlock, "a\\|b" },
        { "a|b", 1 | kH2MCellBlock | kH2MHeaderCellBlock, "a&#124;b" },
    };
    for (const auto &c : cases) {
        RoundTripHost host;
        loadMarkdown(QStringLiteral("| h |\n| --- |\n| x |\n"), &host);
        const QTextBlock block = FindBlock(host.document(), QStringLiteral("x"));
        ASSERT_TRUE(block.isValid());
        QTextCursor cursor(block);
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cursor.insertText(QString::fromUtf8(c.block));
        MTextHtmlExporter exporter(host.document());
        exporter.emitBlock(block);
        EXPECT_EQ(htmlToMarkdown(exporter.trimmedHtml(), nullptr, c.flags).trimmed().toStdString(),
            c.markdown)
            << c.block << " flags " << c.flags;
    }
}

} // namespace
