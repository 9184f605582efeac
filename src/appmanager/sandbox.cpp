/*
 * Runs the primary instance. The constructor restricts the permissions of new files. start() then
 * installs crash, abort and quit-signal handling, builds the QML context through the application
 * manager, loads the main screen and enters the event loop. start() keeps a fixed order: the
 * settings store opens and the language table loads between OnAppPreInit and OnAppInit. The empty
 * Application object and the worker threads come only after the main screen is loaded.
 */
#include "sandbox.h"

#include "appmanager.h"
#include "browsermainloop.h"
#include "crashhandler.h"
#include "languagetable.h"
#include "mticker.h"
#include "note/notetcpthread.h"
#include "pathhelper.h"
#include "privatefiles.h"
#include "quitsignals.h"
#include "settingstore.h"

#include <QDateTime>
#include <QDebug>
#include <QQmlApplicationEngine>

namespace Core {

Application::Application() = default;

Sandbox::Sandbox(int &argc, char **argv)
    : SingleApplication(argc, argv)
    , main_url_(QStringLiteral("qrc:/qml/main.qml"))
{
    // Before anything of the program's is written (the first log line is).
    PrivateFiles::RestrictNewFiles();
}

Sandbox::~Sandbox()
{
    application_.reset();
}

int Sandbox::start()
{
    PrivateFiles::ProtectDirectories();
    // The working directory is often not ours to write; dumps go with the
    // program's other files.
    CrashHandler::Install(PathHelper::GetWritePath(QStringLiteral("crashes")),
        PathHelper::GetWritePath("pennaro.log"));
    // With this off, closing every window leaves the event loop running; it ends only on an
    // explicit exit.
    setQuitOnLastWindowClosed(false);
    CrashHandler::InstallAbortHandler();
    WatchQuitSignals();
    const qint64 started_ms = QDateTime::currentMSecsSinceEpoch();

    auto *engine = new QQmlApplicationEngine;
    pennaro::AppManager *manager = pennaro::AppManager::GetInstance();
    manager->OnAppPreInit(this, engine);
    manager->GetSettingStore()->open();
    silk::LanguageInit(QStringLiteral(":/assets/language.txt"));
    const QUrl url = main_url_;
    // The connection is queued, so the check runs once exec() is running. A load that yields no
    // root object for the main URL then makes exec() return -1. Objects created for other URLs are
    // ignored.
    connect(
        engine, &QQmlApplicationEngine::objectCreated, this,
        [url](QObject *object, const QUrl &created) {
            if (!object && created == url)
                QCoreApplication::exit(-1);
        },
        Qt::QueuedConnection);
    manager->OnAppInit(this, engine);
    LoadMainScreen(engine);

    application_ = std::make_unique<Application>();
    qInfo().noquote() << "[Sandbox]app started within "
            + QString::number(QDateTime::currentMSecsSinceEpoch() - started_ms) + "ms";
    BrowserMainLoop::GetInstance()->CreateThreads();
    silk::NoteTcpThread::Create();
    return exec();
}

void Sandbox::WatchQuitSignals()
{
    // Guards against creating a second quit-signal watcher and a duplicate connection if start()
    // runs again.
    if (quit_signals_)
        return;
    quit_signals_ = std::make_unique<QuitSignals>();
    connect(quit_signals_.get(), &QuitSignals::quitRequested, this, [](int signal_number) {
        qInfo() << "[Sandbox] quit by signal" << signal_number;
        // A signal ends the program through the same Exit path as the program's own quit.
        pennaro::AppManager::GetInstance()->Exit();
    });
}

void Sandbox::LoadMainScreen(QQmlApplicationEngine *engine)
{
    const QString ticker = QStringLiteral("Core::Sandbox::start");
    MTicker::start(ticker);
    qDebug() << "begin load:" << main_url_;
    engine->load(main_url_);
    qDebug() << "end load:" << main_url_ << " time:" << qint64(MTicker::elapsedMs(ticker));
}

} // namespace Core
