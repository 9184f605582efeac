#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QString>
#include <QUrl>

#include "qmlwindowservices.h"

// QML context object "window_manager": creates, shows, hides and destroys
// QML windows by a type number or from a local QML file (the extensions'
// windows), and remembers what it created. Records are QPointers: a window
// destroyed by other means is no longer returned, shown or destroyed.
// Made by the application manager with the current engine (again after a
// logout). Main thread only.
class WindowManager : public QObject
{
    Q_OBJECT
public:
    // Type 1: the main window, "qrc:/qml/app/MainWindow.qml", found by the
    // object name "main_window". Other numbers have no window.
    static constexpr int kMainWindow = 1;

    WindowManager(QQmlApplicationEngine *engine, QObject *parent = nullptr,
        QmlWindowServices services = {});

    // The engine it was made with; null once that engine is gone.
    QQmlApplicationEngine *engine() const { return engine_; }

    Q_INVOKABLE void show(int type);
    Q_INVOKABLE void hide(int type);
    // The recorded window of the type; for type 1 with none, makes the main
    // window (through the services) and records what "main_window" finds.
    // Null for other types.
    Q_INVOKABLE QObject *create(int type);
    // A window from a local QML file, parented to the engine's first root
    // object; an earlier window of the same path is deleted first. Null when
    // the path is not a local file, there is no root object, or the file does
    // not load.
    Q_INVOKABLE QObject *create(const QString &path);
    Q_INVOKABLE QObject *get(int type) const;
    // Hides the recorded window, schedules its deletion and forgets it.
    Q_INVOKABLE void destroy(int type);
    // Hides every window recorded by type or file.
    Q_INVOKABLE void hideAll();

private:
    void setVisible(int type, bool visible);

    QPointer<QQmlApplicationEngine> engine_;
    QmlWindowServices services_;
    QHash<int, QPointer<QObject>> windowsByType_;
    QHash<QString, QPointer<QObject>> windowsByFile_;
};
