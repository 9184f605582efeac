// Stretchy glyphs: delimiters that grow to their content, sized \big
// delimiters, the radical sign, and braces and arrows as wide as what they
// go over or under. A glyph grows through the ready-made variants of the
// font's MATH table, then through an assembly of parts.
#include "mathlayout.h"

#include <algorithm>

namespace silk::mmath {

namespace {

using MT = MathTable;

// TeX's \delimiterfactor (901) and \delimitershortfall (5pt at 10pt = 0.5em).
constexpr qreal kDelimiterFactor = 0.901;
constexpr qreal kDelimiterShortfall = 0.5;
// Enough repetitions for any formula a page holds; stops a runaway loop.
constexpr int kMaxRepeats = 1000;
// Room on each side of an extensible arrow's labels, in em.
constexpr qreal kArrowPadding = 0.3;

// The box measured by its ink, so that stacking leaves exactly the gap
// asked for however high the glyph sits above its baseline.
Box inkTight(Box b)
{
    const QRectF ink = InkBounds(b);
    if (!ink.isNull()) {
        b.height = -ink.top();
        b.depth = ink.bottom();
    }
    return b;
}

} // namespace

Box MathLayout::centerOnAxis(Box b, Style st)
{
    const qreal down = (b.height - b.depth) / 2 - c(MT::AxisHeight, st);
    return Box::MakeShifted(std::move(b), down);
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
    return stretch(cp, target, sz, true);
}

// The first size variant that reaches the target along the direction, else
// an assembly of the glyph's parts (or the largest variant when it has none).
Box MathLayout::stretch(char32_t cp, qreal target, qreal sz, bool vertical)
{
    const GlyphRef g = font_.mathGlyph(cp);
    if (!g.isValid())
        return charBox(cp, sz);
    Box b = glyphBox(g, sz);
    const MT::Construction *con
        = vertical ? font_.table().vertical(g.glyph) : font_.table().horizontal(g.glyph);
    if ((vertical ? b.total() : b.width) >= target || !con)
        return b;
    const qreal k = font_.scale(sz);
    for (const MT::Variant &v : con->variants) {
        b = glyphBox({ FontSlot::Math, v.glyph }, sz);
        if (v.advance * k >= target)
            return b;
    }
    return con->parts.isEmpty() ? b : assemble(con->parts, target, sz, vertical);
}

Box MathLayout::assemble(const QVector<MT::Part> &parts, qreal target, qreal sz, bool vertical)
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

    if (!vertical) {
        std::vector<Box> row;
        for (const MT::Part &part : seq) {
            Box piece = glyphBox({ FontSlot::Math, part.glyph }, sz);
            piece.width = part.fullAdvance * k;
            if (!row.empty())
                row.push_back(Box::MakeKern(-overlap));
            row.push_back(std::move(piece));
        }
        return Box::MakeHList(std::move(row));
    }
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

Box MathLayout::stretchHorizontal(char32_t cp, qreal target, qreal sz)
{
    return stretch(cp, target, sz, false);
}

Box MathLayout::overUnder(const Node &node, Style st)
{
    const bool over = node.wide;
    Box body = list(node.lists.front(), { st.style, st.cramped || over });
    Box mark = inkTight(stretchHorizontal(node.cp, body.width, size(st)));
    const qreal width = std::max(body.width, mark.width);
    const qreal gap = c(over ? MT::StretchStackGapBelowMin : MT::StretchStackGapAboveMin, st);
    std::vector<Box> stack;
    stack.push_back(Box::MakeCentered(std::move(over ? mark : body), width));
    stack.push_back(Box::MakeKern(gap));
    stack.push_back(Box::MakeCentered(std::move(over ? body : mark), width));
    return Box::MakeVList(std::move(stack), over ? 2 : 0);
}

Box MathLayout::extensibleArrow(const Node &node, Style st)
{
    const Style labels { st.style <= MathStyle::Text ? MathStyle::Script : MathStyle::ScriptScript,
        st.cramped };
    Box below = list(node.lists[0], { labels.style, true });
    Box above = list(node.lists[1], labels);
    const qreal width = std::max(below.width, above.width) + 2 * kArrowPadding * size(st);
    Box arrow = inkTight(stretchHorizontal(node.cp, width, size(st)));
    const qreal total = std::max(width, arrow.width);
    std::vector<Box> stack;
    stack.push_back(Box::MakeCentered(std::move(above), total));
    stack.push_back(Box::MakeKern(c(MT::StretchStackGapBelowMin, st)));
    stack.push_back(Box::MakeCentered(std::move(arrow), total));
    if (!node.lists[0].empty()) {
        stack.push_back(Box::MakeKern(c(MT::StretchStackGapAboveMin, st)));
        stack.push_back(Box::MakeCentered(std::move(below), total));
    }
    return Box::MakeVList(std::move(stack), 2);
}

} // namespace silk::mmath
