// The HTML export against Qt's own QTextDocument::toHtml() on generated
// documents that carry none of the module's properties: after undoing the
// export's deliberate differences, both must write the same text.
#include "export/mtexthtmlexporter.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <gtest/gtest.h>

#include <random>

namespace {

// Builds a random document with a fixed seed: paragraphs, headings, lists,
// tables with spans and header rows, nested text frames, pictures, and the
// character and block formats the export writes.
class DocumentGenerator
{
public:
    // The seed is the only input, so a given seed always builds the same document; the test prints
    // the seed when the two texts differ, and that is enough to rebuild the failing document.
    explicit DocumentGenerator(unsigned seed)
        : random(seed)
    {
    }

    void build(QTextDocument *document)
    {
        // A fixed default font gives both writers the same body style. The cursor starts in the
        // root frame's single empty block, which the first item fills instead of appending a new
        // one.
        document->setDefaultFont(QFont(QStringLiteral("Sans"), 12));
        QTextCursor cursor(document);
        fillFrame(&cursor, 0);
    }

private:
    // Returns a uniform value from 0 to count - 1, so callers pass a count of at least 1; pick(3)
    // yields 0, 1 or 2. Every call advances the generator, so adding, removing or reordering any
    // pick or chance call changes every later choice and every document built for that seed.
    int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); }
    // True for 30 of the 100 outcomes when percent is 30, i.e. when pick(100) lands in 0..29.
    bool chance(int percent) { return pick(100) < percent; }

    QColor colour()
    {
        // 255 is listed twice, so opaque colours come out twice as often; alpha 0 and the partial
        // alphas reach the writers' "transparent" and rgba forms.
        static const int alphas[] = { 255, 255, 0, 128, 77 };
        return QColor(pick(256), pick(256), pick(256), alphas[pick(5)]);
    }

    QString text()
    {
        // The pieces mix characters that need escaping, text that already looks like an entity,
        // quotes, a line separator, tabs, runs of blanks, non-ASCII text (one character lies
        // beyond the basic plane and takes a surrogate pair) and markdown punctuation, so each run
        // exercises escaping and whitespace handling.
        static const char *const pieces[] = { "word", " ", "a<b", "&amp;", "\"q\"", "it's",
            "\u2028", "\u4e2d\u6587", "\U0001F600", "  ", "x>y", "\t", "#", "*" };
        QString result;
        // One to five pieces are concatenated per run.
        const int count = 1 + pick(5);
        for (int i = 0; i < count; ++i)
            result += QString::fromUtf8(pieces[pick(int(sizeof(pieces) / sizeof(pieces[0])))]);
        return result;
    }

    QTextCharFormat charFormat()
    {
        QTextCharFormat format;
        if (chance(30))
            format.setFontWeight(QList<int> { 25, 50, 63, 75, 87 }.at(pick(5)));
        if (chance(20))
            format.setFontItalic(chance(70));
        if (chance(15))
            format.setFontUnderline(chance(70));
        if (chance(10))
            format.setFontStrikeOut(chance(70));
        if (chance(10))
            format.setFontOverline(chance(70));
        if (chance(20))
            format.setForeground(colour());
        if (chance(15))
            format.setBackground(colour());
        if (chance(10))
            format.setFontPointSize(QList<qreal> { 9, 12, 14.5 }.at(pick(3)));
        if (chance(10))
            format.setFontFamily(QList<QString> { "Sans", "Mono", "It's" }.at(pick(3)));
        // 1 + pick(5) gives 1..5, so the enum value 0 is never set explicitly.
        if (chance(10))
            format.setVerticalAlignment(QTextCharFormat::VerticalAlignment(1 + pick(5)));
        if (chance(5))
            format.setFontCapitalization(QFont::Capitalization(pick(5)));
        if (chance(5))
            format.setFontWordSpacing(pick(4));
        if (chance(8)) {
            format.setAnchor(true);
            // The '&' in the address and the optional names check how both writers escape
            // attribute values.
            format.setAnchorHref(QStringLiteral("http://h/?a=%1&b").arg(pick(9)));
            if (chance(50))
                format.setAnchorNames({ QStringLiteral("n%1").arg(pick(9)) });
        }
        return format;
    }

    QTextBlockFormat blockFormat()
    {
        QTextBlockFormat format;
        if (chance(20))
            format.setHeadingLevel(pick(8));
        if (chance(10))
            format.setAlignment(QList<Qt::Alignment> {
                Qt::AlignRight, Qt::AlignHCenter, Qt::AlignJustify, Qt::AlignLeft }
                                    .at(pick(4)));
        if (chance(15))
            format.setTopMargin(pick(12));
        if (chance(10))
            format.setLeftMargin(1.5 * pick(4));
        if (chance(10))
            format.setIndent(pick(3));
        if (chance(10))
            format.setTextIndent(pick(10));
        if (chance(15))
            format.setLineHeight(100 + pick(60), 1 + pick(4));
        if (chance(8))
            format.setNonBreakableLines(true);
        if (chance(8))
            format.setBackground(colour());
        if (chance(4))
            format.setPageBreakPolicy(QTextFormat::PageBreakFlags(1 + pick(3)));
        return format;
    }

    QTextImageFormat image()
    {
        QTextImageFormat format;
        format.setName(QStringLiteral("file://p%1.png").arg(pick(9)));
        if (chance(70))
            format.setWidth(10 + pick(300));
        // Heights come in half steps from 0 to 19.5, so fractional and zero heights both occur.
        if (chance(70))
            format.setHeight(0.5 * pick(40));
        if (chance(30))
            format.setVerticalAlignment(QTextCharFormat::VerticalAlignment(pick(6)));
        return format;
    }

    void fillBlock(QTextCursor *cursor)
    {
        // The block format is set before any text, so the whole block carries it. The optional
        // block character format is what an empty block keeps.
        cursor->setBlockFormat(blockFormat());
        if (chance(15))
            cursor->setBlockCharFormat(charFormat());
        // 15% of blocks get no fragment at all and stay empty, so both writers produce their
        // empty-paragraph form.
        const int fragments = chance(15) ? 0 : 1 + pick(4);
        for (int i = 0; i < fragments; ++i) {
            if (chance(8))
                cursor->insertImage(image());
            else
                cursor->insertText(text(), charFormat());
        }
    }

    void fillList(QTextCursor *cursor)
    {
        QTextListFormat format;
        // The QTextListFormat styles are the negative values -8..-1 plus 0 for ListStyleUndefined,
        // so every style and the undefined one are drawn.
        format.setStyle(QTextListFormat::Style(-8 + pick(9)));
        if (chance(20))
            format.setNumberPrefix(QStringLiteral("(\"'"));
        if (chance(20))
            format.setNumberSuffix(chance(50) ? QStringLiteral(".") : QStringLiteral(")'"));
        // The current block is filled before it becomes the list's first item; pick(4) then adds 0
        // to 3 more items, each a fresh block added to the list by hand.
        fillBlock(cursor);
        QTextList *list = cursor->createList(format);
        const int items = pick(4);
        for (int i = 0; i < items; ++i) {
            cursor->insertBlock();
            fillBlock(cursor);
            list->add(cursor->block());
        }
    }

    void fillTable(QTextCursor *cursor, int depth)
    {
        const int rows = 1 + pick(3);
        const int columns = 1 + pick(3);
        QTextTableFormat format;
        // The header row count (0..3) is drawn independently of the row count.
        if (chance(30))
            format.setHeaderRowCount(pick(4));
        if (chance(30))
            format.setBorder(pick(3));
        if (chance(20))
            format.setCellPadding(pick(4));
        if (chance(20))
            format.setCellSpacing(pick(4));
        if (chance(20))
            format.setAlignment(chance(50) ? Qt::AlignHCenter : Qt::AlignRight);
        if (chance(20))
            format.setBackground(colour());
        if (chance(20))
            format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        // Every column gets a constraint or none does: Qt's writer reads past
        // a shorter list.
        if (chance(40)) {
            QVector<QTextLength> widths;
            for (int i = 0; i < columns; ++i)
                widths << QTextLength(QTextLength::Type(pick(3)), 10 + pick(40));
            format.setColumnWidthConstraints(widths);
        }
        QTextTable *table = cursor->insertTable(rows, columns, format);
        if (rows > 1 && columns > 1 && chance(40))
            table->mergeCells(pick(rows - 1), pick(columns - 1), 2, 1 + pick(2));
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                QTextTableCell cell = table->cellAt(row, column);
                // cellAt on a covered position returns the spanning cell, whose own row or column
                // differs, so skipping it formats and fills each cell once.
                if (cell.row() != row || cell.column() != column)
                    continue;
                if (chance(30)) {
                    QTextTableCellFormat cellFormat;
                    cellFormat.setVerticalAlignment(QTextCharFormat::VerticalAlignment(pick(6)));
                    if (chance(50))
                        cellFormat.setLeftPadding(pick(5));
                    if (chance(50))
                        cellFormat.setBottomPadding(0.5 * pick(5));
                    if (chance(30))
                        cellFormat.setBackground(colour());
                    cell.setFormat(cellFormat);
                }
                if (chance(70)) {
                    QTextCursor inCell = cell.firstCursorPosition();
                    // A cell's content sits one level deeper, which in fillContent limits how far
                    // tables and frames can nest.
                    fillContent(&inCell, depth + 1, 1 + pick(2));
                }
            }
        }
        // lastPosition() + 1 is the first position after the table. Without this step the next
        // item would be written into the table's last cell.
        cursor->setPosition(table->lastPosition() + 1);
    }

    // The root frame gets 1 to 6 items.
    void fillFrame(QTextCursor *cursor, int depth) { fillContent(cursor, depth, 1 + pick(6)); }

    void fillTextFrame(QTextCursor *cursor, int depth)
    {
        QTextFrameFormat format;
        if (chance(30))
            format.setBorder(pick(3));
        if (chance(30))
            format.setMargin(pick(6));
        if (chance(20))
            format.setTopMargin(pick(6));
        if (chance(30))
            format.setBackground(colour());
        // pick(11) covers every border style value from None (0) to Outset (10).
        if (chance(20))
            format.setBorderStyle(QTextFrameFormat::BorderStyle(pick(11)));
        if (chance(20))
            format.setBorderBrush(colour());
        if (chance(15))
            format.setWidth(QTextLength(QTextLength::FixedLength, 50 + pick(100)));
        // insertFrame leaves the cursor inside the new frame, so the content below goes into it;
        // 20% of frames keep only their empty block.
        QTextFrame *frame = cursor->insertFrame(format);
        if (chance(80))
            fillContent(cursor, depth + 1, 1 + pick(3));
        // Moves out of the frame so later items follow it.
        cursor->setPosition(frame->lastPosition() + 1);
    }

    // `count` items after the cursor's block, each starting a new block,
    // table or frame. A block directly before a table is either empty or
    // holds text, never a list item.
    void fillContent(QTextCursor *cursor, int depth, int count)
    {
        for (int i = 0; i < count; ++i) {
            // Kinds 0-4 make a block, 5-6 a list, 7-8 a table and 9 a text frame. From depth 2 on,
            // pick(7) yields 0..6, so cells there hold only blocks and lists.
            const int kind = pick(depth < 2 ? 10 : 7);
            // The first item reuses the cursor's current block. Every later item except a frame
            // opens a fresh block with empty formats; insertFrame adds its own blocks.
            if (i > 0 && kind < 9)
                cursor->insertBlock(QTextBlockFormat(), QTextCharFormat());
            if (kind < 5) {
                fillBlock(cursor);
            } else if (kind < 7) {
                fillList(cursor);
            } else if (kind < 9) {
                // Half the tables follow an empty block, the case Qt writes and the export drops.
                if (chance(50))
                    cursor->insertText(text());
                fillTable(cursor, depth);
            } else {
                fillTextFrame(cursor, depth);
            }
        }
    }

    std::mt19937 random;
};

