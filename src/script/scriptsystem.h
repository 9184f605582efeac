#pragma once

#include "extensionthread.h"
#include "scriptextention.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace silk {

// What the script system needs of the QML engine, which lives above it; the
// application manager fills it. Either member may be empty.
struct ScriptQmlHost
{
    // Makes an extension's "qmls" directory importable.
    std::function<void(const QString &dir)> addImportPath;
    // Drops cached components, so that a reload reads extension QML anew.
    std::function<void()> clearComponentCache;
};

// The process's host of Lua extensions. It finds extension directories
// ("extensions/<name>/" holding "package.lua" and "src/extension.lua") below
// its base directories, runs them on the thread "ExtensionThread" (one run of
// it at a time, see extensionthread.h), broadcasts script events to them and
// reloads them on request. Made by the application manager and kept for the
// life of the process. Main (UI) thread only, except where a method says
// otherwise.
//
// Bases: the program's directory, the installed data directory and the
// per-user data directory; never the working directory or paths built from
// it, so the directory the program is started from supplies no code.
class ScriptSystem : public QObject
{
    Q_OBJECT
public:
    static constexpr std::size_t kDefaultMemoryLimit = std::size_t(256) << 20;

    // States: 0 running (or starting), 1 stop requested, 2 stopped.
    enum State { Running = 0, StopRequested = 1, Stopped = 2 };

    explicit ScriptSystem(QObject *parent = nullptr);
    // Shuts the thread down (see shutdown) and unhooks the broadcasts.
    ~ScriptSystem() override;

    // Configuration, read when a run starts (by init and by each reload).
    void setQmlHost(ScriptQmlHost host);
    void setBases(const QStringList &bases);
    QStringList bases() const { return bases_; }
    static QStringList DefaultBases();
    // Opened after the built-in libraries (scriptlibraries.h), in order.
    void addLibrary(ScriptLibrary library);
    void setMemoryLimit(std::size_t bytes);

    // Hooks the system into the core's event road (SetScriptEventHook), makes
    // the queue, finds and queues the extensions, and starts the thread. Call
    // it before the main QML file loads, so the screens' first events find
    // the extensions. Later calls do nothing.
    Q_INVOKABLE void init();
    bool isInitialized() const { return initialized_; }
    // Kept for scripts and screens that call them; they do nothing.
    Q_INVOKABLE void disable() {}
    Q_INVOKABLE void enable() {}
    // Enters the extension in the table of the current run, under its path;
    // the run owns it from then on.
    Q_INVOKABLE void addExtension(silk::ScriptExtention *ext);

    // Stops the thread once it has run what is queued, then deletes every
    // extension and starts again: extensions are read from disk anew and get
    // new ids. Returns at once; the restart follows on the event loop. A call
    // while one is pending does nothing. An extension that does not let the
    // thread stop is interrupted, and a thread stuck in a C call is left
    // behind, so the restart always comes.
    void reload();
    // Stops the thread for good and waits for it, about 2 s at most: first it
    // may finish what is queued, then running Lua code is interrupted. A
    // thread still stuck in a C call after that is left running detached with
    // everything it uses; it can do no harm before the process ends (see
    // ExtensionThread::Abandon). Later broadcasts go nowhere.
    void shutdown();
    State state() const { return static_cast<State>(state_.load(std::memory_order_acquire)); }

    // Broadcasts: each extension in the table gets the event queued; nothing
    // waits for Lua and nothing is reported. A text is delivered as a list of
    // one string; "lua.log" lines are dropped when the thread is far behind.
    void dispatchEvent(QString name, QString text);
    void dispatchEventStrings(QString name, QStringList values);
    void dispatchEventNumbers(QString name, std::vector<qint64> values);

    // Queues `task` to run on the extension thread with the extension
    // `extensionId`. It is dropped when that extension is gone by then (a
    // reload came between), so a result that arrives late never reaches a
    // new state. False when it could not be queued at all.
    bool postTask(qint64 extensionId, std::function<void(ScriptExtention *)> task);

    // The extensions of the current run, and one of them by id (null when it
    // is not loaded).
    QList<ScriptExtention *> extensions() const;
    ScriptExtention *findExtension(qint64 id) const;
    // Every extension QML directory made importable so far; the application
    // manager adds them again to a new engine.
    QStringList qmlImportPaths() const { return import_paths_; }

    // For ScriptExtention.
    ExtensionThread *currentRun() const { return run_.get(); }
    void addQmlImportPath(const QString &dir);

private:
    void startRun();
    void discover();
    void examineCandidate(const QString &dir);
    bool hasExtensionNamed(const QString &name) const;
    void broadcast(const std::shared_ptr<const ScriptEvent> &event, bool isLogLine);
    void checkReload();
    void restart();
    void abandonRun();

    // Configuration.
    ScriptQmlHost host_;
    QStringList bases_;
    std::vector<ScriptLibrary> libraries_;
    std::size_t memory_limit_ = kDefaultMemoryLimit;

    QStringList import_paths_;
    std::unique_ptr<ExtensionThread> run_;
    std::atomic<int> state_ { Running };
    int reload_checks_ = 0;
    bool initialized_ = false;
};

} // namespace silk
