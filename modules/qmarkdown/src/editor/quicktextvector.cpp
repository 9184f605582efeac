#include "quicktextvector.h"

#include "quicktextdocument.h"
#include "quicktextedit.h"
#include "quicktextedit_p.h"

#include <QAbstractTextDocumentLayout>
#include <QTextFrame>
#include <QTextTable>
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
    QTextDocument *document = documentOf(item_);
    const int pos = document->documentLayout()->hitTest(viewport_.topLeft(), Qt::FuzzyHit);
    return document->findBlock(qMax(0, pos));
}

QTextBlock QuickTextVector::endVisibleBlock() const
{
    QTextDocument *document = documentOf(item_);
    const int pos = document->documentLayout()->hitTest(viewport_.bottomRight(), Qt::FuzzyHit);
    return document->findBlock(qMax(0, pos)).next();
}

bool QuickTextVector::isFrameVisible(QTextFrame *frame) const
{
    // A table's frame rectangle is off by its margins; its own one is not.
    QAbstractTextDocumentLayout *layout = documentOf(item_)->documentLayout();
    auto *tableLayout = qobject_cast<QTextDocumentLayout *>(layout);
    auto *table = qobject_cast<QTextTable *>(frame);
    const QRectF rect = table && tableLayout ? tableLayout->tableBoundingRect(table) : layout->frameBoundingRect(frame);
    const int top = int(rect.top());
    const int bottom = int(rect.bottom());
    const int viewTop = int(viewport_.top());
    const int viewBottom = int(viewport_.bottom());
    return (top >= viewTop && top <= viewBottom) || (bottom >= viewTop && bottom <= viewBottom)
        || (top <= viewTop && bottom >= viewBottom);
}

} // namespace silk
