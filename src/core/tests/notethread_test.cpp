/*
 * Exercises silk::NoteThread posting. The ids from DB up to ID_COUNT select worker threads that
 * BrowserMainLoop creates and shuts down, and id 0 names the UI thread. NamedThreads wraps each of
 * its cases in CreateThreads and ShutdownThreads. Future hands a value from a worker back to the
 * blocked test thread. The cases check refusals for missing threads and bad ids, each worker's id
 * and name, ordered delivery, UI posts from workers, the shutdown order of IO and DB, and creating
 * the threads again.
 */
#include <gtest/gtest.h>

#include "browsermainloop.h"
#include "logcapture.h"
#include "notethread.h"
#include "threadlist.h"
#include "threadname.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using silk::NoteThread;

namespace {

// Starts the named threads for one case and always shuts them down again.
class NamedThreads : public ::testing::Test
{
protected:
    void SetUp() override { BrowserMainLoop::GetInstance()->CreateThreads(); }
    void TearDown() override { BrowserMainLoop::GetInstance()->ShutdownThreads(); }
};

// Waits on the test thread for a value set on a worker.
template <typename T> class Future
{
public:
    // Stores the value under the lock and wakes every waiter; a second Set overwrites the value.
    void Set(T value)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        value_ = value;
        set_ = true;
        cv_.notify_all();
    }
    // Blocks until Set has run. The predicate also covers a Set made before the wait began, and
    // spurious wakeups.
    T Get()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        cv_.wait(lock, [this] { return set_; });
        return value_;
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    T value_ {};
    bool set_ = false;
};

} // namespace

// A post to IO before CreateThreads is refused. Creating and shutting down the threads afterwards
// shows the task was not kept for a later thread.
TEST(NoteThread, PostToIoBeforeTheThreadsExistIsRefusedAndNeverRuns)
{
    pennaro::test::LogCapture log;
    std::atomic<bool> ran { false };
    EXPECT_FALSE(NoteThread::PostTask(NoteThread::IO, FROM_HERE, [&ran] { ran = true; }));
    EXPECT_TRUE(log.contains("dropped: no thread \"Chrome_IOThread\""));
    BrowserMainLoop::GetInstance()->CreateThreads();
    BrowserMainLoop::GetInstance()->ShutdownThreads();
    EXPECT_FALSE(ran);
}

// Each of the three ids is refused and logged once, and GetThreadName(7) falls back to "Unknown
// Thread".
TEST(NoteThread, BadIdsAreRefusedAndLogged)
{
    pennaro::test::LogCapture log;
    for (int id : { -1, 7, 100 }) {
        EXPECT_FALSE(NoteThread::PostTask(
            static_cast<NoteThread::ID>(id), FROM_HERE, [] { ADD_FAILURE() << "ran"; }));
    }
    EXPECT_EQ(log.count("dropped: no thread id"), 3);
    EXPECT_STREQ(NoteThread::GetThreadName(7), "Unknown Thread");
    EXPECT_STREQ(NoteThread::GetThreadName(0), "Chrome_UIThread");
}

// On the main thread the call returns false and leaves the out parameter untouched, so it still
// holds DB.
TEST(NoteThread, MainThreadHasNoWorkerIdentifier)
{
    NoteThread::ID id = NoteThread::DB;
    EXPECT_FALSE(NoteThread::GetCurrentThreadIdentifier(&id));
    EXPECT_EQ(id, NoteThread::DB);
}

// Each task reports the id its thread claims and the name recorded for its OS thread id. Index 0
// of expected is unused because the loop starts at DB.
TEST_F(NamedThreads, EachWorkerKnowsItsIdAndFullName)
{
    const char *expected[]
        = { nullptr, "Chrome_DBThread", "Chrome_FileThread", "Chrome_FileUserBlockingThread",
              "Chrome_ProcessLauncherThread", "Chrome_CacheThread", "Chrome_IOThread" };
    for (int id = NoteThread::DB; id < NoteThread::ID_COUNT; ++id) {
        Future<std::pair<int, QString>> seen;
        ASSERT_TRUE(NoteThread::PostTask(static_cast<NoteThread::ID>(id), FROM_HERE, [&seen] {
            NoteThread::ID current = NoteThread::UI;
            const bool known = NoteThread::GetCurrentThreadIdentifier(&current);
            seen.Set({ known ? current : -1, silk::GetThreadName(CurrentThreadId()) });
        }));
        const auto [seen_id, name] = seen.Get();
        EXPECT_EQ(seen_id, id);
        EXPECT_EQ(name, QString::fromLatin1(expected[id]));
    }
}

