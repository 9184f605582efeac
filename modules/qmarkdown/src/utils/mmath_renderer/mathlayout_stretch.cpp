// Stretchy glyphs: delimiters that grow to their content, sized \big
// delimiters and the radical sign. A glyph grows through the ready-made
// variants of the font's MATH table, then through an assembly of parts.
#include "mathlayout.h"

#include <algorithm>

namespace silk::mmath {

namespace {

using MT = MathTable;

// TeX's \delimiterfactor (901) and \delimitershortfall (5pt at 10pt = 0.5em).
constexpr qreal kDelimiterFactor = 0.901;
constexpr qreal kDelimiterShortfall = 0.5;
constexpr qreal kNullDelimiterSpace = 0.12;
// Enough repetitions for any formula a page holds; stops a runaway loop.
constexpr int kMaxRepeats = 1000;

} // namespace

Box MathLayout::centerOnAxis(Box b, Style st)
{
    const qreal down = (b.height - b.depth) / 2 - c(MT::AxisHeight, st);
    b.shift = down;
    std::vector<Box> one;
    one.push_back(std::move(b));
    return Box::MakeHList(std::move(one));
}

Box MathLayout::delimiter(char32_t cp, qreal height, qreal depth, Style st)
{
    if (cp == 0 || cp == '.')
        return Box::MakeKern(kNullDelimiterSpace * size(st));
    const qreal axis = c(MT::AxisHeight, st);
    const qreal half = std::max(height - axis, depth + axis);
    const qreal target
        = std::max(2 * half * kDelimiterFactor, 2 * half - kDelimiterShortfall * size(st));
    return sizedDelimiter(cp, target, st);
}

Box MathLayout::sizedDelimiter(char32_t cp, qreal total, Style st)
{
    return centerOnAxis(stretchVertical(cp, total, size(st)), st);
}

Box MathLayout::stretchVertical(char32_t cp, qreal target, qreal sz)
{
    const GlyphRef g = font_.mathGlyph(cp);
    if (!g.isValid())
        return charBox(cp, sz);
    Box b = glyphBox(g, sz);
    const MT::Construction *con = font_.table().vertical(g.glyph);
    if (b.total() >= target || !con)
        return b;
    const qreal k = font_.scale(sz);
    for (const MT::Variant &v : con->variants) {
        b = glyphBox({ FontSlot::Math, v.glyph }, sz);
        if (v.advance * k >= target)
            return b;
    }
    return con->parts.isEmpty() ? b : assemble(con->parts, target, sz);
}

Box MathLayout::assemble(const QVector<MT::Part> &parts, qreal target, qreal sz)
{
    const qreal k = font_.scale(sz);
    const qreal minOverlap = font_.table().minConnectorOverlap() * k;
    // Repeat the extenders as often as it takes to reach the target.
    QVector<MT::Part> seq;
    for (int repeats = 0; repeats <= kMaxRepeats; ++repeats) {
        seq.clear();
        qreal full = 0;
        for (const MT::Part &p : parts) {
            const int times = p.extender ? repeats : 1;
            for (int i = 0; i < times; ++i) {
                seq.append(p);
                full += p.fullAdvance * k;
            }
        }
        if (seq.size() > 1 && full - (seq.size() - 1) * minOverlap >= target)
            break;
    }
    if (seq.isEmpty())
        return Box();
    // Share the surplus as overlap, within what the connectors allow.
    qreal full = 0;
    qreal maxOverlap = 1e9;
    for (int i = 0; i < seq.size(); ++i) {
        full += seq[i].fullAdvance * k;
        if (i > 0)
            maxOverlap = std::min<qreal>(
                maxOverlap, std::min(seq[i - 1].endConnector, seq[i].startConnector) * k);
    }
    qreal overlap = seq.size() > 1 ? (full - target) / (seq.size() - 1) : 0;
    overlap = std::max(minOverlap, std::min(overlap, std::max(maxOverlap, minOverlap)));

    // Parts are listed bottom to top; a vertical list runs top to bottom.
    std::vector<Box> stack;
    for (int i = seq.size(); i-- > 0;) {
        Box piece = glyphBox({ FontSlot::Math, seq[i].glyph }, sz);
        piece.height = seq[i].fullAdvance * k - piece.depth;
        if (!stack.empty())
            stack.push_back(Box::MakeKern(-overlap));
        stack.push_back(std::move(piece));
    }
    const size_t last = stack.size() - 1;
    return Box::MakeVList(std::move(stack), last);
}

} // namespace silk::mmath