// Keeps everything from the body tag on, the tag included, so differences in the head are ignored
// while the body's own style is still compared.
QString Body(const QString &html)
{
    const int start = html.indexOf(QLatin1String("<body"));
    return html.mid(start);
}

// How often each departure was undone, so that the comparison is known to
// cover them.
struct Departures
{
    // Each counter grows by at most one per document for the length-based checks, and by the
    // number of matches for the counted ones.
    int emptyBlocksBeforeTables = 0;
    int emptyFirstCellLines = 0;
    int pictures = 0;
    int headingItems = 0;
    int leftAlignments = 0;
    int emptyItemsOpeningThePage = 0;
    int emptyCellAlignments = 0;
};

// Qt's writer with the export's departures applied: the body only (the head
// differs by design), "<br/>", and no empty block right before a table.
QString NormalisedQt(const QTextDocument &document, Departures *departures)
{
    QString html = Body(document.toHtml("utf-8"));
    // Qt writes a line break as "<br />", the export as "<br/>".
    html.replace(QLatin1String("<br />"), QLatin1String("<br/>"));
    // The regex matches an empty paragraph, heading or pre, closed by the same tag through \1,
    // that directly precedes a table carrying no -qt-table-type, i.e. a real table rather than a
    // frame or root. The lookahead leaves the table in place.
    static const QRegularExpression emptyBeforeTable(
        QStringLiteral("\\n<(p|h[1-6]|pre) [^>]*-qt-paragraph-type:empty;[^>]*><br/></\\1>"
                       "(?=\\n<table(?![^>]*-qt-table-type))"));
    const int length = html.size();
    html.remove(emptyBeforeTable);
    // The bool adds 1 when anything was removed, however many blocks went.
    departures->emptyBlocksBeforeTables += html.size() != length;
    return html;
}

