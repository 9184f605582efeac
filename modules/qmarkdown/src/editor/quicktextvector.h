#pragma once

#include <QList>
#include <QPointer>
#include <QRectF>
#include <QTextBlock>

class QQuickFlickable;
class QQuickItem;
class QTextFrame;
class QTextTable;
class QuickTextEdit;

namespace silk {

// Which blocks and frames of a text edit item lie in view of the flickable
// that holds it: only those get nodes in a paint pass. The viewport is the
// flickable's rectangle mapped into the item, in document coordinates and
// widened by a small margin (glyphs and selections reach a little beyond
// their blocks); without a flickable it is the item's own rectangle.
//
// Made on the GUI thread at the item's completion; updateViewport and the
// queries run in the paint pass while the GUI thread waits.
class QuickTextVector
{
public:
    // Looks for the nearest flickable from startItem (usually the item's
    // parent) up through its ancestors, and repaints the item whenever that
    // flickable scrolls or changes size.
    QuickTextVector(QuickTextEdit *item, QQuickItem *startItem);

    void updateViewport();
    QRectF viewport() const { return viewport_; }
    QQuickFlickable *flickable() const;

    // The block at the viewport's top edge (the first block of the table
    // row there).
    QTextBlock firstVisibleBlock() const;
    // The block after the one at the viewport's bottom edge (after the table
    // row there); invalid when that is the document's last block.
    QTextBlock endVisibleBlock() const;
    // Whether any part of the frame lies in the viewport.
    bool isFrameVisible(QTextFrame *frame) const;
    // Every frame that holds a block of [first, end), outer frames first;
    // the root frame always.
    QList<QTextFrame *> framesHolding(const QTextBlock &first, const QTextBlock &end) const;

private:
    enum Edge { FirstOfItem, LastOfItem };
    QTextBlock blockAt(qreal y, Edge edge) const;
    QTextBlock tableBlockAt(QTextTable *table, qreal y, Edge edge) const;

    QuickTextEdit *item_;
    QPointer<QQuickFlickable> flickable_;
    QRectF viewport_;
};

} // namespace silk
