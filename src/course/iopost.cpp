/*
 * Runs posted closures one at a time on a single background thread. The first PostToIoThread call
 * creates a static IoWorker whose constructor starts the thread; Post appends under the mutex and
 * wakes it, and Run pops one task at a time. At static destruction stopping_ refuses new posts,
 * yet Run keeps draining until the queue is empty before the join returns.
 */
#include "iopost.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <QtGlobal>

namespace pennaro {

namespace {

// Stands in for the process's named IO thread until the thread layer
// provides it: one thread draining a FIFO, finishing what is queued at exit.
class IoWorker
{
public:
    IoWorker()
        : thread_([this] { Run(); })
    {
    }

    ~IoWorker()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }

    bool Post(std::function<void()> task)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_)
                return false;
            queue_.push_back(std::move(task));
        }
        wake_.notify_one();
        return true;
    }

private:
    void Run()
    {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
                if (queue_.empty())
                    return;
                task = std::move(queue_.front());
                queue_.pop_front();
            }
            // The task runs outside the lock, so a task may post another without deadlocking.
            task();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    // Declared last so the mutex, condition variable, queue and flag exist before the thread
    // starts running Run.
    std::thread thread_;
};

} // namespace

bool PostToIoThread(const silk::Location &from_here, std::function<void()> task)
{
    Q_UNUSED(from_here)
    static IoWorker worker;
    return worker.Post(std::move(task));
}

} // namespace pennaro
