#include "shortcutadapter.h"

ShortcutAdapter::ShortcutAdapter(QObject *parent)
    : QObject(parent)
{
    load();
}

bool ShortcutAdapter::matchKeyEvent(QKeyEvent *)
{
    return false;
}

void ShortcutAdapter::load() { }
