#include "launcher.h"

#include "appmanager.h"
#include "browsermainloop.h"
#include "logging.h"
#include "messagereceiver.h"
#include "sandbox.h"
#include "scriptsystem.h"
#include "threadname.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QGuiApplication>

#include <algorithm>

// tcmalloc's version, when the program runs on it.
extern "C" const char *tc_version(int *major, int *minor, const char **patch) __attribute__((weak));

namespace Core {

namespace {

// How long a second start waits for the first to take its message.
constexpr int kHandOverMs = 10000;

QString AllocatorVersion()
{
    if (!tc_version)
        return QStringLiteral("none");
    int major = 0;
    int minor = 0;
    const char *patch = nullptr;
    return QString::fromLatin1(tc_version(&major, &minor, &patch));
}

} // namespace

Launcher::Launcher(int argc, char **argv)
    : argc_(argc)
    , argv_(argv)
{
}

Launcher::~Launcher() = default;

int Launcher::Run()
{
    QCoreApplication::setAttribute(Qt::AA_NativeWindows, true);
    // No OpenGL ES request: on Linux it makes Qt Quick ask for a GLES context
    // that desktop and software OpenGL drivers cannot give, which is fatal.
    SetCurrentThreadName(QStringLiteral("MainThread"));
    InstallLogMessageHandler();
    QCoreApplication::setAttribute(Qt::AA_DisableWindowContextHelpButton, true);
    return Main();
}

int Launcher::Main()
{
    app_argc_ = std::clamp(argc_, 0, 1);
    for (int i = 0; i < app_argc_; ++i)
        app_argv_[i] = argv_[i];
    app_argv_[app_argc_] = nullptr;

    Sandbox sandbox(app_argc_, app_argv_);
    if (sandbox.isSecondary()) {
        // The primary may be starting up still, on a busy machine.
        if (!sandbox.sendMessage(sandbox.primaryUser().toUtf8(), kHandOverMs))
            qWarning() << "[Launcher] the running instance did not take the message in time";
        return 0;
    }
    // Kept for the life of the process.
    auto *receiver = new MessageReceiver([](const QString &name) {
        return pennaro::AppManager::GetInstance()->FindQmlObject(name);
    });
    QObject::connect(
        &sandbox, &SingleApplication::receivedMessage, receiver, &MessageReceiver::receivedMessage);
    qInfo().noquote() << "[Launcher] Pennaro main begin. tc_version:" + AllocatorVersion();
    qInfo() << "Current path:" << QDir::currentPath();
    AddPluginPath();
    const int code = sandbox.start();
    if (silk::ScriptSystem *scripts = pennaro::AppManager::GetInstance()->GetScriptSystem())
        scripts->shutdown();
    BrowserMainLoop::GetInstance()->ShutdownThreads();
    return code;
}

void Launcher::AddPluginPath()
{
    // Only a plug-in directory shipped with the program: the directory above
    // the program may hold anything.
    const QDir plugins(QCoreApplication::applicationDirPath() + "/../PlugIns");
    if (!plugins.exists())
        return;
    qInfo() << "[Launcher] add library path:" << plugins.absolutePath();
    QCoreApplication::addLibraryPath(plugins.absolutePath());
}

} // namespace Core