// The shutdown is expected to run every queued task and end the IO thread, so seen is read
// afterwards without a lock. Ten thousand entries in order show each task ran once, first in first
// out.
TEST_F(NamedThreads, TenThousandPostsToOneWorkerRunOnceInOrder)
{
    std::vector<int> seen; // only touched on IO until the shutdown joins it
    for (int i = 0; i < 10000; ++i)
        ASSERT_TRUE(
            NoteThread::PostTask(NoteThread::IO, FROM_HERE, [&seen, i] { seen.push_back(i); }));
    BrowserMainLoop::GetInstance()->ShutdownThreads();
    ASSERT_EQ(seen.size(), 10000u);
    for (int i = 0; i < 10000; ++i)
        ASSERT_EQ(seen[i], i);
}

// A queued call made on the main thread before the worker posts must run first. The worker's UI
// task must run on qApp's thread.
TEST_F(NamedThreads, PostToUiFromAWorkerRunsOnTheMainThreadAfterQueuedEvents)
{
    std::vector<std::string> order; // main thread only
    QMetaObject::invokeMethod(
        qApp, [&order] { order.push_back("queued first"); }, Qt::QueuedConnection);
    Future<bool> posted;
    NoteThread::PostTask(NoteThread::CACHE, FROM_HERE, [&order, &posted] {
        posted.Set(NoteThread::PostTask(NoteThread::UI, FROM_HERE, [&order] {
            order.push_back(QThread::currentThread() == qApp->thread() ? "worker post on main"
                                                                       : "worker post elsewhere");
        }));
    });
    ASSERT_TRUE(posted.Get());
    ASSERT_TRUE(QTest::qWaitFor([&order] { return order.size() == 2; }, 5000));
    EXPECT_EQ(order, (std::vector<std::string> { "queued first", "worker post on main" }));
}

// The IO and DB tasks both spin until the shutdown starts. IO is expected to stop first: while IO
// drains, DB still accepts posts, and the DB task's posts to IO turn false once IO has stopped.
// All 100 IO tasks queued before the shutdown still run, and afterwards every worker id refuses
// posts.
TEST_F(NamedThreads, ShutdownRunsQueuedTasksAndStopsIoBeforeDb)
{
    std::atomic<bool> shutting_down { false };
    std::atomic<int> io_saves { 0 };
    Future<bool> db_accepted_while_io_drained;
    Future<bool> io_accepted_while_db_drained;
    // Both wait for the shutdown to begin, then probe the other thread.
    NoteThread::PostTask(NoteThread::IO, FROM_HERE, [&] {
        while (!shutting_down)
            std::this_thread::yield();
        db_accepted_while_io_drained.Set(NoteThread::PostTask(NoteThread::DB, FROM_HERE, [] {}));
    });
    NoteThread::PostTask(NoteThread::DB, FROM_HERE, [&] {
        while (!shutting_down)
            std::this_thread::yield();
        bool io_accepts = true;
        // IO drains its queue and ends while DB waits for its turn.
        while ((io_accepts = NoteThread::PostTask(NoteThread::IO, FROM_HERE, [] {})))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        io_accepted_while_db_drained.Set(io_accepts);
    });
    for (int i = 0; i < 100; ++i)
        NoteThread::PostTask(NoteThread::IO, FROM_HERE, [&io_saves] { ++io_saves; });
    pennaro::test::LogCapture log;
    shutting_down = true;
    BrowserMainLoop::GetInstance()->ShutdownThreads();
    EXPECT_EQ(io_saves.load(), 100);
    EXPECT_TRUE(db_accepted_while_io_drained.Get());
    EXPECT_FALSE(io_accepted_while_db_drained.Get());
    for (int id = NoteThread::DB; id < NoteThread::ID_COUNT; ++id)
        EXPECT_FALSE(NoteThread::PostTask(static_cast<NoteThread::ID>(id), FROM_HERE, [] {}));
}

// Calling CreateThreads again without a shutdown is expected to give FILE a new OS thread, seen as
// a different thread id.
TEST_F(NamedThreads, CreatingThreadsAgainReplacesTheOldOnes)
{
    Future<qint64> first;
    NoteThread::PostTask(NoteThread::FILE, FROM_HERE, [&first] { first.Set(CurrentThreadId()); });
    const qint64 first_tid = first.Get();
    BrowserMainLoop::GetInstance()->CreateThreads();
    Future<qint64> second;
    ASSERT_TRUE(NoteThread::PostTask(
        NoteThread::FILE, FROM_HERE, [&second] { second.Set(CurrentThreadId()); }));
    EXPECT_NE(second.Get(), first_tid);
}
