#pragma once

// What one conversion keeps while it walks the HTML: the shared state the
// converter nodes read and write, the markdown written so far, and the
// inline content of the block being walked.

#include "h2minline.h"
#include "h2mlistcontext.h"
#include "h2mwriter.h"
#include "htmltomarkdown.h"

#include <QByteArray>
#include <QHash>
#include <QStringList>

#include <unordered_map>
#include <vector>

namespace silk {
class MHtmlNode;
}

struct H2MState
{
    explicit H2MState(int *mark, int conversionFlags)
        : flags(conversionFlags)
        , writer(mark)
    {
    }

    int flags = 0; // 2 whole document or fragment, 1 one block (see htmltomarkdown.h)
    // How a paragraph's text is written: a block converted alone that
    // stands in a table cell is written as cell text (no line of its own).
    H2MInlineMode paragraphMode() const
    {
        if (flags & kH2MCellBlock)
            return (flags & kH2MHeaderCellBlock) ? H2MInlineMode::HeaderCell : H2MInlineMode::Cell;
        return H2MInlineMode::Paragraph;
    }
    int headingLevel = 0; // 0 outside headings
    // Head elements open around the node being walked: the texts in a
    // document's head (its title) are no content.
    int headDepth = 0;
    bool inTable = false;
    int tableRowCount = 0;
    // The delimiter of each column of the table, read from its header row's
    // cells: "---", or ":--", ":-:" and "--:" for an aligned column.
    QStringList columnDelimiters;
    bool inCell = false;
    // Blocks of the current cell seen so far.
    int cellBlocks = 0;
    // The current cell's place in its row, and per cell the lengths of the
    // backtick runs the cells after it may write (see BacktickRuns).
    int cellIndex = 0;
    std::vector<quint64> laterBacktickRuns;
    bool inQuote = false;
    bool inCode = false;

    H2MWriter writer;
    H2MInline inlineContent;
    // The formats of the spans and links around the node being walked.
    std::vector<H2MStyle> styles;
    // The open lists, innermost last: the last item number written and the
    // marker character ("-" or "*", "." after a number).
    struct OpenList
    {
        long number = 0;
        QChar marker;
    };
    std::vector<OpenList> lists;
    // The bullet each list was written with: a bulleted list written right
    // after another at its level takes the other character, or a reader
    // would take both for one list. (Numbered lists have only ".", and two
    // of them in a row are read as one.)
    std::unordered_map<const silk::MHtmlNode *, QChar> listMarkers;
    // The item written last when it was empty: where its marker line ends,
    // its content column and its marker character. A frame of that item
    // (code, a quote, a rule, a table) starts on the marker line, as the
    // item's first block.
    struct EmptyItem
    {
        int end = -1;
        int column = 0;
        QChar marker;
    };
    EmptyItem emptyItem;
    // The content column of the item written last at the first list level.
    int firstLevelItemColumn = 0;
    // The content column of the item written last at each list level, the
    // first level first (in a quote counted from its first list).
    std::vector<int> itemColumns;
    // Whether a definition of a nested item, written in the first-level
    // item, has ended the nested items since the last item began.
    bool nestingEnded = false;
    // The code block being collected: its finished lines and the open one.
    QStringList codeLines;
    QString codeLine;
    // Empty paragraphs seen since the last block was written.
    int pendingBreaks = 0;
    // Where blocks stand among the lists around them.
    H2MListContext listContext;
    // Per open quote, the indent of a list at its first level inside it
    // (-1 until one is met): lists in a quote are nested from there.
    std::vector<int> quoteListBases;

    // The style of the text being walked (a reference: asked for every text).
    const H2MStyle &currentStyle() const
    {
        static const H2MStyle none;
        return styles.empty() ? none : styles.back();
    }

    // The formats a span's style attribute gives its text.
    struct SpanMarks
    {
        bool code = false;
        bool italic = false;
        bool escape = false;
        bool bold = false;
        bool strike = false;
        bool raw = false;
    };
    // Read once per distinct style: a page has few of them and hundreds of
    // thousands of spans.
    SpanMarks spanMarks(const QByteArray &style);
    SpanMarks spanMarksOf(const QByteArray &style);
    QHash<QByteArray, SpanMarks> spanMarksByStyle;
    QByteArray lastSpanStyle;
    SpanMarks lastSpanMarks;

    // Writes empty paragraphs and loose inline content before a block that
    // is not a paragraph, each as a block of its own.
    void closeLooseContent();
    // Writes loose inline content as a block of its own; the empty
    // paragraphs seen wait.
    void closeLooseText();
    // Writes the empty paragraphs seen since the last block as a block.
    void closePendingBreaks();
    // Writes them as breaks leading the block being written.
    void writeLeadingBreaks();
};
