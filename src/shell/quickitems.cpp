#include "quickitems.h"

MImageItem::MImageItem(QQuickItem *parent)
    : QQuickItem(parent)
{
}

FPSText::FPSText(QQuickItem *parent)
    : QQuickItem(parent)
{
}
