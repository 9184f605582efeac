// Structures built around lists: fractions and stacks, radicals, \left ...
// \right, accents, over- and underlines, phantoms and frames.
#include "mathlayout.h"

#include <algorithm>

namespace silk::mmath {

namespace {

using St = MathLayout::Style;
using MT = MathTable;

// Numerator and denominator are set one step smaller: Display goes to Text, Text to Script, and
// both Script and ScriptScript go to ScriptScript. A denominator is always cramped; a numerator
// keeps the crampedness it had.
St fractionStyle(St s, bool denominator)
{
    const MathStyle next = s.style == MathStyle::Display ? MathStyle::Text
        : s.style == MathStyle::Text                     ? MathStyle::Script
                                                         : MathStyle::ScriptScript;
    return { next, s.cramped || denominator };
}

// The one symbol a list consists of, or nullptr.
const Node *singleSymbol(const NodeList &nodes)
{
    // Groups of exactly one node are unwrapped recursively, so `{{x}}` yields `x`. A symbol
    // carrying a sub- or superscript does not count.
    if (nodes.size() != 1)
        return nullptr;
    const Node &n = nodes.front();
    if (n.kind == Node::Group)
        return singleSymbol(n.lists.front());
    return n.kind == Node::Symbol && !n.hasSup && !n.hasSub ? &n : nullptr;
}

} // namespace

Box MathLayout::fraction(const Node &node, Style st)
{
    // A style set on the node replaces the surrounding one, but the surrounding crampedness is
    // kept.
    if (node.hasStyle)
        st = { node.style, st.cramped };
    Box num = list(node.lists[0], fractionStyle(st, false));
    Box den = list(node.lists[1], fractionStyle(st, true));
    const bool display = st.isDisplay();
    const qreal axis = c(MT::AxisHeight, st);
    const qreal width = std::max(num.width, den.width);
    std::vector<Box> stack;
    qreal v = 0;
    if (node.hasRule) {
        const qreal t = c(MT::FractionRuleThickness, st);
        // u lifts the numerator's baseline and v lowers the denominator's. Each is raised to at
        // least what clears the rule, which is centred on the axis. With axis 0.25, t 0.04, gap
        // 0.04 and num.depth 0.1, u is at least 0.41.
        qreal u = c(
            display ? MT::FractionNumeratorDisplayStyleShiftUp : MT::FractionNumeratorShiftUp, st);
        v = c(display ? MT::FractionDenominatorDisplayStyleShiftDown
                      : MT::FractionDenominatorShiftDown,
            st);
        u = std::max(u,
            axis + t / 2
                + c(display ? MT::FractionNumDisplayStyleGapMin : MT::FractionNumeratorGapMin, st)
                + num.depth);
        v = std::max(v,
            c(display ? MT::FractionDenomDisplayStyleGapMin : MT::FractionDenominatorGapMin, st)
                + t / 2 + den.height - axis);
        // The gaps run from the numerator's bottom to the rule's top, and from the rule's bottom
        // to the denominator's top.
        const qreal aboveRule = (u - num.depth) - (axis + t / 2);
        const qreal belowRule = (axis - t / 2) - (den.height - v);
        stack.push_back(Box::MakeCentered(std::move(num), width));
        stack.push_back(Box::MakeKern(aboveRule));
        stack.push_back(Box::MakeRule(width, t, 0));
        stack.push_back(Box::MakeKern(belowRule));
    } else {
        qreal u = c(display ? MT::StackTopDisplayStyleShiftUp : MT::StackTopShiftUp, st);
        v = c(display ? MT::StackBottomDisplayStyleShiftDown : MT::StackBottomShiftDown, st);
        const qreal minGap = c(display ? MT::StackDisplayStyleGapMin : MT::StackGapMin, st);
        // Without a rule, any shortfall is shared equally: u=0.4, v=0.35, num.depth 0.1 and
        // den.height 0.7 give a gap of −0.05. With a minimum of 0.3, each of u and v grows by
        // 0.175, leaving a gap of exactly 0.3.
        const qreal gap = (u - num.depth) - (den.height - v);
        if (gap < minGap) {
            u += (minGap - gap) / 2;
            v += (minGap - gap) / 2;
        }
        const qreal between = (u - num.depth) - (den.height - v);
        stack.push_back(Box::MakeCentered(std::move(num), width));
        stack.push_back(Box::MakeKern(between));
    }
    stack.push_back(Box::MakeCentered(std::move(den), width));
    const size_t denIndex = stack.size() - 1;
    // The list's baseline is the denominator's. Shifting it down by v puts the denominator v below
    // the main baseline, and the numerator then lands u above it.
    Box body = Box::MakeShifted(Box::MakeVList(std::move(stack), denIndex), v);

    std::vector<Box> row;
    // Delimiters are sized to the stacked body. A missing one takes the same null-delimiter space
    // that delimiter() gives for 0 or '.'.
    if (node.left)
        row.push_back(delimiter(node.left, body.height, body.depth, st));
    else
        row.push_back(Box::MakeKern(kNullDelimiterSpace * size(st)));
    // Height and depth are read before the body is moved into the row.
    const qreal h = body.height, d = body.depth;
    row.push_back(std::move(body));
    if (node.right)
        row.push_back(delimiter(node.right, h, d, st));
    else
        row.push_back(Box::MakeKern(kNullDelimiterSpace * size(st)));
    return Box::MakeHList(std::move(row));
}

Box MathLayout::radical(const Node &node, Style st)
{
    // A radicand is always cramped.
    Box body = list(node.lists[0], { st.style, true });
    const qreal t = c(MT::RadicalRuleThickness, st);
    qreal gap = c(st.isDisplay() ? MT::RadicalDisplayStyleVerticalGap : MT::RadicalVerticalGap, st);
    const qreal target = body.total() + gap + t;
    Box sign = stretchVertical(0x221A, target, size(st));
    // A taller radical variant than needed leaves a surplus; half of it goes into the gap. With a
    // target of 1.0 and a sign of 1.2, the gap grows by 0.1.
    if (sign.total() > target)
        gap += (sign.total() - target) / 2;
    const qreal top = body.height + gap + t; // top of the rule above the baseline
    const qreal signTotal = sign.total();
    // Shifting down by sign.height − top brings the sign's top level with the top of the rule.
    const qreal signShift = sign.height - top;

    std::vector<Box> row;
    if (!node.lists[1].empty()) {
        Box index = list(node.lists[1], { MathStyle::ScriptScript, false });
        // The degree's bottom sits a font-given percentage of the sign's full height above the
        // sign's bottom.
        const qreal raise
            = font_.table().constant(MT::RadicalDegreeBottomRaisePercent) / 100.0 * signTotal;
        const qreal bottom = top - signTotal;
        const qreal before = c(MT::RadicalKernBeforeDegree, st);
        // The after-kern is clamped so that before + index width + after never goes below zero,
        // and the degree cannot pull the row back past its start.
        const qreal after = std::max(c(MT::RadicalKernAfterDegree, st), -index.width - before);
        const qreal indexShift = -(bottom + raise + index.depth);
        row.push_back(Box::MakeKern(before));
        row.push_back(Box::MakeShifted(std::move(index), indexShift));
        row.push_back(Box::MakeKern(after));
    }
    row.push_back(Box::MakeShifted(std::move(sign), signShift));
    const qreal width = body.width;
    std::vector<Box> stack;
    stack.push_back(Box::MakeKern(c(MT::RadicalExtraAscender, st)));
    stack.push_back(Box::MakeRule(width, t, 0));
    stack.push_back(Box::MakeKern(gap));
    stack.push_back(std::move(body));
    // Index 3 is the body, so the radical's baseline is the radicand's.
    row.push_back(Box::MakeVList(std::move(stack), 3));
    return Box::MakeHList(std::move(row));
}

Box MathLayout::leftRight(const Node &node, Style st)
{
    const NodeList &body = node.lists.front();
    // The measuring pass runs only when a direct node of this list has a negative bigSize.
    const bool hasMiddle
        = std::any_of(body.begin(), body.end(), [](const Node &n) { return n.bigSize < 0; });
    // An enclosing pair's sizes are set aside so that this list's delimiters use only this list's
    // measurement. They are restored once the list is laid out.
    const Middle saved = middle_;
    middle_ = Middle();
    Box inner;
    if (hasMiddle && !measuring_) {
        // \middle delimiters grow to the size of the rest, which a first
        // pass measures. They are sized like this list's own delimiters, so
        // they never change its height: measuring needs no second passes
        // below, which keeps nested \middle delimiters from doubling the work
        // at every level.
        measuring_ = true;
        inner = list(body, st);
        measuring_ = false;
        middle_ = { true, inner.height, inner.depth };
    }
    // The final pass runs with middle_ active when measured, otherwise with it cleared.
    inner = list(body, st);
    middle_ = saved;
    const qreal h = inner.height, d = inner.depth;
    std::vector<Box> row;
    row.push_back(delimiter(node.left, h, d, st));
    row.push_back(std::move(inner));
    row.push_back(delimiter(node.right, h, d, st));
    return Box::MakeHList(std::move(row));
}

Box MathLayout::accent(const Node &node, Style st)
{
    const qreal sz = size(st);
    Box base = list(node.lists.front(), { st.style, true });
    // The accent attaches over the base's centre, unless the base is a single symbol with a
    // font-given attachment point.
    qreal baseAttach = base.width / 2;
    if (const Node *single = singleSymbol(node.lists.front())) {
        const GlyphRef g = font_.mathGlyph(single->cp);
        const int a = g.isValid() ? font_.table().topAccentAttachment(g.glyph) : -1;
        if (a >= 0)
            baseAttach = a * font_.scale(sz);
    }
    GlyphRef g = font_.mathGlyph(node.cp);
    if (node.wide && g.isValid()) {
        // The widest ready-made form that still fits over the base.
        if (const MT::Construction *con = font_.table().horizontal(g.glyph)) {
            // Variants are tried in order. The last one no wider than 105% of the base is kept; if
            // the first is already wider, the glyph stays unchanged.
            for (const MT::Variant &v : con->variants) {
                if (v.advance * font_.scale(sz) > base.width * 1.05)
                    break;
                g.glyph = v.glyph;
            }
        }
    }
    Box mark = g.isValid() ? glyphBox(g, sz) : charBox(node.cp, sz);
    const int a = g.isValid() ? font_.table().topAccentAttachment(g.glyph) : -1;
    // A glyph without a font attachment point uses its ink centre.
    const qreal markAttach = a >= 0 ? a * font_.scale(sz) : mark.ink.center().x();
    // Accents are drawn for bases of x-height; taller bases lift them.
    const qreal raise = std::max<qreal>(0, base.height - c(MT::AccentBaseHeight, st));
    const qreal baseWidth = base.width;
    const qreal markWidth = mark.width;
    std::vector<Box> row;
    row.push_back(std::move(base));
    // The first kern moves back so the mark's attachment point lies over the base's. The second
    // kern brings the total back to baseWidth, so the accent adds no width.
    row.push_back(Box::MakeKern(-baseWidth + baseAttach - markAttach));
    row.push_back(Box::MakeShifted(std::move(mark), -raise));
    row.push_back(Box::MakeKern(baseWidth - (baseAttach - markAttach + markWidth)));
    return Box::MakeHList(std::move(row));
}

Box MathLayout::phantom(const Node &node, Style st)
{
    const Box body = list(node.lists.front(), st);
    // cp 'v' drops the width and 'h' drops height and depth; any other value keeps all three.
    Box space = Box::MakeRule(node.cp == 'v' ? 0 : body.width, node.cp == 'h' ? 0 : body.height,
        node.cp == 'h' ? 0 : body.depth);
    // An empty list of that size: it takes the room and draws nothing.
    space.kind = Box::HList;
    return space;
}

Box MathLayout::boxed(const Node &node, Style st)
{
    // TeX's \fboxsep (3pt) and \fboxrule (0.4pt) at 10pt, in em.
    const qreal pad = 0.3 * size(st), rule = 0.04 * size(st);
    Box body = list(node.lists.front(), st);
    // The frame encloses the body with pad on every side; the rule thickness is added to the width
    // on both sides.
    const qreal height = body.height + pad, depth = body.depth + pad;
    const qreal width = body.width + 2 * (pad + rule);
    std::vector<Box> row;
    row.push_back(Box::MakeRule(rule, height, depth));
    row.push_back(Box::MakeKern(pad));
    row.push_back(std::move(body));
    row.push_back(Box::MakeKern(pad));
    row.push_back(Box::MakeRule(rule, height, depth));
    std::vector<Box> stack;
    stack.push_back(Box::MakeRule(width, rule, 0));
    stack.push_back(Box::MakeHList(std::move(row)));
    stack.push_back(Box::MakeRule(width, rule, 0));
    // Index 1 is the framed row, so the frame shares the body's baseline.
    return Box::MakeVList(std::move(stack), 1);
}

Box MathLayout::overUnderline(const Node &node, Style st)
{
    const bool over = node.kind == Node::Overline;
    // An overlined body is cramped; an underlined one keeps its crampedness.
    Box body = list(node.lists.front(), { st.style, over || st.cramped });
    const qreal width = body.width;
    std::vector<Box> stack;
    if (over) {
        stack.push_back(Box::MakeKern(c(MT::OverbarExtraAscender, st)));
        stack.push_back(Box::MakeRule(width, c(MT::OverbarRuleThickness, st), 0));
        stack.push_back(Box::MakeKern(c(MT::OverbarVerticalGap, st)));
        stack.push_back(std::move(body));
        // The baseline indices select the body, so the line adds height above it or depth below it
        // without moving the body.
        return Box::MakeVList(std::move(stack), 3);
    }
    stack.push_back(std::move(body));
    stack.push_back(Box::MakeKern(c(MT::UnderbarVerticalGap, st)));
    stack.push_back(Box::MakeRule(width, c(MT::UnderbarRuleThickness, st), 0));
    stack.push_back(Box::MakeKern(c(MT::UnderbarExtraDescender, st)));
    return Box::MakeVList(std::move(stack), 0);
}

} // namespace silk::mmath
