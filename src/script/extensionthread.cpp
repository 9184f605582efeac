/*
 * Runs every extension's Lua code on one dedicated thread that the UI thread feeds. The UI thread
 * adds extensions to a path-keyed table, bumping a version counter, and posts tasks into the
 * single-producer queue; `posted_` and `delivered_` give the backlog that decides which events are
 * refused. Each pass of `Run` drains the queue, re-copies the table when its version changed, and
 * runs each extension's loop. When idle it waits for work or the next timer, or ends if a stop was
 * requested, closing every owned extension and waking `WaitStopped`. The expected order is
 * construct, Add, Start, Post, RequestStop, WaitStopped, then Join and destruction; Abandon is the
 * alternative to Join.
 */
#include "extensionthread.h"

#include "crashhandler.h"
#include "logging.h"
#include "scriptextention.h"
#include "threadasync.h"
#include "threadname.h"

#include <QCoreApplication>
#include <QDebug>
#include <QThread>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace silk {

namespace {

// Registration and both unregistrations look the queue up by this name, so they must use the same
// one.
constexpr const char *kQueueName = "script";
// Empty passes tolerated before waiting; a burst of tasks spread over a few passes then pays no
// wake-up.
constexpr int kIdlePasses = 100;
// Linux threads have no priority of their own under the normal scheduler,
// only a nice value; this one keeps extensions behind the UI and the
// workers without starving them when the machine is busy.
constexpr int kNiceValue = 10;

bool IsUiThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    // With no application object, every caller counts as the UI thread, so the asserts hold in
    // code that runs without one.
    return !app || QThread::currentThread() == app->thread();
}

void LowerPriority()
{
    // With PRIO_PROCESS and a thread id from gettid, Linux renices this thread alone. A failure is
    // only logged and the thread keeps its normal priority.
    const auto tid = static_cast<id_t>(syscall(SYS_gettid));
    if (setpriority(PRIO_PROCESS, tid, kNiceValue) != 0)
        qDebug("[ScriptSystem] could not lower the extension thread's priority");
}

} // namespace

ExtensionThread::ExtensionThread(ExtensionThreadConfig config)
    : config_(std::move(config))
    , queue_(std::make_unique<async::ThreadAsyncKFifo>(kQueueName))
{
    async::RegisterThreadAsync(queue_.get());
}

ExtensionThread::~ExtensionThread()
{
    Q_ASSERT(!thread_.joinable());
    // Drops counted since the last admitted task still reach the log before the object goes.
    ReportDropped();
    // Also covers a run that was never started, whose `Run` never unregistered the queue.
    async::UnregisterThreadAsync(kQueueName, queue_.get());
    for (ScriptExtention *extension : owned_)
        delete extension;
}

void ExtensionThread::Add(ScriptExtention *extension)
{
    Q_ASSERT(IsUiThread());
    std::lock_guard<std::mutex> lock(table_mutex_);
    // QMap::insert overwrites an existing path, so the replaced pointer survives only in `owned_`.
    table_.insert(extension->getPath(), extension);
    owned_.push_back(extension);
    // Bumped after both containers changed; the release pairs with `RefreshSnapshot`'s acquire.
    // `Wake` lets a waiting thread pick up the new extension.
    table_version_.fetch_add(1, std::memory_order_release);
    queue_->Wake();
}

ScriptExtention *ExtensionThread::Find(qint64 id) const
{
    for (ScriptExtention *extension : table_) {
        if (extension->id() == id)
            return extension;
    }
    return nullptr;
}

template <typename Task>
bool ExtensionThread::Enqueue(qint64 id, TaskKind kind, Task task)
{
    Q_ASSERT_X(IsUiThread(), "ExtensionThread::Post", "the queue has one producer, the UI thread");
    // A stopped run refuses everything; `Admit` refuses only by backlog and kind.
    if (HasStopped() || !Admit(kind))
        return false;
    posted_.fetch_add(1, std::memory_order_relaxed);
    queue_->Dispatch([this, id, kind, task = std::move(task)] {
        // The id is resolved when the task runs, not when it is posted, so a task for a replaced
        // extension finds nothing.
        if (ScriptExtention *extension = FindOnThread(id))
            task(extension);
        else if (kind == TaskKind::Completion)
            qDebug() << "[ScriptSystem] completion dropped: extension" << id << "is gone";
        // Counted whether or not the task ran, so the backlog returns to zero.
        delivered_.fetch_add(1, std::memory_order_release);
    });
    return true;
}

bool ExtensionThread::Post(qint64 id, TaskKind kind, std::function<void(ScriptExtention *)> task)
{
    return Enqueue(id, kind, std::move(task));
}

bool ExtensionThread::PostEvent(qint64 id, std::shared_ptr<const ScriptEvent> event, bool isLogLine)
{
    // One closure, no copy of the payload: a key press costs each extension
    // a reference count and one allocation.
    return Enqueue(id, isLogLine ? TaskKind::LogLine : TaskKind::Event,
        [event = std::move(event)](ScriptExtention *extension) {
            extension->dispatchEventInLua(*event);
        });
}

