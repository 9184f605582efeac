#include "mathpainter.h"

#include <QGlyphRun>
#include <QPainter>

namespace silk::mmath {

void ForEachLeaf(const Box &box, QPointF origin,
    const std::function<void(const Box &leaf, QPointF origin)> &visit)
{
    switch (box.kind) {
    case Box::Glyph:
    case Box::Rule:
        visit(box, origin);
        return;
    case Box::Kern:
        return;
    case Box::HList: {
        qreal x = origin.x();
        for (const Box &c : box.children) {
            ForEachLeaf(c, QPointF(x, origin.y() + c.shift), visit);
            x += c.width;
        }
        return;
    }
    case Box::VList: {
        qreal top = origin.y() - box.height;
        for (const Box &c : box.children) {
            if (c.kind == Box::Kern) {
                top += c.width;
                continue;
            }
            ForEachLeaf(c, QPointF(origin.x() + c.shift, top + c.height), visit);
            top += c.total();
        }
        return;
    }
    }
}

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
        run.setPositions({ QPointF(0, 0) });
        painter.setPen(c);
        painter.drawGlyphRun(at, run);
    };
    ForEachLeaf(box, origin, paint);
}

QRectF MathPainter::InkBounds(const Box &box) const
{
    QRectF bounds;
    auto measure = [&](const Box &leaf, QPointF at) {
        const QRectF r = leaf.kind == Box::Rule
            ? QRectF(at.x(), at.y() - leaf.height, leaf.width, leaf.total())
            : leaf.ink.translated(at);
        if (!r.isEmpty())
            bounds = bounds.isNull() ? r : bounds.united(r);
    };
    ForEachLeaf(box, QPointF(0, 0), measure);
    return bounds;
}

} // namespace silk::mmath
