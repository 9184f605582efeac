/*
 * Collects (index, y, position) entries through addLine and draws each one as a red
 * "index(position)" label at x 0, height y, above the text; the other paint steps draw nothing.
 */
#include "textlinepainter.h"

#include "qsgtextnode.h"

#include <QSGTransformNode>

namespace silk {

void TextLinePainter::addLine(int index, int y, int position)
{
    lines_.push_back({ index, y, position });
}

void TextLinePainter::clear()
{
    lines_.clear();
}

void TextLinePainter::prepare(QQuickItem *) { }

void TextLinePainter::paintBelowText(QSGContext *, QSGNode *) { }

void TextLinePainter::paintAboveText(QSGContext *, QSGNode *root)
{
    // Each paint call adds a fresh transform node to the root and hangs one text node per
    // collected line under it.
    auto *node = new QSGTransformNode;
    root->appendChildNode(node);
    for (const Line &line : lines_) {
        node->appendChildNode(new QSGTextNode(owner(), QRectF(0, line.y, 0, 0),
            QStringLiteral("%1(%2)").arg(line.index).arg(line.position), Qt::red));
    }
}

void TextLinePainter::paintOnTop(QSGContext *, QSGNode *) { }

} // namespace silk
