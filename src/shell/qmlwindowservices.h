#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

// What the shell's window makers need of the application manager, filled at
// start-up: opening a top-level QML window and finding a QML object of the
// current engine by object name. Either may be empty; the user then does
// without.
struct QmlWindowServices
{
    std::function<void(const QUrl &url)> createStandaloneWindow;
    std::function<QObject *(const QString &name)> findQmlObject;
};
