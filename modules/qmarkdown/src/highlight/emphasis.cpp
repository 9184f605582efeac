#include "emphasis.h"

#include "formattable.h"
#include "highlightline.h"
#include "theme/mtheme.h"

#include <QBrush>
#include <QTextBlock>

#include <algorithm>
#include <array>
#include <climits>
#include <vector>

namespace silk {

namespace {

bool IsPunctuation(QChar c)
{
    const ushort u = c.unicode();
    if (u < 128)
        return (u >= 33 && u <= 47) || (u >= 58 && u <= 64) || (u >= 91 && u <= 96)
            || (u >= 123 && u <= 126);
    return c.isPunct();
}

bool IsMarker(QChar c)
{
    return c == QLatin1Char('*') || c == QLatin1Char('_');
}

// Appends the records of the run of `marker` at [start, end).
void AppendRun(const QString &text, int start, int end, QVector<EmphasisDelimiter> *out)
{
    const QChar marker = text.at(start);
    const QChar before = start > 0 ? text.at(start - 1) : QChar(' ');
    const QChar after = end < text.size() ? text.at(end) : QChar(' ');
    const bool spaceBefore = before.isSpace();
    const bool spaceAfter = after.isSpace();
    const bool punctBefore = IsPunctuation(before);
    const bool punctAfter = IsPunctuation(after);
    const bool left = !spaceAfter && (!punctAfter || spaceBefore || punctBefore);
    const bool right = !spaceBefore && (!punctBefore || spaceAfter || punctAfter);
    const bool star = marker == QLatin1Char('*');
    EmphasisDelimiter record;
    record.runLength = end - start;
    record.runEnd = end;
    record.canOpen = star ? left : left && (!right || punctBefore);
    record.canClose = star ? right : right && (!left || punctAfter);
    record.marker = marker;
    for (int p = start; p < end; ++p) {
        record.position = p;
        record.jump = p - start;
        out->append(record);
    }
}

bool CanMatch(const EmphasisDelimiter &opener, const EmphasisDelimiter &closer)
{
    if (!opener.canOpen || opener.marker != closer.marker || opener.closer != -1)
        return false;
    return !((opener.canClose || closer.canOpen)
        && (opener.runLength + closer.runLength) % 3 == 0);
}

// Whether an opener can match a closer depends on the closer only through
// these: its marker, whether it can open, and its run length modulo 3.
int KindOfCloser(const EmphasisDelimiter &closer)
{
    return (closer.marker == QLatin1Char('_') ? 6 : 0) + (closer.canOpen ? 3 : 0)
        + closer.runLength % 3;
}

constexpr int kNoSkip = INT_MIN;

struct FormatSpans
{
    std::vector<int> italic; // difference arrays over the line
    std::vector<int> bold;
    QVector<QPair<int, int>> markup; // (position, length)
};

FormatSpans Spans(const QVector<EmphasisDelimiter> &d, int lineLength)
{
    FormatSpans spans;
    spans.italic.assign(lineLength + 1, 0);
    spans.bold.assign(lineLength + 1, 0);
    const int count = d.size();
    for (int o = count - 1; o >= 0; --o) {
        const int c = d.at(o).closer;
        if (c < 0)
            continue;
        const bool strong = o > 0 && d.at(o - 1).closer == c + 1
            && d.at(o - 1).position == d.at(o).position - 1 && d.at(o - 1).marker == d.at(o).marker
            && c + 1 < count && d.at(c + 1).position == d.at(c).position + 1;
        const int start = d.at(o).runEnd;
        const int end = d.at(c).position;
        if (start < end) {
            std::vector<int> &delta = strong ? spans.bold : spans.italic;
            ++delta[start];
            --delta[end];
        }
        if (strong) {
            spans.markup.append({ d.at(o).position - 1, 2 });
            spans.markup.append({ d.at(c).position, 2 });
            --o;
        } else {
            spans.markup.append({ d.at(o).position, 1 });
            spans.markup.append({ d.at(c).position, 1 });
        }
    }
    return spans;
}

void ApplyEmphasis(HighlightLine &line, const FormatSpans &spans, int from)
{
    int italic = 0;
    int bold = 0;
    for (int p = from; p < line.length(); ++p) {
        italic += spans.italic[p];
        bold += spans.bold[p];
        if (italic == 0 && bold == 0)
            continue;
        QTextCharFormat format = line.format(p);
        if (!format.hasProperty(QTextFormat::ForegroundBrush))
            format.setForeground(QBrush());
        if (italic > 0)
            format.setFontItalic(true);
        if (bold > 0)
            format.setFontWeight(75);
        line.setFormat(p, 1, format);
    }
}

// The positions (in the line) of the characters the page shows as escaped,
// as a list of [start, end) ranges in order. Read from the block's own
// fragments: a text cursor would have the document lay out the block.
QVector<QPair<int, int>> EscapedRanges(const QTextBlock &block)
{
    QVector<QPair<int, int>> ranges;
    const QColor escaped = MTheme::escapeBackgroundColor();
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.charFormat().background().color() == escaped) {
            const int start = fragment.position() - block.position();
            ranges.append({ start, start + fragment.length() });
        }
    }
    return ranges;
}

