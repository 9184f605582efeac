/*
 * Runs the process's extensions through one ExtensionThread run at a time. startRun builds the run
 * from the configured libraries and memory cap. discover then enters each valid new candidate in
 * the run's table and queues its load, and only after that does the thread start. Broadcasts turn
 * Qt strings into one shared UTF-8 ScriptEvent that is posted to every table entry. Reload and
 * shutdown move state_ from Running through StopRequested to Stopped: reload polls on the event
 * loop and escalates to an interrupt and then to abandoning the thread, while shutdown waits
 * synchronously within fixed bounds.
 */
#include "scriptsystem.h"

#include "pathhelper.h"
#include "scriptlibraries.h"
#include "scripteventhook.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

namespace silk {

namespace {

// The thread may first finish what is queued; then Lua is interrupted; a
// thread that is still busy after that is stuck in a C call.
constexpr auto kShutdownGrace = std::chrono::milliseconds(300);
constexpr auto kShutdownBound = std::chrono::milliseconds(2000);
constexpr int kReloadCheckMs = 100;
// The first check runs at once and later ones every 100 ms, so the interrupt comes at check 5
// (about 0.4 s) and abandonment at check 25 (about 2.4 s).
constexpr int kReloadInterruptChecks = 5;
constexpr int kReloadAbandonChecks = 25;

// Empty entries are dropped; the others are made absolute and cleaned before comparing, so two
// spellings of one directory count once, keeping the first one's place.
QStringList DistinctCleanPaths(const QStringList &paths)
{
    QStringList distinct;
    for (const QString &path : paths) {
        if (path.isEmpty())
            continue;
        const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
        if (!distinct.contains(clean))
            distinct << clean;
    }
    return distinct;
}

} // namespace

ScriptSystem::ScriptSystem(QObject *parent)
    : QObject(parent)
    , bases_(DefaultBases())
    , libraries_(BuiltinScriptLibraries())
{
}

ScriptSystem::~ScriptSystem()
{
    shutdown();
    // The hook is cleared only when init installed it, because its closures capture this object.
    if (initialized_)
        pennaro::SetScriptEventHook({});
}

void ScriptSystem::setQmlHost(ScriptQmlHost host)
{
    host_ = std::move(host);
}

void ScriptSystem::setBases(const QStringList &bases)
{
    bases_ = DistinctCleanPaths(bases);
}

QStringList ScriptSystem::DefaultBases()
{
    // Without an application object there is no program directory, and the resulting empty string
    // is dropped by DistinctCleanPaths.
    const QString program
        = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    return DistinctCleanPaths(
        { program, PathHelper::GetInstalledDataLocation(), PathHelper::GetAppDataLocation() });
}

void ScriptSystem::addLibrary(ScriptLibrary library)
{
    libraries_.push_back(std::move(library));
}

void ScriptSystem::setMemoryLimit(std::size_t bytes)
{
    memory_limit_ = bytes;
}

void ScriptSystem::init()
{
    if (initialized_)
        return;
    // The flag is set before the hook and the run are made, so any later call returns at once.
    initialized_ = true;
    pennaro::ScriptEventHook hook;
    hook.dispatchEvent = [this](const QString &name, const QString &text) {
        dispatchEvent(name, text);
    };
    hook.dispatchEventStrings = [this](const QString &name, const QStringList &strings) {
        dispatchEventStrings(name, strings);
    };
    hook.dispatchEventNumbers = [this](const QString &name, const std::vector<qint64> &numbers) {
        dispatchEventNumbers(name, numbers);
    };
    pennaro::SetScriptEventHook(std::move(hook));
    startRun();
}

void ScriptSystem::addExtension(ScriptExtention *ext)
{
    // Nothing is entered without a run, or for a null extension.
    if (run_ && ext)
        run_->Add(ext);
}

QList<ScriptExtention *> ScriptSystem::extensions() const
{
    return run_ ? run_->Table().values() : QList<ScriptExtention *>();
}

ScriptExtention *ScriptSystem::findExtension(qint64 id) const
{
    return run_ ? run_->Find(id) : nullptr;
}

void ScriptSystem::addQmlImportPath(const QString &dir)
{
    if (!import_paths_.contains(dir))
        import_paths_ << dir;
    if (host_.addImportPath)
        host_.addImportPath(dir);
}

// ---------------------------------------------------------------------------
// Discovery

void ScriptSystem::startRun()
{
    // The library list and memory cap are read here, so later addLibrary or setMemoryLimit calls
    // take effect from the next run.
    run_ = std::make_unique<ExtensionThread>(ExtensionThreadConfig { libraries_, memory_limit_ });
    // Discovery queues every load task before Start, so the thread begins with all of them
    // waiting.
    discover();
    run_->Start();
}

void ScriptSystem::discover()
{
    // Sorted, so which of two extensions of one name wins does not depend on
    // the file system.
    const QDir::Filters filter = QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot;
    for (const QString &base : bases_) {
        const QDir extensions(base + QStringLiteral("/extensions"));
        if (!extensions.exists())
            continue;
        // Hidden directories are included as well.
        for (const QFileInfo &entry : extensions.entryInfoList(filter, QDir::Name))
            examineCandidate(entry.filePath());
    }
}

void ScriptSystem::examineCandidate(const QString &dir)
{
    const QDir candidate(dir);
    const QString package = candidate.absoluteFilePath(QStringLiteral("package.lua"));
    // Both files must exist: a directory holding only package.lua is logged and skipped.
    if (!QFileInfo::exists(package))
        return;
    qInfo().noquote() << "[ScriptSystem]package exist:" << package;
    const QString script = candidate.absoluteFilePath(QStringLiteral("src/extension.lua"));
    if (!QFileInfo::exists(script))
        return;
    qInfo().noquote() << "extension.lua exist:" << script;
    const QString path = QDir::cleanPath(dir);
    if (run_->Table().contains(path)) {
        qInfo().noquote() << "[ScriptSystem]extention duplicated path:" << script;
        return;
    }
    // Names must be unique across bases, which are scanned in order, so the first base wins: with
    // the default bases, a "foo" in the program directory hides a per-user "foo".
    if (hasExtensionNamed(QFileInfo(path).fileName())) {
        qInfo().noquote() << "[ScriptSystem]extention duplicated name:" << script;
        return;
    }
    auto *extension = new ScriptExtention(this);
    extension->setPath(path);
    // In the table before its load task is queued, so the task finds it.
    addExtension(extension);
    extension->load(script);
}

bool ScriptSystem::hasExtensionNamed(const QString &name) const
{
    for (const ScriptExtention *extension : run_->Table()) {
        if (extension->name() == name)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Broadcasts

void ScriptSystem::dispatchEvent(QString name, QString text)
{
    dispatchEventStrings(std::move(name), QStringList { std::move(text) });
}

void ScriptSystem::dispatchEventStrings(QString name, QStringList values)
{
    // With no run or an empty table, nothing is converted or allocated.
    if (!run_ || run_->Table().isEmpty())
        return;
    auto event = std::make_shared<ScriptEvent>();
    event->name = name.toUtf8();
    event->strings.reserve(static_cast<std::size_t>(values.size()));
    for (const QString &value : values)
        event->strings.push_back(value.toUtf8());
    // Only events named exactly "lua.log" are passed on as log lines, which postEvent may drop
    // when the thread lags.
    broadcast(event, name == QLatin1String("lua.log"));
}

void ScriptSystem::dispatchEventNumbers(QString name, std::vector<qint64> values)
{
    if (!run_ || run_->Table().isEmpty())
        return;
    // Number events are never treated as log lines.
    broadcast(std::make_shared<ScriptEvent>(ScriptEvent { name.toUtf8(), {}, std::move(values) }),
        false);
}

void ScriptSystem::broadcast(const std::shared_ptr<const ScriptEvent> &event, bool isLogLine)
{
    for (ScriptExtention *extension : run_->Table())
        extension->postEvent(event, isLogLine);
}

bool ScriptSystem::postTask(qint64 extensionId, std::function<void(ScriptExtention *)> task)
{
    return run_
        && run_->Post(extensionId, ExtensionThread::TaskKind::Completion, std::move(task));
}

// ---------------------------------------------------------------------------
// Reload and shutdown

void ScriptSystem::reload()
{
    // Only a Running system reloads, so a second call while one is pending, or any call after
    // shutdown, returns at once.
    if (!run_ || state() != Running)
        return;
    state_.store(StopRequested, std::memory_order_release);
    if (host_.clearComponentCache)
        host_.clearComponentCache();
    run_->RequestStop();
    // The counter starts again for each reload, and the first check happens immediately.
    reload_checks_ = 0;
    checkReload();
}

void ScriptSystem::checkReload()
{
    // A shutdown in between leaves the state Stopped, which ends this polling.
    if (state() != StopRequested || !run_)
        return;
    if (run_->HasStopped()) {
        // Join is called only after HasStopped, so it does not hold up the UI thread.
        run_->Join();
        restart();
        return;
    }
    ++reload_checks_;
    // The interrupt is sent once, on exactly the fifth check; polling continues after it.
    if (reload_checks_ == kReloadInterruptChecks) {
        qWarning() << "[ScriptSystem] an extension keeps the thread busy; interrupting it";
        run_->Interrupt();
    } else if (reload_checks_ >= kReloadAbandonChecks) {
        // After abandonRun, run_ is null, so restart's reset deletes nothing.
        abandonRun();
        restart();
        return;
    }
    QTimer::singleShot(kReloadCheckMs, this, &ScriptSystem::checkReload);
}

void ScriptSystem::restart()
{
    // The state reads Stopped while the old run is destroyed and the new one built; it reads
    // Running again once the new thread has started.
    state_.store(Stopped, std::memory_order_release);
    // Destroying the old run also deletes its extensions, which it owns.
    run_.reset();
    startRun();
    state_.store(Running, std::memory_order_release);
}

void ScriptSystem::shutdown()
{
    if (!run_) {
        state_.store(Stopped, std::memory_order_release);
        return;
    }
    state_.store(StopRequested, std::memory_order_release);
    run_->RequestStop();
    // The thread gets up to 300 ms to finish queued work, then is interrupted and gets up to 1700
    // ms more: about 2 s in all.
    if (!run_->WaitStopped(kShutdownGrace)) {
        run_->Interrupt();
        run_->WaitStopped(kShutdownBound - kShutdownGrace);
    }
    // The state is checked again because the result of the second wait is not kept.
    if (run_->HasStopped()) {
        run_->Join();
        run_.reset();
    } else {
        abandonRun();
    }
    state_.store(Stopped, std::memory_order_release);
}

void ScriptSystem::abandonRun()
{
    qWarning() << "[ScriptSystem] the extension thread is stuck in a call and is left behind";
    run_->Abandon();
    // Deliberately leaked: the detached thread may still read the run, its
    // queue and its extensions until it parks.
    (void)run_.release();
}

} // namespace silk