// The export with its marking of pictures and heading list items removed
// (the documents carry no tool tips, so no `alt` is written), without the
// left alignment it writes for a block that was given one, nor the
// alignment of an empty cell's block written on the cell, without the
// empty first line of a table cell (not of a text frame's cell) and without
// the empty list item opening the page before a frame, which Qt does not
// write.
QString NormalisedExport(const QTextDocument &document, Departures *departures)
{
    QString html = Body(MTextHtmlExporter(&document).toHtml("utf-8", 0));
    // Anchored at the start of the body: a list holding one empty item right before a table is
    // replaced by the body tag alone.
    static const QRegularExpression emptyItemOpeningThePage(
        QStringLiteral("^(<body[^>]*>)\\n<(ul|ol) [^>]*><li [^>]*-qt-paragraph-type:empty;[^>]*>"
                       "<br/></li></\\2>(?=\\n<table)"));
    const int before = html.size();
    html.replace(emptyItemOpeningThePage, QStringLiteral("\\1"));
    departures->emptyItemsOpeningThePage += html.size() != before;
    // Counted before removal so the totals show that pictures were actually compared.
    departures->pictures += html.count(QLatin1String(" type=\"image\""));
    html.remove(QLatin1String(" type=\"image\""));
    static const QRegularExpression headingItem(QStringLiteral("<li heading=\"[1-6]\""));
    departures->headingItems += html.count(headingItem);
    html.replace(headingItem, QStringLiteral("<li"));
    // Runs before the cell rule, so left alignments on cells are counted here and the cell rule
    // counts only the others.
    departures->leftAlignments += html.count(QLatin1String(" align=\"left\""));
    html.remove(QLatin1String(" align=\"left\""));
    static const QRegularExpression cellAlignment(QStringLiteral("(<td[^>]*) align=\"[a-z]+\""));
    departures->emptyCellAlignments += html.count(cellAlignment);
    html.replace(cellAlignment, QStringLiteral("\\1"));
    // A cell start that is not a frame's cell (frames' cells carry "border: none"), followed by an
    // empty block that is not itself followed by </td>. A cell holding only one empty block is
    // left alone, since both writers agree on it.
    static const QRegularExpression emptyFirstCellLine(QStringLiteral(
        "(\\n<td(?! style=\"border: none;\")[^>]*>)"
        "\\n<(p|h[1-6]|pre) [^>]*-qt-paragraph-type:empty;[^>]*><br/></\\2>(?!</td>)"));
    const int length = html.size();
    html.replace(emptyFirstCellLine, QStringLiteral("\\1"));
    departures->emptyFirstCellLines += html.size() != length;
    return html;
}

