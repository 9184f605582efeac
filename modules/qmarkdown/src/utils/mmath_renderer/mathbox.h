#pragma once

#include <QRectF>
#include <QRgb>

#include <functional>
#include <vector>

#include "mathfont.h"

namespace silk::mmath {

// One box of a typeset formula, as in TeX: a glyph, a filled rule, a kern
// (blank space) or a list of boxes laid out horizontally or vertically.
// Sizes are pixels: width, height above the baseline, depth below it.
struct Box
{
    enum Kind : quint8 { Glyph, Rule, Kern, HList, VList };

    Kind kind = Kern;
    qreal width = 0;
    qreal height = 0;
    qreal depth = 0;
    // In a horizontal list: how far the box is moved down from the baseline.
    // In a vertical list: how far it is moved right.
    qreal shift = 0;

    // Glyph only: the glyph, its pixel size and its ink rectangle relative
    // to its origin (which may reach beyond the box).
    GlyphRef glyph;
    qreal size = 0;
    QRectF ink;
    // 0 paints in the formula's colour; anything else is a fixed colour (the
    // red of unknown commands).
    QRgb color = 0;

    std::vector<Box> children;

    qreal total() const { return height + depth; }

    static Box MakeKern(qreal amount);
    static Box MakeRule(qreal width, qreal height, qreal depth);
    // Children left to right.
    static Box MakeHList(std::vector<Box> children);
    // The box moved down by `down` (up when negative) inside a list of its own.
    static Box MakeShifted(Box box, qreal down);
    // The box with equal space on both sides, `width` wide in all.
    static Box MakeCentered(Box box, qreal width);
    // Children top to bottom; a kern child adds its width as vertical space.
    // The list's baseline is the baseline of children[baselineIndex].
    static Box MakeVList(std::vector<Box> children, size_t baselineIndex);
};

// Calls visit(leaf, origin) for every glyph and rule in the tree, where
// origin is the left end of the leaf's baseline relative to the tree's.
void ForEachLeaf(const Box &box, QPointF origin,
    const std::function<void(const Box &leaf, QPointF origin)> &visit);

// The rectangle covering every glyph's ink and every rule of the box,
// relative to its baseline's left end; null when it draws nothing.
QRectF InkBounds(const Box &box);

} // namespace silk::mmath
