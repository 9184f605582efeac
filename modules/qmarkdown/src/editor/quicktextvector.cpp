#include "quicktextvector.h"

#include "quicktextdocument.h"
#include "quicktextedit.h"
#include "quicktextedit_p.h"

#include <QAbstractTextDocumentLayout>
#include <QTextFrame>
#include <QSet>
#include <QTextTable>

#include <algorithm>
#include <private/qquickflickable_p.h>
#include <private/qtextdocumentlayout_p.h>

namespace silk {

namespace {

// Glyph overhangs, selections grown by the line spacing, decorations.
constexpr qreal kViewportMargin = 16;

QQuickFlickable *enclosingFlickable(QQuickItem *item)
{
    for (; item; item = item->parentItem()) {
        if (auto *flickable = qobject_cast<QQuickFlickable *>(item))
            return flickable;
    }
    return nullptr;
}

QTextDocument *documentOf(QuickTextEdit *item)
{
    return QuickTextEditPrivate::get(item)->document;
}

} // namespace

QuickTextVector::QuickTextVector(QuickTextEdit *item, QQuickItem *startItem)
    : item_(item)
    , flickable_(enclosingFlickable(startItem))
{
    if (QQuickFlickable *flickable = flickable_) {
        QObject::connect(flickable, &QQuickFlickable::contentXChanged, item, &QQuickItem::update);
        QObject::connect(flickable, &QQuickFlickable::contentYChanged, item, &QQuickItem::update);
        QObject::connect(flickable, &QQuickItem::widthChanged, item, &QQuickItem::update);
        QObject::connect(flickable, &QQuickItem::heightChanged, item, &QQuickItem::update);
    }
    updateViewport();
}

QQuickFlickable *QuickTextVector::flickable() const
{
    return flickable_;
}

void QuickTextVector::updateViewport()
{
    const QuickTextEditPrivate *d = QuickTextEditPrivate::get(item_);
    QRectF visible(0, 0, item_->width(), item_->height());
    if (QQuickFlickable *flickable = flickable_)
        visible = item_->mapRectFromItem(flickable, QRectF(0, 0, flickable->width(), flickable->height()));
    // Whole lines: a table row or a line starting left of the view counts.
    viewport_ = QRectF(0, visible.top() - d->yoff - kViewportMargin, item_->width(),
        visible.height() + 2 * kViewportMargin);
}

QTextBlock QuickTextVector::firstVisibleBlock() const
{
    return blockAt(viewport_.top(), FirstOfItem);
}

QTextBlock QuickTextVector::endVisibleBlock() const
{
    return blockAt(viewport_.bottom(), LastOfItem).next();
}

// ===========================================================================
// Finding the block at a height
// ===========================================================================
//
// A frame's items (its own blocks and its child frames) are stacked top to
// bottom, so in block order their bottoms never decrease: a binary search
// over block numbers finds the first item that reaches below a height, in
// steps of O(log n) whatever the page's size. Inside a child frame the search
// goes on; a table row counts as one item.

namespace {

QRectF frameRect(QAbstractTextDocumentLayout *layout, QTextFrame *frame)
{
    auto *tableLayout = qobject_cast<QTextDocumentLayout *>(layout);
    auto *table = qobject_cast<QTextTable *>(frame);
    return table && tableLayout ? tableLayout->tableBoundingRect(table) : layout->frameBoundingRect(frame);
}

// The child frame of `frame` that holds the block; null for frame's own.
QTextFrame *childFrameHolding(QTextDocument *document, QTextFrame *frame, const QTextBlock &block)
{
    QTextFrame *inner = document->frameAt(block.position());
    if (inner == frame)
        return nullptr;
    while (inner && inner->parentFrame() != frame)
        inner = inner->parentFrame();
    return inner;
}

qreal itemBottom(QTextDocument *document, QTextFrame *frame, const QTextBlock &block)
{
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    if (QTextFrame *child = childFrameHolding(document, frame, block))
        return frameRect(layout, child).bottom();
    return layout->blockBoundingRect(block).bottom();
}

// The first item of the frame that reaches below y (the last item when none
// does), as one of its blocks.
QTextBlock firstItemReaching(QTextDocument *document, QTextFrame *frame, qreal y)
{
    int low = document->findBlock(frame->firstPosition()).blockNumber();
    int high = document->findBlock(frame->lastPosition()).blockNumber();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (itemBottom(document, frame, document->findBlockByNumber(middle)) > y)
            high = middle;
        else
            low = middle + 1;
    }
    return document->findBlockByNumber(low);
}

qreal rowBottom(QTextDocumentLayout *layout, QTextTable *table, int row)
{
    qreal bottom = 0;
    for (int column = 0; column < table->columns(); ++column)
        bottom = qMax(bottom, layout->tableCellBoundingRect(table, table->cellAt(row, column)).bottom());
    return bottom;
}

} // namespace

