#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>

#include "mathbox.h"
#include "mathfont.h"

class QPainter;

namespace silk::mmath {

// Draws boxes with QPainter. Uses the
// formula's fonts, so it runs on the thread that laid the formula out.
class MathPainter
{
public:
    explicit MathPainter(MathFont &font);

    // Draws the box with its baseline's left end at `origin`; glyphs and rules
    // without a colour of their own take `color`.
    void Paint(QPainter &painter, const Box &box, QPointF origin, QColor color);

private:
    MathFont &font_;
};

} // namespace silk::mmath
