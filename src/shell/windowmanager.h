#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlApplicationEngine>

// QML context object "window_manager": creates and tracks QML windows for the
// screens and the extensions. Made by the application manager with the
// current engine (again after a logout). It starts with no windows; creating
// them is the shell's window work. Main thread only.
class WindowManager : public QObject
{
    Q_OBJECT
public:
    WindowManager(QQmlApplicationEngine *engine, QObject *parent = nullptr);

    // The engine it was made with; null once that engine is gone.
    QQmlApplicationEngine *engine() const { return engine_; }

private:
    QPointer<QQmlApplicationEngine> engine_;
};
