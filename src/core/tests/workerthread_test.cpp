/*
 * Exercises silk::WorkerThread from outside. It covers refusing and logging posts before Start or
 * after Stop, running in FIFO order on the worker, draining at Stop including tasks posted during
 * the drain, ordering delayed tasks by due time, dropping and logging tasks not yet due,
 * destroying captures on the worker, and surviving throwing or empty tasks. It also checks
 * refusing Stop from the worker itself, the kernel name versus the registered name, and Current.
 * Latch and Recorder let the test thread wait on and inspect work done on the worker.
 */
#include <gtest/gtest.h>

#include "logcapture.h"
#include "procfile.h"
#include "threadlist.h"
#include "threadname.h"
#include "workerthread.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Lets the test thread wait until a worker has done something.
class Latch
{
public:
    // One-shot: done_ is never reset, so every Wait after the first Signal returns at once.
    void Signal()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        done_ = true;
        cv_.notify_all();
    }
    // The predicate form makes Wait safe against spurious wakeups and against a Signal that came
    // before Wait.
    void Wait()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        cv_.wait(lock, [this] { return done_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool done_ = false;
};

// Records values from any thread.
class Recorder
{
public:
    void Add(int value)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        values_.push_back(value);
    }
    // Returns a copy taken under the lock, so the caller can compare it without racing later Adds.
    std::vector<int> values() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return values_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<int> values_;
};

} // namespace

TEST(WorkerThread, PostBeforeStartIsRefusedLoggedAndNeverRuns)
{
    pennaro::test::LogCapture log;
    silk::WorkerThread thread("Waiting");
    bool ran = false;
    EXPECT_FALSE(thread.PostTask(FROM_HERE, [&ran] { ran = true; }));
    EXPECT_FALSE(thread.PostDelayedTask(
        FROM_HERE, [&ran] { ran = true; }, 1ms));
    // Both refused posts log one line each, naming the thread.
    EXPECT_EQ(log.count("dropped: \"Waiting\" is not started"), 2);
    // The log names the posting call site via FROM_HERE, so this file's name appears.
    EXPECT_TRUE(log.contains("workerthread_test.cpp:"));
    ASSERT_TRUE(thread.Start());
    // Starting and stopping afterward must not run the posts that were refused earlier.
    thread.Stop();
    EXPECT_FALSE(ran);
}

TEST(WorkerThread, PostAfterStopIsRefusedAndLogged)
{
    silk::WorkerThread thread("Ended");
    ASSERT_TRUE(thread.Start());
    thread.Stop();
    pennaro::test::LogCapture log;
    EXPECT_FALSE(thread.PostTask(FROM_HERE, [] { ADD_FAILURE() << "ran after Stop"; }));
    EXPECT_TRUE(log.contains("dropped: \"Ended\" is ended"));
    EXPECT_FALSE(thread.IsRunning());
    // A stopped WorkerThread cannot be started again.
    EXPECT_FALSE(thread.Start());
}

TEST(WorkerThread, TenThousandPostsRunOnceEachInOrderOnTheThread)
{
    silk::WorkerThread thread("Order");
    ASSERT_TRUE(thread.Start());
    std::vector<int> seen; // touched only on the worker until Stop has joined
    std::atomic<int> off_thread { 0 };
    for (int i = 0; i < 10000; ++i) {
        // `i` is captured by value so each task records its own index; `thread` and `seen` are
        // captured by reference.
        ASSERT_TRUE(thread.PostTask(FROM_HERE, [&, i] {
            if (!thread.RunsTasksOnCurrentThread())
                ++off_thread;
            seen.push_back(i);
        }));
    }
    thread.Stop();
    // Reading `seen` without a lock is sound only because Stop has joined the worker.
    ASSERT_EQ(seen.size(), 10000u);
    for (int i = 0; i < 10000; ++i)
        ASSERT_EQ(seen[i], i);
    EXPECT_EQ(off_thread.load(), 0);
}

