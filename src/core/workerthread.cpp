/*
 * Runs one dedicated thread that takes closures from a FIFO deque and a due-time heap, both
 * guarded by mutex_ and signalled through wake_. Posters add to one of them under the lock and
 * then notify. TakeNextTask moves due heap entries onto the deque and hands out its front; when
 * nothing is ready it waits for the next deadline. Start and Stop lock join_mutex_ before mutex_.
 * The loop itself sets the ended state once stopping finds the deque empty, and then drops what is
 * left in the heap.
 */
#include "workerthread.h"

#include "crashhandler.h"
#include "threadname.h"

#include <QDebug>
#include <algorithm>
#include <exception>
#include <system_error>

namespace silk {

namespace {

// Each thread has its own copy. It is set only while ThreadMain runs, so it points at the worker
// whose loop runs on this thread.
thread_local WorkerThread *t_current = nullptr;

QString Where(const Location &from_here)
{
    return QString::fromStdString(from_here.ToString());
}

} // namespace

// A std heap keeps its greatest element at the front, so ranking later as less puts the earliest
// due first. On equal due times the lower sequence wins: sequences 3 and 5 run 3 first.
bool WorkerThread::LaterFirst::operator()(const PendingTask &a, const PendingTask &b) const
{
    if (a.due != b.due)
        return a.due > b.due;
    return a.sequence > b.sequence;
}

WorkerThread::WorkerThread(std::string name)
    : name_(std::move(name))
{
}

WorkerThread::~WorkerThread()
{
    Stop();
}

WorkerThread *WorkerThread::Current()
{
    return t_current;
}

bool WorkerThread::Start()
{
    std::lock_guard<std::mutex> join_lock(join_mutex_);
    // Holding the lock while the thread is made keeps posts out until the
    // outcome is known, so a failed start loses no accepted closure.
    std::lock_guard<std::mutex> lock(mutex_);
    // Only a never-started object can start. A failed thread creation leaves the state at created,
    // so Start may be called again.
    if (state_ != State::kCreated) {
        qWarning() << "[WorkerThread] Start refused:" << QString::fromStdString(name_) << "is"
                   << StateName(state_);
        return false;
    }
    try {
        thread_ = std::thread(&WorkerThread::ThreadMain, this);
    } catch (const std::system_error &e) {
        qWarning() << "[WorkerThread] cannot create thread" << QString::fromStdString(name_) << ":"
                   << e.what();
        return false;
    }
    state_ = State::kRunning;
    return true;
}

void WorkerThread::Stop()
{
    // A thread cannot join itself, so this returns before the state is touched.
    if (RunsTasksOnCurrentThread()) {
        qWarning() << "[WorkerThread] Stop refused: called on" << QString::fromStdString(name_)
                   << "itself";
        return;
    }
    std::lock_guard<std::mutex> join_lock(join_mutex_);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A never-started object goes straight to ended, so later Start calls and posts are
        // refused and there is nothing to join.
        if (state_ == State::kCreated)
            state_ = State::kEnded;
        if (state_ == State::kRunning)
            state_ = State::kStopping;
    }
    wake_.notify_all();
    // Not joinable when the thread never started or an earlier Stop has already joined it.
    if (thread_.joinable())
        thread_.join();
}

bool WorkerThread::PostTask(const Location &from_here, std::function<void()> task)
{
    return Post(from_here, std::move(task), std::chrono::milliseconds(0));
}

bool WorkerThread::PostDelayedTask(
    const Location &from_here, std::function<void()> task, std::chrono::milliseconds delay)
{
    // A negative delay becomes zero and so goes to the immediate queue.
    return Post(from_here, std::move(task), std::max(delay, std::chrono::milliseconds(0)));
}

