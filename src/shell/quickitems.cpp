#include "quickitems.h"

MImageItem::MImageItem(QQuickItem *parent)
    : QQuickItem(parent)
{
}

FPSText::FPSText(QQuickItem *parent)
    : QQuickItem(parent)
{
}

namespace qext {

NewFlickable::NewFlickable(QQuickItem *parent)
    : QQuickItem(parent)
{
}

FpsAnimation::FpsAnimation(QObject *parent)
    : QObject(parent)
{
}

ScrollAnimation::ScrollAnimation(QObject *parent)
    : QObject(parent)
{
}

} // namespace qext
