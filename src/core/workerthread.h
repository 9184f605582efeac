#pragma once

#include "location.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace silk {

// A thread with its own task loop: closures posted to it run one at a time,
// on that thread, in posting order; delayed closures join the queue when they
// are due. Every post carries the poster's Location for diagnostics.
//
// Life: created -> running (Start) -> stopping (Stop: the closures already
// queued still run, and so do closures they post) -> ended. A post to a
// thread that is not running (not started, or ended) is refused: it returns
// false, logs the poster's location and never runs. Delayed closures that are
// not due when the queue runs dry during Stop are dropped with a log line.
//
// Thread contract: PostTask, PostDelayedTask, IsRunning and
// RunsTasksOnCurrentThread may be called from any thread; Start and Stop from
// any thread but this one. An exception thrown by a closure is logged and
// does not end the thread.
//
// Subclasses that override Init or CleanUp must call Stop() in their own
// destructor, so that the hooks never run on a half-destroyed object.
class WorkerThread
{
public:
    // `name` is the thread's full name; the kernel sees its first 15 bytes.
    explicit WorkerThread(std::string name);
    virtual ~WorkerThread();
    WorkerThread(const WorkerThread &) = delete;
    WorkerThread &operator=(const WorkerThread &) = delete;

    // Starts the thread once; false (logged) when it was started before or
    // the system refuses a new thread.
    bool Start();

    // Lets the queued closures run, ends the loop and joins the thread.
    // Returns once the thread has ended; does nothing when it never started
    // or has ended already. Refused (logged) on the thread itself.
    void Stop();

    bool PostTask(const Location &from_here, std::function<void()> task);
    // Runs the closure no earlier than `delay` from now. Closures due at the
    // same time run in posting order.
    bool PostDelayedTask(
        const Location &from_here, std::function<void()> task, std::chrono::milliseconds delay);

    bool IsRunning() const;
    bool RunsTasksOnCurrentThread() const;
    const std::string &name() const { return name_; }

    // The worker thread the caller runs on; null on any other thread.
    static WorkerThread *Current();

protected:
    // Run on the new thread before its first task, and after its last.
    virtual void Init() { }
    virtual void CleanUp() { }

private:
    enum class State { kCreated, kRunning, kStopping, kEnded };
    using Clock = std::chrono::steady_clock;

    struct PendingTask
    {
        Location from_here;
        std::function<void()> task;
        Clock::time_point due;
        uint64_t sequence = 0;
    };
    struct LaterFirst
    {
        bool operator()(const PendingTask &a, const PendingTask &b) const;
    };

    bool Post(
        const Location &from_here, std::function<void()> task, std::chrono::milliseconds delay);
    void ThreadMain();
    // Waits for the next closure; false once the loop should end.
    bool TakeNextTask(PendingTask *out);
    void PromoteDueTasks(Clock::time_point now);
    void DropDelayedTasks();
    static const char *StateName(State state);

    // Constant after construction.
    const std::string name_;

    // Guarded by join_mutex_: only one caller of Stop joins.
    std::mutex join_mutex_;
    std::thread thread_;

    // Guarded by mutex_.
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    State state_ = State::kCreated;
    std::deque<PendingTask> queue_;
    std::vector<PendingTask> delayed_; // a heap ordered by LaterFirst
    uint64_t next_sequence_ = 0;
};

// Runs a posted closure: an empty one or one that throws is logged with the
// poster's location, and no exception leaves. Any thread.
void RunPostedTask(const Location &from_here, const std::function<void()> &task);

} // namespace silk
