#pragma once

// Helpers of the highlighter tests: documents to highlight, the formats the
// highlighter laid over a block, and names for the kinds of format.

#include "formattable.h"
#include "markdownhighlighter.h"
#include "theme/mtheme.h"
#include "theme/mtheme_p.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <memory>

namespace pennaro::test {

// The highlighter with a count of the blocks it highlighted.
class CountingHighlighter : public MarkdownHighlighter
{
public:
    explicit CountingHighlighter(QTextDocument *document)
        : MarkdownHighlighter(document, 0, nullptr)
    {
    }
    int highlighted = 0;

protected:
    using MarkdownHighlighter::highlightBlock;
    void highlightBlock(silk::HighlightLine &line) override
    {
        ++highlighted;
        MarkdownHighlighter::highlightBlock(line);
    }
};

inline void PinScale()
{
    MThemePrivate::setScale(1);
}

inline silk::FormatTable Formats()
{
    PinScale();
    return silk::FormatTable::build();
}

// The highlighter's format at `position` of `block` (empty when none).
inline QTextCharFormat FormatAt(const QTextBlock &block, int position)
{
    QTextCharFormat found;
    for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
        if (position >= range.start && position < range.start + range.length)
            found = range.format;
    }
    return found;
}

inline QTextBlock BlockAt(const QTextDocument &document, int number)
{
    return document.findBlockByNumber(number);
}

} // namespace pennaro::test