TEST(WorkerThread, StopRunsEveryQueuedTaskAndWhatTheyPostBeforeItReturns)
{
    silk::WorkerThread thread("Drain");
    ASSERT_TRUE(thread.Start());
    Latch release;
    Recorder order;
    // This task blocks the worker, so tasks 1 to 3 are still queued when Stop begins.
    thread.PostTask(FROM_HERE, [&] { release.Wait(); });
    for (int i = 1; i <= 3; ++i) {
        thread.PostTask(FROM_HERE, [&, i] {
            order.Add(i);
            if (i == 3)
                thread.PostTask(FROM_HERE, [&] { order.Add(4); });
        });
    }
    // Stop runs on another thread because it blocks until the drain finishes, and the drain cannot
    // finish until release is signalled here.
    std::thread stopper([&] { thread.Stop(); });
    // Stop has been asked for (or soon will be) while the first task blocks.
    std::this_thread::sleep_for(20ms);
    release.Signal();
    stopper.join();
    EXPECT_EQ(order.values(), (std::vector<int> { 1, 2, 3, 4 }));
}

TEST(WorkerThread, DelayedTasksRunByDueTimeAfterImmediateOnes)
{
    silk::WorkerThread thread("Delayed");
    ASSERT_TRUE(thread.Start());
    Recorder order;
    Latch done;
    thread.PostDelayedTask(
        FROM_HERE, [&] { order.Add(3), done.Signal(); }, 300ms);
    // The tasks are posted in reverse of their due order to show that the due time, not the post
    // order, decides the run order.
    thread.PostDelayedTask(
        FROM_HERE, [&] { order.Add(2); }, 20ms);
    thread.PostDelayedTask(
        FROM_HERE, [&] { order.Add(1); }, 0ms);
    done.Wait();
    thread.Stop();
    EXPECT_EQ(order.values(), (std::vector<int> { 1, 2, 3 }));
}

TEST(WorkerThread, DelayedPostsFromOtherThreadsWhileTheWorkerWaitsForADueTime)
{
    // The worker sleeps until its earliest delayed task while other threads
    // keep adding later ones (the heap grows under it), as a poll timer and a
    // poster do; each of them still runs once.
    silk::WorkerThread thread("DelayedMany");
    ASSERT_TRUE(thread.Start());
    std::atomic<int> ran { 0 };
    constexpr int kPosts = 20000;
    std::vector<std::thread> posters;
    // Four posters post 5000 tasks each, with delays cycling from 1 to 50 ms, while the worker may
    // be asleep waiting for an earlier due time.
    for (int p = 0; p < 4; ++p) {
        posters.emplace_back([&] {
            for (int i = 0; i < kPosts / 4; ++i)
                thread.PostDelayedTask(
                    FROM_HERE, [&ran] { ++ran; }, std::chrono::milliseconds(1 + i % 50));
        });
    }
    for (std::thread &poster : posters)
        poster.join();
    Latch done;
    // Posted after every poster has joined, with a due time no earlier than any of theirs.
    thread.PostDelayedTask(
        FROM_HERE, [&] { done.Signal(); }, 50ms);
    done.Wait();
    thread.Stop();
    // Every one of the 20 000 delayed tasks ran exactly once.
    EXPECT_EQ(ran.load(), kPosts);
}

TEST(WorkerThread, DelayedTaskNotYetDueAtStopIsDroppedAndLogged)
{
    pennaro::test::LogCapture log;
    bool ran = false;
    {
        silk::WorkerThread thread("Late");
        ASSERT_TRUE(thread.Start());
        ASSERT_TRUE(thread.PostDelayedTask(
            FROM_HERE, [&ran] { ran = true; }, 1h));
    }
    EXPECT_FALSE(ran);
    EXPECT_TRUE(log.contains("dropped: \"Late\" ended before it was due"));
}

