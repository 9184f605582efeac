#include "highlightline.h"

#include <algorithm>

namespace silk {

HighlightLine::HighlightLine(const QTextBlock &block, const QString &text)
    : block_(block)
    , text_(text)
    , formats_(text.size() + 1)
{
}

int HighlightLine::previousState() const
{
    const QTextBlock previous = block_.previous();
    return previous.isValid() ? previous.userState() : -1;
}

void HighlightLine::setFormat(int start, int count, const QTextCharFormat &format)
{
    if (start < 0 || start >= formats_.size())
        return;
    const int end = std::min(start + std::max(count, 0), formats_.size());
    for (int i = start; i < end; ++i)
        formats_[i] = format;
}

QTextCharFormat HighlightLine::format(int position) const
{
    if (position < 0 || position >= formats_.size())
        return QTextCharFormat();
    return formats_.at(position);
}

QVector<QTextLayout::FormatRange> HighlightLine::formatRanges() const
{
    QVector<QTextLayout::FormatRange> ranges;
    const QTextCharFormat empty;
    int i = 0;
    const int size = formats_.size();
    while (i < size) {
        if (formats_.at(i) == empty) {
            ++i;
            continue;
        }
        QTextLayout::FormatRange range;
        range.start = i;
        range.format = formats_.at(i);
        while (i < size && formats_.at(i) == range.format)
            ++i;
        range.length = i - range.start;
        ranges.append(range);
    }
    return ranges;
}

} // namespace silk