bool ExtensionThread::Admit(TaskKind kind)
{
    // Example: 700 posted and 90 delivered gives 610, so a log line is admitted; at 614 log lines
    // are refused while events still pass until 65,536. Loads and completions are never refused.
    const long backlog = posted_.load(std::memory_order_relaxed)
        - delivered_.load(std::memory_order_acquire);
    const bool full = (kind == TaskKind::LogLine && backlog >= kLogLineBacklog)
        || (kind == TaskKind::Event && backlog >= kEventBacklog);
    if (full) {
        ++dropped_;
        return false;
    }
    // Reporting on the first admitted task after drops gives one log line per run of drops.
    ReportDropped();
    return true;
}

void ExtensionThread::ReportDropped()
{
    if (dropped_ == 0)
        return;
    // Straight to the file: through the Qt log it would come back to the
    // extensions as one more "lua.log" event.
    GetLogger()->warn(
        "[ScriptSystem] dropped {} script events while the extensions were behind", dropped_);
    GetLogger()->flush();
    dropped_ = 0;
}

void ExtensionThread::Start()
{
    Q_ASSERT(IsUiThread() && !thread_.joinable());
    // The thread captures `this`: the object must outlive it, or be leaked after `Abandon`.
    thread_ = std::thread([this] { Run(); });
}

void ExtensionThread::RequestStop()
{
    ReportDropped();
    stop_requested_.store(true, std::memory_order_release);
    queue_->Wake();
}

void ExtensionThread::Interrupt()
{
    interrupted_.store(true, std::memory_order_release);
}

bool ExtensionThread::WaitStopped(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(stopped_mutex_);
    // The predicate covers a stop that happened before the wait; `Run` stores `stopped_` under
    // this mutex, so its notify cannot be lost.
    return stopped_changed_.wait_for(lock, timeout, [this] { return HasStopped(); });
}

void ExtensionThread::Join()
{
    Q_ASSERT(HasStopped());
    if (thread_.joinable())
        thread_.join();
}

void ExtensionThread::Abandon()
{
    // The flag is set before the detach; the thread checks it after each pass and parks.
    abandoned_.store(true, std::memory_order_release);
    interrupted_.store(true, std::memory_order_release);
    if (thread_.joinable())
        thread_.detach();
    async::UnregisterThreadAsync(kQueueName, queue_.get());
}

void ExtensionThread::Park()
{
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

// ---------------------------------------------------------------------------
// The extension thread

void ExtensionThread::Run()
{
    // Stays installed for the whole of `Run`.
    const Core::AlternateSignalStack signal_stack;
    SetCurrentThreadName(QStringLiteral("ExtensionThread"));
    LowerPriority();
    int idle = 0;
    for (;;) {
        const int ran = queue_->Process();
        // Refreshed after the tasks, so an extension added meanwhile runs its loop in this same
        // pass.
        RefreshSnapshot();
        for (ScriptExtention *extension : snapshot_)
            extension->runLoop();
        // Checked when Lua code has returned, the first point where an abandoned thread is back in
        // this code.
        if (IsAbandoned())
            Park();
        if (ran > 0) {
            idle = 0;
            continue;
        }
        // The stop flag is read only after more than 100 empty passes, so every task queued before
        // RequestStop still runs.
        if (++idle <= kIdlePasses)
            continue;
        idle = 0;
        if (IsStopRequested())
            break;
        queue_->WaitForWork(std::chrono::milliseconds(NextTimerDue()));
    }
    {
        // Replaced extensions too: every state of this run is closed here.
        std::lock_guard<std::mutex> lock(table_mutex_);
        // `owned_`, not `table_`: replaced extensions are closed as well.
        snapshot_ = owned_;
    }
    for (ScriptExtention *extension : snapshot_)
        extension->close();
    async::UnregisterThreadAsync(kQueueName, queue_.get());
    qDebug("[ScriptSystem]script thread exit normal");
    ForgetCurrentThreadName();
    {
        std::lock_guard<std::mutex> lock(stopped_mutex_);
        stopped_.store(true, std::memory_order_release);
    }
    // Outside the lock, after `stopped_` is already visible to the predicate.
    stopped_changed_.notify_all();
}

int ExtensionThread::NextTimerDue() const
{
    int due = -1;
    for (const ScriptExtention *extension : snapshot_) {
        // Negative means no timer. Example: answers 30, -1 and 12 give 12.
        const int in = extension->msUntilNextTimer();
        if (in >= 0 && (due < 0 || in < due))
            due = in;
    }
    return due;
}

void ExtensionThread::RefreshSnapshot()
{
    const unsigned version = table_version_.load(std::memory_order_acquire);
    // A lock-free check on each pass; the lock is taken only after a change.
    if (version == snapshot_version_)
        return;
    // Copied under the lock, used without it: Lua never runs while the UI
    // thread may be waiting to change the table.
    std::lock_guard<std::mutex> lock(table_mutex_);
    snapshot_.assign(table_.cbegin(), table_.cend());
    // Read under the lock, so the version matches the table just copied.
    snapshot_version_ = table_version_.load(std::memory_order_relaxed);
}

ScriptExtention *ExtensionThread::FindOnThread(qint64 id)
{
    RefreshSnapshot();
    for (ScriptExtention *extension : snapshot_) {
        if (extension->id() == id)
            return extension;
    }
    return nullptr;
}

} // namespace silk
