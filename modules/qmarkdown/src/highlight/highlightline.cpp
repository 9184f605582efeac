/*
 * Keeps a block's formats as a palette of distinct formats plus one palette index per character,
 * so setting a range writes integers and a format is only looked up when read. Index 0 is the
 * empty format the constructor puts in the palette, which is why out-of-range reads give 0 and
 * formatRanges skips it. setFormat turns a format into an index through paletteIndex and then
 * fills through setFormatIndex; formatRanges merges neighbouring equal indexes into runs.
 */
#include "highlightline.h"

#include <algorithm>

namespace silk {

HighlightLine::HighlightLine(const QTextBlock &block, const QString &text)
    : block_(block)
    , text_(text)
    , palette_(1)
    , formats_(text.size() + 1, 0)
{
}

int HighlightLine::previousState() const
{
    const QTextBlock previous = block_.previous();
    return previous.isValid() ? previous.userState() : -1;
}

int HighlightLine::paletteIndex(const QTextCharFormat &format)
{
    // Newest first: a line mostly sets again the format it set last.
    for (int i = palette_.size() - 1; i >= 0; --i) {
        if (palette_.at(i) == format)
            return i;
    }
    // Appending keeps every index handed out earlier valid.
    palette_.append(format);
    return palette_.size() - 1;
}

void HighlightLine::setFormat(int start, int count, const QTextCharFormat &format)
{
    if (start < 0 || start >= formats_.size() || count <= 0)
        return;
    setFormatIndex(start, count, paletteIndex(format));
}

void HighlightLine::setFormatIndex(int start, int count, int index)
{
    if (start < 0 || start >= formats_.size() || count <= 0)
        return;
    // Clamps the run to the slots: with a 5-character text (6 slots, the last for the separator)
    // setFormatIndex(4, 10, i) fills only positions 4 and 5.
    const int end = std::min(start + count, formats_.size());
    std::fill(formats_.begin() + start, formats_.begin() + end, index);
}

QTextCharFormat HighlightLine::format(int position) const
{
    return palette_.at(formatIndex(position));
}

int HighlightLine::formatIndex(int position) const
{
    if (position < 0 || position >= formats_.size())
        return 0;
    return formats_.at(position);
}

QVector<QTextLayout::FormatRange> HighlightLine::formatRanges() const
{
    const int size = formats_.size();
    int count = 0;
    // The first pass counts the runs, each starting at a non-zero index that differs from the one
    // before it, so the result is reserved once.
    for (int i = 0; i < size; ++i) {
        if (formats_.at(i) != 0 && (i == 0 || formats_.at(i - 1) != formats_.at(i)))
            ++count;
    }
    QVector<QTextLayout::FormatRange> ranges;
    ranges.reserve(count);
    int i = 0;
    while (i < size) {
        const int index = formats_.at(i);
        if (index == 0) {
            ++i;
            continue;
        }
        QTextLayout::FormatRange range;
        range.start = i;
        range.format = palette_.at(index);
        while (i < size && formats_.at(i) == index)
            ++i;
        range.length = i - range.start;
        ranges.append(range);
    }
    return ranges;
}

} // namespace silk
