#include "windowmanager.h"

#include <QQmlApplicationEngine>

WindowManager::WindowManager(QQmlApplicationEngine *engine, QObject *parent)
    : QObject(parent)
    , engine_(engine)
{
}
