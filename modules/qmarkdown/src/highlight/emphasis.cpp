#include "emphasis.h"

#include "formattable.h"
#include "highlightline.h"
#include "theme/mtheme.h"

#include <QBrush>
#include <QHash>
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
void AppendRun(const QString &text, int start, int end, std::vector<EmphasisDelimiter> *out)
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
        out->push_back(record);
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

// Memory the step keeps from line to line (main thread only): a long line
// would otherwise ask for fresh pages at every pass, which costs more than
// the walk over them.
struct Buffers
{
    std::vector<EmphasisDelimiter> delimiters;
    std::array<std::vector<int>, 12> skip; // per kind of closer
    std::vector<int> path;
    std::vector<int> italic; // difference arrays over the line
    std::vector<int> bold;
    std::vector<QPair<int, int>> markup; // (position, length)
};

Buffers &KeptBuffers()
{
    thread_local Buffers buffers;
    return buffers;
}

// Fills the difference arrays and the markup list of `buffers`.
void Spans(const std::vector<EmphasisDelimiter> &d, int lineLength, Buffers &buffers)
{
    buffers.italic.assign(lineLength + 1, 0);
    buffers.bold.assign(lineLength + 1, 0);
    buffers.markup.clear();
    const int count = int(d.size());
    for (int o = count - 1; o >= 0; --o) {
        const int c = d[o].closer;
        if (c < 0)
            continue;
        const bool strong = o > 0 && d[o - 1].closer == c + 1
            && d[o - 1].position == d[o].position - 1 && d[o - 1].marker == d[o].marker
            && c + 1 < count && d[c + 1].position == d[c].position + 1;
        const int start = d[o].runEnd;
        const int end = d[c].position;
        if (start < end) {
            std::vector<int> &delta = strong ? buffers.bold : buffers.italic;
            ++delta[start];
            --delta[end];
        }
        if (strong) {
            buffers.markup.push_back({ d[o].position - 1, 2 });
            buffers.markup.push_back({ d[c].position, 2 });
            --o;
        } else {
            buffers.markup.push_back({ d[o].position, 1 });
            buffers.markup.push_back({ d[c].position, 1 });
        }
    }
}

// The emphasised form of each format of the line is made once, by palette
// index, not once per character.
class EmphasisedFormats
{
public:
    explicit EmphasisedFormats(HighlightLine &line)
        : line_(line)
    {
    }

    int index(int plain, bool italic, bool bold)
    {
        const int key = plain * 4 + (italic ? 2 : 0) + (bold ? 1 : 0);
        if (key == lastKey_)
            return lastIndex_;
        auto it = made_.find(key);
        if (it == made_.end()) {
            QTextCharFormat format = line_.paletteFormat(plain);
            if (!format.hasProperty(QTextFormat::ForegroundBrush))
                format.setForeground(QBrush());
            if (italic)
                format.setFontItalic(true);
            if (bold)
                format.setFontWeight(75);
            it = made_.insert(key, line_.paletteIndex(format));
        }
        lastKey_ = key;
        lastIndex_ = *it;
        return lastIndex_;
    }

private:
    HighlightLine &line_;
    QHash<int, int> made_;
    int lastKey_ = -1;
    int lastIndex_ = 0;
};

void ApplyEmphasis(HighlightLine &line, const Buffers &spans, int from)
{
    EmphasisedFormats emphasised(line);
    int italic = 0;
    int bold = 0;
    for (int p = from; p < line.length(); ++p) {
        italic += spans.italic[p];
        bold += spans.bold[p];
        if (italic == 0 && bold == 0)
            continue;
        line.setFormatIndex(p, 1, emphasised.index(line.formatIndex(p), italic > 0, bold > 0));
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
void ApplyMarkup(HighlightLine &line, const FormatTable &formats, const Buffers &spans)
{
    if (spans.markup.empty())
        return;
    QTextCharFormat markup = formats.at(Markup);
    const QVariant size = formats.at(line.state()).property(QTextFormat::FontPixelSize);
    if (size.toDouble() > 0)
        markup.setProperty(QTextFormat::FontPixelSize, size);
    const QVector<QPair<int, int>> escaped = EscapedRanges(line.block());
    const int index = line.paletteIndex(markup);
    for (const auto &range : spans.markup) {
        if (!IsEscaped(escaped, range.first))
            line.setFormatIndex(range.first, range.second, index);
    }
}

} // namespace

void collectDelimiters(const QString &text, int from, std::vector<EmphasisDelimiter> *records)
{
    records->clear();
    int p = from;
    while (p < text.size()) {
        if (!IsMarker(text.at(p))) {
            ++p;
            continue;
        }
        int end = p + 1;
        while (end < text.size() && text.at(end) == text.at(p))
            ++end;
        AppendRun(text, p, end, records);
        p = end;
    }
}

void balanceDelimiters(std::vector<EmphasisDelimiter> *delimiters)
{
    std::vector<EmphasisDelimiter> &d = *delimiters;
    const int count = int(d.size());
    // skip[kind][k]: where a walk for that kind of closer that reaches k
    // goes on; nothing between could match such a closer, and matches only
    // ever remove candidates.
    Buffers &buffers = KeptBuffers();
    std::array<bool, 12> ready {};
    std::vector<int> &path = buffers.path;
    for (int i = 0; i < count; ++i) {
        if (!d[i].canClose)
            continue;
        const int kind = KindOfCloser(d[i]);
        std::vector<int> &next = buffers.skip[kind];
        if (!ready[kind]) {
            next.assign(count, kNoSkip);
            ready[kind] = true;
        }
        path.clear();
        int j = i - d[i].jump - 1;
        int found = -1;
        while (j >= 0) {
            if (next[j] != kNoSkip) {
                path.push_back(j);
                j = next[j];
                continue;
            }
            if (CanMatch(d[j], d[i])) {
                found = j;
                break;
            }
            path.push_back(j);
            j -= d[j].jump + 1;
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
    Buffers &buffers = KeptBuffers();
    collectDelimiters(line.text(), from, &buffers.delimiters);
    balanceDelimiters(&buffers.delimiters);
    Spans(buffers.delimiters, line.length(), buffers);
    ApplyEmphasis(line, buffers, from);
    ApplyMarkup(line, formats, buffers);
}

} // namespace silk
