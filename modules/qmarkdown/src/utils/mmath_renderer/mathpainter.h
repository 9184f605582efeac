#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>

#include <functional>

#include "mathbox.h"
#include "mathfont.h"

class QPainter;

namespace silk::mmath {

// Calls visit(leaf, origin) for every glyph and rule in the tree, where
// origin is the left end of the leaf's baseline relative to the tree's.
void ForEachLeaf(const Box &box, QPointF origin,
    const std::function<void(const Box &leaf, QPointF origin)> &visit);

// Draws boxes with QPainter, and measures where they put ink. Uses the
// formula's fonts, so it runs on the thread that laid the formula out.
class MathPainter
{
public:
    explicit MathPainter(MathFont &font);

    // Draws the box with its baseline's left end at `origin`; glyphs and rules
    // without a colour of their own take `color`.
    void Paint(QPainter &painter, const Box &box, QPointF origin, QColor color);
    // The rectangle covering every glyph's ink and every rule, relative to the
    // baseline's left end; empty for a box that draws nothing.
    QRectF InkBounds(const Box &box) const;

private:
    MathFont &font_;
};

} // namespace silk::mmath