TEST(WorkerThread, CapturedValuesDieOnTheWorker)
{
    struct Witness
    {
        std::thread::id *died_on;
        // Records which thread ran the destructor, and so which thread released the last
        // reference.
        ~Witness() { *died_on = std::this_thread::get_id(); }
    };
    std::thread::id died_on;
    silk::WorkerThread thread("Owner");
    ASSERT_TRUE(thread.Start());
    std::thread::id worker_id;
    {
        // After the block, the lambda's copy of the shared_ptr is the only owner, so the Witness
        // dies wherever the task is destroyed.
        auto witness = std::make_shared<Witness>(Witness { &died_on });
        thread.PostTask(
            FROM_HERE, [witness, &worker_id] { worker_id = std::this_thread::get_id(); });
    }
    thread.Stop();
    EXPECT_EQ(died_on, worker_id);
    EXPECT_NE(died_on, std::this_thread::get_id());
}

TEST(WorkerThread, ThrowingOrEmptyTaskIsLoggedAndTheThreadGoesOn)
{
    pennaro::test::LogCapture log;
    silk::WorkerThread thread("Thrower");
    ASSERT_TRUE(thread.Start());
    bool after = false;
    thread.PostTask(FROM_HERE, [] { throw std::runtime_error("disk full"); });
    // A default-constructed std::function is accepted by PostTask and logged when its turn comes,
    // instead of being called.
    thread.PostTask(FROM_HERE, std::function<void()>());
    // The thread keeps running after the exception and the empty task, so this later task still
    // runs.
    thread.PostTask(FROM_HERE, [&after] { after = true; });
    thread.Stop();
    EXPECT_TRUE(after);
    EXPECT_TRUE(log.contains("threw: disk full"));
    EXPECT_TRUE(log.contains("[Task] empty task posted from"));
}

TEST(WorkerThread, StopOnTheThreadItselfIsRefused)
{
    pennaro::test::LogCapture log;
    silk::WorkerThread thread("Self");
    ASSERT_TRUE(thread.Start());
    // The Stop inside the task is refused and logged. The outer Stop then ends the thread
    // normally.
    thread.PostTask(FROM_HERE, [&thread] { thread.Stop(); });
    thread.Stop();
    EXPECT_TRUE(log.contains("Stop refused: called on \"Self\" itself"));
}

TEST(WorkerThread, KernelGetsFifteenBytesRegistryKeepsTheFullName)
{
    silk::WorkerThread thread("Chrome_FileUserBlockingThread");
    ASSERT_TRUE(thread.Start());
    qint64 tid = 0;
    Latch named;
    thread.PostTask(FROM_HERE, [&] { tid = CurrentThreadId(), named.Signal(); });
    named.Wait();
    // The kernel keeps only the first 15 bytes of the long name.
    EXPECT_EQ(pennaro::test::KernelThreadName(tid), QByteArray("Chrome_FileUser"));
    EXPECT_EQ(silk::GetThreadName(tid), QStringLiteral("Chrome_FileUserBlockingThread"));
    // The thread list shows the registered full name for this tid in its row.
    EXPECT_TRUE(GetThreadListText().contains(
        QStringLiteral("    %1    Chrome_FileUserBlockingThread\n").arg(tid)));
    thread.Stop();
    // After Stop, the registry no longer knows the tid.
    EXPECT_TRUE(silk::GetThreadName(tid).isEmpty());
}

TEST(WorkerThread, CurrentNamesTheWorkerOnlyOnIt)
{
    silk::WorkerThread thread("Current");
    ASSERT_TRUE(thread.Start());
    silk::WorkerThread *seen = nullptr;
    thread.PostTask(FROM_HERE, [&seen] { seen = silk::WorkerThread::Current(); });
    thread.Stop();
    EXPECT_EQ(seen, &thread);
    // Current is null and RunsTasksOnCurrentThread is false on any thread other than the worker.
    EXPECT_EQ(silk::WorkerThread::Current(), nullptr);
    EXPECT_FALSE(thread.RunsTasksOnCurrentThread());
}