bool WorkerThread::Post(
    const Location &from_here, std::function<void()> task, std::chrono::milliseconds delay)
{
    State state;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        state = state_;
        if (state == State::kRunning || state == State::kStopping) {
            PendingTask pending { from_here, std::move(task), Clock::now() + delay,
                next_sequence_++ };
            // Zero-delay closures skip the heap and queue in posting order. A delayed closure
            // joins the back of the deque only when the loop next promotes it, behind whatever is
            // queued by then.
            if (delay.count() == 0) {
                queue_.push_back(std::move(pending));
            } else {
                delayed_.push_back(std::move(pending));
                std::push_heap(delayed_.begin(), delayed_.end(), LaterFirst());
            }
        }
    }
    if (state != State::kRunning && state != State::kStopping) {
        qWarning() << "[WorkerThread] task from" << Where(from_here)
                   << "dropped:" << QString::fromStdString(name_) << "is" << StateName(state);
        return false;
    }
    // Only the worker thread waits on wake_, so one notification is enough; it is sent after the
    // lock is released.
    wake_.notify_one();
    return true;
}

bool WorkerThread::IsRunning() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return state_ == State::kRunning || state_ == State::kStopping;
}

bool WorkerThread::RunsTasksOnCurrentThread() const
{
    return t_current == this;
}

void WorkerThread::ThreadMain()
{
    const Core::AlternateSignalStack signal_stack;
    // Set before Init, so Init, the closures and CleanUp all see RunsTasksOnCurrentThread() as
    // true.
    t_current = this;
    SetCurrentThreadName(QString::fromStdString(name_));
    Init();
    PendingTask pending;
    while (TakeNextTask(&pending)) {
        RunPostedTask(pending.from_here, pending.task);
        // The closure and what it captured die here, on this thread.
        pending = PendingTask();
    }
    CleanUp();
    ForgetCurrentThreadName();
    t_current = nullptr;
}

bool WorkerThread::TakeNextTask(PendingTask *out)
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        PromoteDueTasks(Clock::now());
        if (!queue_.empty()) {
            *out = std::move(queue_.front());
            queue_.pop_front();
            return true;
        }
        // Reached only with the deque empty, so during Stop every queued closure has run first,
        // including any closures they posted.
        if (state_ == State::kStopping) {
            state_ = State::kEnded;
            break;
        }
        if (delayed_.empty()) {
            wake_.wait(lock);
        } else {
            // A copy: wait_until reads its deadline again after waking, and a
            // post meanwhile may have moved the heap's storage.
            const Clock::time_point due = delayed_.front().due;
            wake_.wait_until(lock, due);
        }
    }
    lock.unlock();
    DropDelayedTasks();
    return false;
}

void WorkerThread::PromoteDueTasks(Clock::time_point now)
{
    // Each pop_heap moves the earliest due entry to the back of the vector, from where it is
    // appended to the deque. Due closures therefore enter in due-time order, then in sequence
    // order.
    while (!delayed_.empty() && delayed_.front().due <= now) {
        std::pop_heap(delayed_.begin(), delayed_.end(), LaterFirst());
        queue_.push_back(std::move(delayed_.back()));
        delayed_.pop_back();
    }
}

void WorkerThread::DropDelayedTasks()
{
    // The state is kEnded, so nothing is added any more; the lock is only
    // taken to read the heap that other threads wrote.
    std::vector<PendingTask> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        dropped.swap(delayed_);
    }
    for (const PendingTask &pending : dropped) {
        qWarning() << "[WorkerThread] delayed task from" << Where(pending.from_here)
                   << "dropped:" << QString::fromStdString(name_) << "ended before it was due";
    }
}

const char *WorkerThread::StateName(State state)
{
    switch (state) {
    case State::kCreated:
        return "not started";
    case State::kRunning:
        return "running";
    case State::kStopping:
        return "stopping";
    case State::kEnded:
        return "ended";
    }
    return "unknown";
}

void RunPostedTask(const Location &from_here, const std::function<void()> &task)
{
    if (!task) {
        qWarning() << "[Task] empty task posted from" << Where(from_here);
        return;
    }
    // Every exception is caught here, so a failing closure does not end the worker loop.
    try {
        task();
    } catch (const std::exception &e) {
        qWarning() << "[Task] task posted from" << Where(from_here) << "threw:" << e.what();
    } catch (...) {
        qWarning() << "[Task] task posted from" << Where(from_here) << "threw an unknown exception";
    }
}

} // namespace silk
