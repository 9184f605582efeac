/*
 * Keeps highlight rectangles that a finder hands in and turns them into scene-graph rectangle
 * nodes below the text. addRect and clear change the list between passes, while prepare does
 * nothing, so each paint pass draws whatever entries are held at that moment.
 */
#include "finderpainter.h"

#include <QSGTransformNode>
#include <private/qsgadaptationlayer_p.h>
#include <private/qsgcontext_p.h>

namespace silk {

void FinderPainter::addRect(const QRectF &rect, const QColor &color, int radius)
{
    // A zero or negative width or height drops the entry, so empty hits add no nodes.
    if (rect.width() > 0 && rect.height() > 0)
        entries_.push_back({ rect, color, radius });
}

void FinderPainter::clear()
{
    entries_.clear();
}

// The finder fills the entries when it searches, not on every pass.
void FinderPainter::prepare(QQuickItem *) { }

void FinderPainter::paintBelowText(QSGContext *context, QSGNode *root)
{
    auto *node = new QSGTransformNode;
    root->appendChildNode(node);
    for (const Entry &entry : entries_) {
        QSGInternalRectangleNode *rect = context->createInternalRectangleNode();
        rect->setRect(entry.rect);
        rect->setColor(entry.color);
        rect->setRadius(entry.radius);
        // Antialiasing is turned on only for entries with rounded corners.
        rect->setAntialiasing(entry.radius > 0);
        rect->update();
        node->appendChildNode(rect);
    }
}

void FinderPainter::paintAboveText(QSGContext *, QSGNode *) { }

void FinderPainter::paintOnTop(QSGContext *, QSGNode *) { }

} // namespace silk
