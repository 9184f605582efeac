#include "netwatcher.h"

NetWatcher::NetWatcher(QObject *parent)
    : QObject(parent)
{
}