bool IsEscaped(const QVector<QPair<int, int>> &ranges, int position)
{
    const auto it = std::upper_bound(ranges.begin(), ranges.end(), position,
        [](int p, const QPair<int, int> &r) { return p < r.first; });
    return it != ranges.begin() && position < (it - 1)->second;
}

// Delimiters the page shows as escaped characters keep their look. The
// format read is the delimiter's own (for a range of two, its first).
void ApplyMarkup(HighlightLine &line, const FormatTable &formats, const FormatSpans &spans)
{
    if (spans.markup.isEmpty())
        return;
    QTextCharFormat markup = formats.at(Markup);
    const QVariant size = formats.at(line.state()).property(QTextFormat::FontPixelSize);
    if (size.toDouble() > 0)
        markup.setProperty(QTextFormat::FontPixelSize, size);
    const QVector<QPair<int, int>> escaped = EscapedRanges(line.block());
    for (const auto &range : spans.markup) {
        if (!IsEscaped(escaped, range.first))
            line.setFormat(range.first, range.second, markup);
    }
}

} // namespace

QVector<EmphasisDelimiter> collectDelimiters(const QString &text, int from)
{
    QVector<EmphasisDelimiter> records;
    records.reserve(static_cast<int>(std::count_if(text.begin() + from, text.end(), IsMarker)));
    int p = from;
    while (p < text.size()) {
        if (!IsMarker(text.at(p))) {
            ++p;
            continue;
        }
        int end = p + 1;
        while (end < text.size() && text.at(end) == text.at(p))
            ++end;
        AppendRun(text, p, end, &records);
        p = end;
    }
    return records;
}

void balanceDelimiters(QVector<EmphasisDelimiter> *delimiters)
{
    QVector<EmphasisDelimiter> &d = *delimiters;
    const int count = d.size();
    // skip[kind][k]: where a walk for that kind of closer that reaches k
    // goes on; nothing between could match such a closer, and matches only
    // ever remove candidates.
    std::array<std::vector<int>, 12> skip;
    std::vector<int> path;
    for (int i = 0; i < count; ++i) {
        if (!d.at(i).canClose)
            continue;
        std::vector<int> &next = skip[KindOfCloser(d.at(i))];
        if (next.empty())
            next.assign(count, kNoSkip);
        path.clear();
        int j = i - d.at(i).jump - 1;
        int found = -1;
        while (j >= 0) {
            if (next[j] != kNoSkip) {
                path.push_back(j);
                j = next[j];
                continue;
            }
            if (CanMatch(d.at(j), d.at(i))) {
                found = j;
                break;
            }
            path.push_back(j);
            j -= d.at(j).jump + 1;
        }
        for (int k : path)
            next[k] = found;
        if (found < 0)
            continue;
        d[i].jump = i - found;
        d[i].canOpen = false;
        d[found].closer = i;
        d[found].jump = 0;
    }
}

void highlightEmphasis(HighlightLine &line, const FormatTable &formats, int from)
{
    QVector<EmphasisDelimiter> delimiters = collectDelimiters(line.text(), from);
    balanceDelimiters(&delimiters);
    const FormatSpans spans = Spans(delimiters, line.length());
    ApplyEmphasis(line, spans, from);
    ApplyMarkup(line, formats, spans);
}

} // namespace silk
