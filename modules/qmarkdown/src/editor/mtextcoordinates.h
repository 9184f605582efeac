#pragma once

// The one mapping between an editor item's coordinates and its document's:
// the document is laid out from (0, 0), the item draws it shifted by its
// padding (and, for short documents, its vertical alignment). Every popup
// placement and every hit test of the block event context goes through it.
//
// GUI thread only.

#include <QPointF>
#include <QRectF>

class QuickTextEdit;

namespace silk {

// Where the document's origin stands in the item.
QPointF documentOrigin(const QuickTextEdit *editor);
QPointF itemToDocument(const QuickTextEdit *editor, const QPointF &itemPoint);
QRectF documentToItem(const QuickTextEdit *editor, const QRectF &documentRect);
// The document position nearest to a point of the item (a fuzzy hit), or -1
// when the point lies above or below the whole document.
int documentHitTest(const QuickTextEdit *editor, const QPointF &itemPoint);

} // namespace silk