QTextBlock QuickTextVector::blockAt(qreal y, Edge edge) const
{
    QTextDocument *document = documentOf(item_);
    QTextFrame *frame = document->rootFrame();
    for (;;) {
        const QTextBlock block = firstItemReaching(document, frame, y);
        QTextFrame *child = childFrameHolding(document, frame, block);
        if (!child)
            return block;
        if (auto *table = qobject_cast<QTextTable *>(child))
            return tableBlockAt(table, y, edge);
        frame = child;
    }
}

// The first block of the row at y, or the last block of its last cell.
QTextBlock QuickTextVector::tableBlockAt(QTextTable *table, qreal y, Edge edge) const
{
    QTextDocument *document = documentOf(item_);
    auto *layout = qobject_cast<QTextDocumentLayout *>(document->documentLayout());
    int low = 0;
    int high = table->rows() - 1;
    while (layout && low < high) {
        const int middle = low + (high - low) / 2;
        if (rowBottom(layout, table, middle) > y)
            high = middle;
        else
            low = middle + 1;
    }
    if (edge == FirstOfItem)
        return table->cellAt(low, 0).firstCursorPosition().block();
    return table->cellAt(low, table->columns() - 1).lastCursorPosition().block();
}

// Every frame that holds a block of [first, end), outer frames first.
QList<QTextFrame *> QuickTextVector::framesHolding(const QTextBlock &first, const QTextBlock &end) const
{
    QTextDocument *document = documentOf(item_);
    QList<QTextFrame *> frames;
    QSet<QTextFrame *> seen;
    for (QTextBlock block = first; block.isValid() && block != end; block = block.next()) {
        for (QTextFrame *frame = document->frameAt(block.position()); frame && !seen.contains(frame);
             frame = frame->parentFrame()) {
            seen.insert(frame);
            frames.append(frame);
        }
    }
    const auto depth = [](QTextFrame *frame) {
        int n = 0;
        for (; frame->parentFrame(); frame = frame->parentFrame())
            ++n;
        return n;
    };
    std::stable_sort(frames.begin(), frames.end(), [&](QTextFrame *a, QTextFrame *b) {
        const int da = depth(a);
        const int db = depth(b);
        return da != db ? da < db : a->firstPosition() < b->firstPosition();
    });
    return frames;
}

bool QuickTextVector::isFrameVisible(QTextFrame *frame) const
{
    // A table's frame rectangle is off by its margins; its own one is not.
    const QRectF rect = frameRect(documentOf(item_)->documentLayout(), frame);
    const int top = int(rect.top());
    const int bottom = int(rect.bottom());
    const int viewTop = int(viewport_.top());
    const int viewBottom = int(viewport_.bottom());
    return (top >= viewTop && top <= viewBottom) || (bottom >= viewTop && bottom <= viewBottom)
        || (top <= viewTop && bottom >= viewBottom);
}

} // namespace silk
