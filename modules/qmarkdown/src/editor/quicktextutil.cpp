/*
 * Computes where text sits inside the edit item for a given alignment, and creates the item's QML
 * cursor delegate. The alignment offsets are plain arithmetic. createCursor builds the delegate at
 * once if the component is ready. If the component is still loading, it hands the work to the
 * parent's createCursor slot. Otherwise it warns and returns null.
 */
#include "quicktextutil.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlInfo>
#include <QQuickItem>
#include <private/qqmlglobal_p.h>

namespace QuickTextUtil {

qreal alignedX(qreal textWidth, qreal itemWidth, int alignment)
{
    // Only an exact single flag is matched, so a combined value such as Qt::AlignRight |
    // Qt::AlignTop falls to 0. Example: a 40-wide text in a 100-wide item gives 60 for right and
    // 30 for centre.
    switch (alignment) {
    case Qt::AlignRight:
        return itemWidth - textWidth;
    case Qt::AlignHCenter:
        return (itemWidth - textWidth) / 2;
    default:
        return 0;
    }
}

qreal alignedY(qreal textHeight, qreal itemHeight, int alignment)
{
    switch (alignment) {
    case Qt::AlignBottom:
        return itemHeight - textHeight;
    case Qt::AlignVCenter:
        return (itemHeight - textHeight) / 2;
    default:
        return 0;
    }
}

namespace {

// Places a freshly begun delegate; a non-visual object is warned about and
// deleted. Returns the item, or null.
QQuickItem *adoptDelegate(QObject *object, QQuickItem *parent, const QRectF &rectangle,
    const char *className)
{
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item) {
        qmlWarning(parent) << QStringLiteral("%1 does not support loading non-visual cursor delegates.")
                                  .arg(QString::fromUtf8(className));
        return nullptr;
    }
    // The delegate belongs to the edit; it is not one of its QML children.
    QQml_setParent_noEvent(item, parent);
    item->setParentItem(parent);
    item->setPosition(rectangle.topLeft());
    item->setHeight(rectangle.height());
    return item;
}

} // namespace

QQuickItem *createCursor(
    QQmlComponent *component, QQuickItem *parent, const QRectF &rectangle, const char *className)
{
    if (component->isReady()) {
        QQmlContext *context = component->creationContext();
        // The component's own creation context is used first, and the parent's QML context is the
        // fallback. beginCreate leaves the object incomplete, so it can be parented and placed
        // before completeCreate runs its bindings.
        if (QObject *object = component->beginCreate(context ? context : qmlContext(parent))) {
            QQuickItem *item = adoptDelegate(object, parent, rectangle, className);
            // completeCreate runs even for a rejected object, before it is deleted, so the begun
            // creation is always finished.
            component->completeCreate();
            if (!item)
                delete object; // nobody else holds it
            return item;
        }
    } else if (component->isLoading()) {
        QObject::connect(component, SIGNAL(statusChanged(QQmlComponent::Status)), parent,
            SLOT(createCursor()), Qt::UniqueConnection);
        return nullptr;
    }
    qmlWarning(parent, component->errors()) << QStringLiteral("Could not load cursor delegate");
    return nullptr;
}

} // namespace QuickTextUtil
