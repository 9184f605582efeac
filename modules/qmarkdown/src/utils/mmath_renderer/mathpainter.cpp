/*
 * Draws a laid-out box tree. ForEachLeaf walks the tree from the origin and hands each leaf and
 * its position to one lambda, which fills rules as rectangles and draws each glyph as a one-glyph
 * run in the leaf's font slot and size.
 */
#include "mathpainter.h"

#include <QGlyphRun>
#include <QPainter>

namespace silk::mmath {

MathPainter::MathPainter(MathFont &font)
    : font_(font)
{
}

void MathPainter::Paint(QPainter &painter, const Box &box, QPointF origin, QColor color)
{
    auto paint = [&](const Box &leaf, QPointF at) {
        const QColor c = leaf.color ? QColor::fromRgba(leaf.color) : color;
        if (leaf.kind == Box::Rule) {
            painter.fillRect(QRectF(at.x(), at.y() - leaf.height, leaf.width, leaf.total()), c);
            return;
        }
        QGlyphRun run;
        run.setRawFont(font_.rawFont(leaf.glyph.slot, leaf.size));
        run.setGlyphIndexes({ leaf.glyph.glyph });
        // The glyph sits at the run's own origin, so the point given to drawGlyphRun alone places
        // it.
        run.setPositions({ QPointF(0, 0) });
        painter.setPen(c);
        painter.drawGlyphRun(at, run);
    };
    ForEachLeaf(box, origin, paint);
}

} // namespace silk::mmath
