/*
 * Turns a parsed node list into nested boxes using TeX's math layout rules and constants from the
 * font's MATH table. Layout starts list with the given style, uncramped. list applies style
 * changes and lays out each node through atom, then nucleus (one branch per node kind), then
 * scripts or limits. It then turns binary operators with no operand into ordinary atoms and
 * inserts kerns between atoms. size maps a style to a pixel size, scaling script styles by the
 * table's percentages, and c reads a table constant at that size.
 */
#include "mathlayout.h"

#include <algorithm>

namespace silk::mmath {

namespace {

using St = MathLayout::Style;
using MT = MathTable;

constexpr QRgb kUnknownColor = 0xFFE00000;

// This relies on the enum order: Display and Text compare at or below Text and map to Script; any
// deeper style maps to ScriptScript. Crampedness carries over.
St superscriptStyle(St s)
{
    return { s.style <= MathStyle::Text ? MathStyle::Script : MathStyle::ScriptScript, s.cramped };
}

St subscriptStyle(St s)
{
    // Subscripts use the superscript size but are always cramped.
    return { superscriptStyle(s).style, true };
}

// Spacing between atom classes, TeX's table: 1 thin, 2 medium, 3 thick;
// negative entries apply only in display and text styles.
const qint8 kSpacing[8][8] = {
    // Ord Op Bin Rel Open Close Punct Inner
    { 0, 1, -2, -3, 0, 0, 0, -1 }, // Ord
    { 1, 1, 0, -3, 0, 0, 0, -1 }, // Op
    { -2, -2, 0, 0, -2, 0, 0, -2 }, // Bin
    { -3, -3, 0, 0, -3, 0, 0, -3 }, // Rel
    { 0, 0, 0, 0, 0, 0, 0, 0 }, // Open
    { 0, 1, -2, -3, 0, 0, 0, -1 }, // Close
    { -1, -1, 0, -1, -1, -1, -1, -1 }, // Punct
    { -1, 1, -2, -3, -1, 0, -1, -1 }, // Inner
};

qreal spacingMu(AtomType left, AtomType right, St st)
{
    // Both types index the 8×8 table, so they must be one of its eight classes; list never passes
    // None.
    const int entry = kSpacing[int(left)][int(right)];
    if (entry == 0 || (entry < 0 && st.isScript()))
        return 0;
    // Entry magnitudes 1, 2 and 3 map to 3, 4 and 5 mu; for example, Ord followed by Rel gives −3,
    // which is 5 mu in text style and 0 in script style.
    static const qreal mu[] = { 0, 3, 4, 5 };
    return mu[std::abs(entry)];
}

} // namespace

MathLayout::MathLayout(MathFont &font, qreal pixelSize)
    : font_(font)
    , pixelSize_(pixelSize)
{
}

Box MathLayout::Layout(const NodeList &nodes, MathStyle style)
{
    return list(nodes, { style, false });
}

qreal MathLayout::size(Style st) const
{
    switch (st.style) {
    case MathStyle::Script:
        // With pixelSize 20 and a ScriptPercentScaleDown of 70, script style is 14 px.
        return pixelSize_ * font_.table().constant(MT::ScriptPercentScaleDown) / 100.0;
    case MathStyle::ScriptScript:
        return pixelSize_ * font_.table().constant(MT::ScriptScriptPercentScaleDown) / 100.0;
    default:
        return pixelSize_;
    }
}

qreal MathLayout::c(MathTable::Constant k, Style st) const
{
    return font_.constant(k, size(st));
}

Box MathLayout::glyphBox(GlyphRef g, qreal sz, QRgb color)
{
    // Script sizes take the font's forms drawn for them (heavier, wider).
    if (g.slot == FontSlot::Math && sz < pixelSize_ * 0.99)
        g.glyph = font_.table().scriptForm(g.glyph, sz < pixelSize_ * 0.6 ? 2 : 1);
    const GlyphMetrics m = font_.metrics(g, sz);
    Box b;
    b.kind = Box::Glyph;
    b.glyph = g;
    b.size = sz;
    b.color = color;
    b.ink = m.ink;
    b.width = m.advance;
    // Y grows downwards, so the height is the negated ink top and the depth is the ink bottom,
    // each clamped at 0.
    b.height = std::max<qreal>(0, -m.ink.top());
    b.depth = std::max<qreal>(0, m.ink.bottom());
    return b;
}

Box MathLayout::charBox(char32_t cp, qreal sz, QRgb color)
{
    GlyphRef g = font_.glyph(cp);
    // A character no font has is drawn as U+FFFD, or else '?', in kUnknownColor; if both are
    // missing the glyph stays 0 and metrics returns zeros.
    if (!g.isValid()) {
        // Nothing has the character: show that something is missing.
        g = font_.glyph(0xFFFD);
        if (!g.isValid())
            g = font_.glyph('?');
        color = kUnknownColor;
    }
    return glyphBox(g, sz, color);
}

Box MathLayout::list(const NodeList &nodes, Style st)
{
    std::vector<Laid> items;
    items.reserve(nodes.size());
    for (const Node &n : nodes) {
        // A style change affects only the nodes after it in this list and produces no box.
        if (n.kind == Node::StyleChange) {
            st = { n.style, st.cramped };
            continue;
        }
        items.push_back(atom(n, st));
    }
    // A binary operator with nothing to combine on one side is ordinary.
    AtomType previous = AtomType::None;
    for (size_t i = 0; i < items.size(); ++i) {
        AtomType &t = items[i].type;
        if (t == AtomType::None)
            continue;
        if (t == AtomType::Bin
            && (previous == AtomType::None || previous == AtomType::Bin || previous == AtomType::Op
                || previous == AtomType::Rel || previous == AtomType::Open
                || previous == AtomType::Punct))
            t = AtomType::Ord;
        if ((t == AtomType::Rel || t == AtomType::Close || t == AtomType::Punct)
            && previous == AtomType::Bin) {
            // Walks backwards past None items to the nearest Bin.
            for (size_t j = i; j-- > 0;) {
                if (items[j].type == AtomType::Bin) {
                    items[j].type = AtomType::Ord;
                    break;
                }
            }
        }
        previous = t;
    }
    // A trailing Bin, as in "a +", also becomes Ord.
    for (size_t j = items.size(); j-- > 0;) {
        if (items[j].type == AtomType::None)
            continue;
        if (items[j].type == AtomType::Bin)
            items[j].type = AtomType::Ord;
        break;
    }

    std::vector<Box> row;
    previous = AtomType::None;
    for (Laid &item : items) {
        // None items keep their box but neither receive spacing nor reset the previous type.
        if (item.type != AtomType::None) {
            if (previous != AtomType::None) {
                // Ord then Rel in text style gives 5 mu times mu(st).
                const qreal space = spacingMu(previous, item.type, st) * mu(st);
                if (space != 0)
                    row.push_back(Box::MakeKern(space));
            }
            previous = item.type;
        }
        row.push_back(std::move(item.box));
    }
    return Box::MakeHList(std::move(row));
}

MathLayout::Laid MathLayout::atom(const Node &node, Style st)
{
    Laid laid = nucleus(node, st);
    if (node.hasSup || node.hasSub) {
        // Limits Above always stacks the scripts; Auto stacks them only over an Op in display
        // style.
        const bool above = node.limits == Node::Limits::Above
            || (laid.type == AtomType::Op && node.limits == Node::Limits::Auto && st.isDisplay());
        laid.box = above ? limits(laid, node, st) : scripts(laid, node, st);
    }
    return laid;
}

MathLayout::Laid MathLayout::nucleus(const Node &node, Style st)
{
    Laid laid;
    laid.type = node.type;
    switch (node.kind) {
    case Node::Symbol:
        return symbol(node, st);
    case Node::Text:
        laid.box = text(node.text, st, 0);
        break;
    case Node::Unknown:
        laid.box = text(node.text, st, kUnknownColor);
        break;
    case Node::Space:
        laid.box = Box::MakeKern(node.amount * mu(st));
        break;
    case Node::Group:
        laid.box = list(node.lists.front(), st);
        break;
    case Node::Fraction:
        laid.box = fraction(node, st);
        break;
    case Node::Radical:
        laid.box = radical(node, st);
        break;
    case Node::LeftRight:
        laid.box = leftRight(node, st);
        break;
    case Node::Accent:
        laid.box = accent(node, st);
        break;
    case Node::Overline:
    case Node::Underline:
        laid.box = overUnderline(node, st);
        break;
    case Node::Array:
        laid.box = array(node, st);
        break;
    case Node::OverUnder:
        laid.box = overUnder(node, st);
        break;
    case Node::XArrow:
        laid.box = extensibleArrow(node, st);
        break;
    case Node::Phantom:
        laid.box = phantom(node, st);
        break;
    case Node::Boxed:
        laid.box = boxed(node, st);
        break;
    case Node::StyleChange:
        break;
    }
    return laid;
}

MathLayout::Laid MathLayout::symbol(const Node &node, Style st)
{
    Laid laid;
    laid.type = node.type;
    const qreal sz = size(st);
    // A negative bigSize inside an active middle_ makes a delimiter sized to the height and depth
    // stored in middle_.
    if (node.bigSize < 0 && middle_.active) {
        laid.box = delimiter(node.cp, middle_.height, middle_.depth, st);
        return laid;
    }
    if (node.bigSize > 0) {
        // bigSize 1 to 4 picks a total size of 1.2 to 3.0 times the current size; at 20 px,
        // bigSize 2 gives 36 px.
        static const qreal totals[] = { 1.2, 1.8, 2.4, 3.0 };
        laid.box = sizedDelimiter(node.cp, totals[node.bigSize - 1] * sz, st);
        return laid;
    }
    if (node.type == AtomType::Op) {
        // Big operators: a larger form in display style, centred on the axis.
        Box b = charBox(node.cp, sz);
        GlyphRef g = b.glyph;
        if (st.isDisplay()) {
            // Walks the vertical variants until one, scaled, reaches DisplayOperatorMinHeight; if
            // none does, the last variant is used.
            if (const MT::Construction *con = font_.table().vertical(g.glyph)) {
                const qreal minimum = c(MT::DisplayOperatorMinHeight, st);
                for (const MT::Variant &v : con->variants) {
                    g.glyph = v.glyph;
                    if (v.advance * font_.scale(sz) >= minimum)
                        break;
                }
                b = glyphBox(g, sz);
            }
        }
        // The italic correction is read from the glyph actually chosen; scripts and limits use it
        // to offset their scripts.
        laid.italic = font_.table().italicCorrection(g.glyph) * font_.scale(sz);
        laid.box = centerOnAxis(std::move(b), st);
        return laid;
    }
    laid.box = charBox(node.cp, sz);
    laid.isCharacter = true;
    if (laid.box.glyph.slot == FontSlot::Math)
        laid.italic = font_.table().italicCorrection(laid.box.glyph.glyph) * font_.scale(sz);
    return laid;
}

Box MathLayout::text(const QString &text, Style st, QRgb color)
{
    const qreal sz = size(st);
    std::vector<Box> row;
    for (uint cp : text.toUcs4()) {
        if (cp == ' ') {
            // A space takes the math font's space advance, or a third of the size when the font
            // lacks a space.
            const GlyphRef space = font_.mathGlyph(' ');
            row.push_back(
                Box::MakeKern(space.isValid() ? font_.metrics(space, sz).advance : sz / 3));
            continue;
        }
        row.push_back(charBox(cp, sz, color));
    }
    return Box::MakeHList(std::move(row));
}

Box MathLayout::scripts(Laid base, const Node &node, Style st)
{
    const St supSt = superscriptStyle(st), subSt = subscriptStyle(st);
    Box sup = node.hasSup ? list(node.sup, supSt) : Box();
    Box sub = node.hasSub ? list(node.sub, subSt) : Box();
    const bool op = base.type == AtomType::Op;
    // Scripts of a character sit at fixed shifts; those of a bigger box
    // follow its top and bottom.
    qreal u = base.isCharacter ? 0 : base.box.height - c(MT::SuperscriptBaselineDropMax, st);
    qreal v = base.isCharacter ? 0 : base.box.depth + c(MT::SubscriptBaselineDropMin, st);
    // A superscript moves right by the italic correction; on an operator, the subscript moves left
    // by it instead.
    const qreal supShiftRight = op ? 0 : base.italic;
    const qreal subShiftRight = op ? -base.italic : 0;

    std::vector<Box> row;
    row.push_back(std::move(base.box));
    if (node.hasSup) {
        // The superscript shift u is the largest of the current value, the style's shift-up
        // constant, and the rise that keeps the superscript's bottom at SuperscriptBottomMin.
        u = std::max(
            { u, c(st.cramped ? MT::SuperscriptShiftUpCramped : MT::SuperscriptShiftUp, st),
                sup.depth + c(MT::SuperscriptBottomMin, st) });
    }
    if (node.hasSub) {
        v = std::max(v, c(MT::SubscriptShiftDown, st));
        if (!node.hasSup)
            v = std::max(v, sub.height - c(MT::SubscriptTopMax, st));
    }
    if (node.hasSup && node.hasSub) {
        // The gap is the distance between the superscript's bottom and the subscript's top. When
        // it is too small, the subscript drops first; if the superscript's bottom is still below
        // SuperscriptBottomMaxWithSubscript, both scripts rise together by the difference.
        const qreal gap = (u - sup.depth) - (sub.height - v);
        const qreal minGap = c(MT::SubSuperscriptGapMin, st);
        if (gap < minGap) {
            v += minGap - gap;
            const qreal lift = c(MT::SuperscriptBottomMaxWithSubscript, st) - (u - sup.depth);
            if (lift > 0) {
                u += lift;
                v -= lift;
            }
        }
        sup.shift = supShiftRight;
        sub.shift = subShiftRight;
        const qreal between = (u - sup.depth) - (sub.height - v);
        std::vector<Box> stack;
        stack.push_back(std::move(sup));
        stack.push_back(Box::MakeKern(between));
        stack.push_back(std::move(sub));
        // Index 2 makes the subscript carry the stack's baseline, so shifting by v puts it v below
        // the base's baseline, with the superscript 'between' above it.
        row.push_back(Box::MakeShifted(Box::MakeVList(std::move(stack), 2), v));
    } else if (node.hasSup) {
        row.push_back(Box::MakeKern(supShiftRight));
        row.push_back(Box::MakeShifted(std::move(sup), -u));
    } else {
        row.push_back(Box::MakeKern(subShiftRight));
        row.push_back(Box::MakeShifted(std::move(sub), v));
    }
    // SpaceAfterScript is added after every scripted atom.
    row.push_back(Box::MakeKern(c(MT::SpaceAfterScript, st)));
    return Box::MakeHList(std::move(row));
}

Box MathLayout::limits(const Laid &base, const Node &node, Style st)
{
    Box sup = node.hasSup ? list(node.sup, superscriptStyle(st)) : Box();
    Box sub = node.hasSub ? list(node.sub, subscriptStyle(st)) : Box();
    const qreal width = std::max({ base.box.width, sup.width, sub.width });
    const qreal ic = base.italic;
    std::vector<Box> stack;
    if (node.hasSup) {
        const qreal gap = std::max(
            c(MT::UpperLimitGapMin, st), c(MT::UpperLimitBaselineRiseMin, st) - sup.depth);
        // Limits are centred on the widest part and offset by half the italic correction; with
        // width 20, a limit width of 10 and an ic of 2, the upper limit shifts by 6.
        sup.shift = (width - sup.width + ic) / 2;
        stack.push_back(Box::MakeKern(c(MT::UpperLimitGapMin, st)));
        stack.push_back(std::move(sup));
        stack.push_back(Box::MakeKern(gap));
    }
    // The operator's position in the stack becomes the baseline of the whole vertical list.
    const size_t baseIndex = stack.size();
    Box op = base.box;
    op.shift = (width - op.width) / 2;
    stack.push_back(std::move(op));
    if (node.hasSub) {
        const qreal gap = std::max(
            c(MT::LowerLimitGapMin, st), c(MT::LowerLimitBaselineDropMin, st) - sub.height);
        sub.shift = (width - sub.width - ic) / 2;
        stack.push_back(Box::MakeKern(gap));
        stack.push_back(std::move(sub));
        stack.push_back(Box::MakeKern(c(MT::LowerLimitGapMin, st)));
    }
    return Box::MakeVList(std::move(stack), baseIndex);
}

} // namespace silk::mmath
