#pragma once

#include <QRectF>

class QQmlComponent;
class QQuickItem;

// Small helpers of the text edit item: where its text sits inside it, and
// the creation of its QML cursor delegate.
namespace QuickTextUtil {

// Offset of a text of textWidth inside itemWidth: the free width for
// Qt::AlignRight, half of it for Qt::AlignHCenter, 0 for every other value
// (left, justified). May be negative when the text is wider.
qreal alignedX(qreal textWidth, qreal itemWidth, int alignment);
// The same vertically: Qt::AlignBottom and Qt::AlignVCenter move, others 0.
qreal alignedY(qreal textHeight, qreal itemHeight, int alignment);

// Instantiates the cursor delegate as a child item of parent, placed at
// rectangle's top-left with its height. While the component is still loading
// it connects the component's statusChanged to parent's slot createCursor()
// (once) and returns null. A component that fails, or yields an object that
// is not an item, gets a QML warning naming className, and null is returned.
// GUI thread.
QQuickItem *createCursor(
    QQmlComponent *component, QQuickItem *parent, const QRectF &rectangle, const char *className);

} // namespace QuickTextUtil
