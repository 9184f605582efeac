#pragma once

#include "singleapplication.h"

#include <QObject>
#include <QUrl>

#include <memory>

class QQmlApplicationEngine;

namespace Core {

class QuitSignals;

// An empty object that lives from the end of start-up until the application
// object goes; owned by the sandbox.
class Application : public QObject
{
    Q_OBJECT
public:
    Application();
};

// The program's application object. The primary instance brings up every
// subsystem in a fixed order in start() and runs the event loop there.
// Main thread only.
class Sandbox : public SingleApplication
{
    Q_OBJECT
public:
    // `argc` must outlive the object.
    Sandbox(int &argc, char **argv);
    // Destroys the Application object before the application base.
    ~Sandbox() override;

    // Installs the crash and abort handlers, builds the QML context around a
    // new engine (settings store and text table in between), loads the main
    // screen, starts the worker threads and runs the event loop. Returns the
    // loop's code: 0 after an exit requested at any time (also during these
    // steps, and by SIGTERM or SIGHUP, which quit as the program's own quit
    // does), -1 when the main screen yields no root object.
    int start();

    // The main screen; "qrc:/qml/main.qml" unless a test points elsewhere.
    void SetMainUrlForTesting(const QUrl &url) { main_url_ = url; }

private:
    void WatchQuitSignals();
    void LoadMainScreen(QQmlApplicationEngine *engine);

    std::unique_ptr<Application> application_;
    std::unique_ptr<QuitSignals> quit_signals_;
    QUrl main_url_;
};

} // namespace Core