TEST(MTextHtmlExporterDifferential, GeneratedDocumentsMatchQt)
{
    Departures departures;
    for (unsigned seed = 1; seed <= 300; ++seed) {
        QTextDocument document;
        DocumentGenerator(seed).build(&document);
        const QString expected = NormalisedQt(document, &departures);
        const QString actual = NormalisedExport(document, &departures);
        // at ends at the first differing character, or at the shorter length, and is used only to
        // centre the excerpt in the failure message.
        int at = 0;
        while (at < actual.size() && at < expected.size() && actual.at(at) == expected.at(at))
            ++at;
        // ASSERT stops at the first failing seed, so the report names a single document.
        ASSERT_EQ(actual, expected) << "seed " << seed << " differs at " << at
                                    << ":\n  export: " << actual.mid(at - 80, 200).toStdString()
                                    << "\n  qt:     " << expected.mid(at - 80, 200).toStdString();
    }
    // The lower bounds show that each normalisation actually fired across the 300 documents; if
    // one never fired, the equality above would say nothing about that departure.
    EXPECT_GT(departures.emptyBlocksBeforeTables, 10);
    EXPECT_GT(departures.emptyFirstCellLines, 20);
    EXPECT_GT(departures.pictures, 50);
    EXPECT_GT(departures.headingItems, 0);
    EXPECT_GT(departures.leftAlignments, 0);
    EXPECT_GT(departures.emptyItemsOpeningThePage, 0);
    EXPECT_GT(departures.emptyCellAlignments, 0);
}

} // namespace
