#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <lua.hpp>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace async {
class ThreadAsyncKFifo;
}

namespace silk {

class ScriptExtention;
struct ScriptEvent;

// A Lua library opened in every extension's state, after the standard
// libraries and the function reference table, in the order the libraries
// were added: `open` is called as by luaL_requiref, and its result becomes
// both package.loaded[name] and the global `name`. Without a name, `open`
// is called as a plain Lua function and does its own registration.
struct ScriptLibrary
{
    QByteArray name;
    lua_CFunction open = nullptr;
};

// What every extension of one run of the thread is given.
struct ExtensionThreadConfig
{
    std::vector<ScriptLibrary> libraries;
    // The most memory one extension's Lua state may hold, in bytes.
    std::size_t memoryLimit = 0;
};

// One run of the thread "ExtensionThread": its task queue "script" (a ring
// with one producer, the UI thread), the extensions loaded in it, and the
// thread that runs all their Lua code and their event loops. A reload ends
// the run and starts another; extensions and queued tasks never cross from
// one run to the next.
//
// Each pass of the thread runs the tasks waiting in the queue, then every
// extension's loop once without waiting; after more than 100 passes without
// a task it sleeps 1 ms, or ends when a stop was requested. Ending, it closes
// every extension's state and loop on the thread itself, so no Lua code
// (not even a collector) runs elsewhere.
//
// Stopping has three steps, each for a thread that did not answer the one
// before: RequestStop (the thread ends once idle, so tasks already queued
// still run), Interrupt (every Lua call raises at its next instruction, so
// endless loops, also under pcall, end), Abandon (for a thread stuck inside
// a C call: it is detached and parks for good the next time it reaches our
// code, and this object, its extensions and its queue are left to it).
class ExtensionThread
{
public:
    enum class TaskKind { Load, Event, LogLine, Completion };

    // A task waits in the queue "undelivered" from Post until it has run.
    // "lua.log" lines are dropped once more than 60 % of the ring's 1,024
    // slots are waiting, other events past a hard cap; loads and completions
    // never. Each run of drops is counted in one line of the log file.
    static constexpr long kLogLineBacklog = 614;
    static constexpr long kEventBacklog = 64 * 1024;

    // UI thread: creates the queue and registers it as "script".
    explicit ExtensionThread(ExtensionThreadConfig config);
    // UI thread; REQUIRES: the thread was never started, or has been joined.
    // Deletes the extensions and the queue.
    ~ExtensionThread();
    ExtensionThread(const ExtensionThread &) = delete;
    ExtensionThread &operator=(const ExtensionThread &) = delete;

    const ExtensionThreadConfig &config() const { return config_; }

    // UI thread. The extension table, by cleaned directory path; events go
    // to the extensions in the order of their paths. Adding a
    // path that is there replaces its extension in the table; the replaced one
    // gets no more events or tasks and is deleted with the run.
    void Add(ScriptExtention *extension);
    const QMap<QString, ScriptExtention *> &Table() const { return table_; }
    // The extension of that id in the table; null when there is none.
    ScriptExtention *Find(qint64 id) const;

    // UI thread. Queues `task` for the extension `id`; on the thread it runs
    // only if that extension is still in the table. False when the task was
    // dropped (see the backlog limits, and a run that has stopped).
    bool Post(qint64 id, TaskKind kind, std::function<void(ScriptExtention *)> task);
    // The same for an event, which every extension shares.
    bool PostEvent(qint64 id, std::shared_ptr<const ScriptEvent> event, bool isLogLine);

    // UI thread.
    void Start();
    void RequestStop();
    void Interrupt();
    // True once the thread has ended; waits at most `timeout` for it.
    bool WaitStopped(std::chrono::milliseconds timeout);
    bool HasStopped() const { return stopped_.load(std::memory_order_acquire); }
    // REQUIRES: HasStopped().
    void Join();
    // Detaches a thread that did not stop. The caller must then leak this
    // object: the thread may still read it until it parks.
    void Abandon();

    // Any thread.
    bool IsStopRequested() const { return stop_requested_.load(std::memory_order_acquire); }
    bool IsInterrupted() const { return interrupted_.load(std::memory_order_acquire); }
    bool IsAbandoned() const { return abandoned_.load(std::memory_order_acquire); }
    // Extension thread: sleeps until the process ends. Called where an
    // abandoned thread comes back to our code.
    [[noreturn]] static void Park();

private:
    template <typename Task>
    bool Enqueue(qint64 id, TaskKind kind, Task task);
    void Run();
    void RefreshSnapshot();
    // Milliseconds until the first extension timer is due, -1 when none is armed.
    int NextTimerDue() const;
    ScriptExtention *FindOnThread(qint64 id);
    bool Admit(TaskKind kind);
    void ReportDropped();

    // Constant after construction.
    const ExtensionThreadConfig config_;
    const std::unique_ptr<async::ThreadAsyncKFifo> queue_;

    // Written on the UI thread under table_mutex_; the UI thread reads them
    // without it. `owned_` also holds extensions replaced in the table.
    mutable std::mutex table_mutex_;
    QMap<QString, ScriptExtention *> table_;
    std::vector<ScriptExtention *> owned_;
    std::atomic<unsigned> table_version_ { 0 };

    // Owned by the extension thread: the table as of the last change it saw.
    std::vector<ScriptExtention *> snapshot_;
    unsigned snapshot_version_ = 0;

    // The backlog: `posted_` is written by the UI thread, `delivered_` by the
    // extension thread. `dropped_` belongs to the UI thread.
    std::atomic<long> posted_ { 0 };
    std::atomic<long> delivered_ { 0 };
    long dropped_ = 0;

    std::atomic<bool> stop_requested_ { false };
    std::atomic<bool> interrupted_ { false };
    std::atomic<bool> abandoned_ { false };
    std::atomic<bool> stopped_ { false };
    std::mutex stopped_mutex_;
    std::condition_variable stopped_changed_;

    // UI thread.
    std::thread thread_;
};

} // namespace silk
