// Posting to the main thread around the life of the application object. These
// cases make and destroy their own QCoreApplication, so they run without the
// shared test main's application.
#include <gtest/gtest.h>

#include "logcapture.h"
#include "notethread.h"
#include "workerthread.h"

#include <QCoreApplication>
#include <atomic>
#include <memory>

using silk::NoteThread;

namespace {

// QCoreApplication keeps references to argc and argv, so they live at namespace scope for the
// whole program.
int g_argc = 1;
char g_name[] = "core_app_lifetime_test";
char *g_argv[] = { g_name, nullptr };

} // namespace

// Without a QCoreApplication, a UI post returns false and is logged instead of being queued.
TEST(NoteThreadLifetime, PostToUiBeforeTheApplicationExistsIsRefusedAndLogged)
{
    pennaro::test::LogCapture log;
    EXPECT_FALSE(NoteThread::PostTask(NoteThread::UI, FROM_HERE, [] {}));
    EXPECT_TRUE(log.contains("dropped: no application object to run it on the main thread"));
}

// The task is accepted while the application exists. Destroying the application drops it unrun and
// logs the reason.
TEST(NoteThreadLifetime, TaskQueuedWhenTheApplicationGoesIsLoggedNotRun)
{
    pennaro::test::LogCapture log;
    auto app = std::make_unique<QCoreApplication>(g_argc, g_argv);
    bool ran = false;
    ASSERT_TRUE(NoteThread::PostTask(NoteThread::UI, FROM_HERE, [&ran] { ran = true; }));
    app.reset();
    EXPECT_FALSE(ran);
    EXPECT_TRUE(log.contains("dropped: the application object went before it ran"));
}

// Stop is expected to run the queued task before it returns, so accepted_before is set when it is
// read, and processEvents then runs the UI task.
TEST(NoteThreadLifetime, PostFromAWorkerAfterTheApplicationIsGoneIsRefused)
{
    auto app = std::make_unique<QCoreApplication>(g_argc, g_argv);
    silk::WorkerThread worker("Late poster");
    ASSERT_TRUE(worker.Start());
    std::atomic<int> ran { 0 };
    bool accepted_before = false;
    worker.PostTask(FROM_HERE, [&] {
        accepted_before = NoteThread::PostTask(NoteThread::UI, FROM_HERE, [&ran] { ++ran; });
    });
    worker.Stop();
    QCoreApplication::processEvents();
    EXPECT_TRUE(accepted_before);
    EXPECT_EQ(ran.load(), 1);

    // From here on there is no application object, so the next worker's UI post must be refused
    // with a log line, until a new application is made and posts are served again.
    app.reset();
    pennaro::test::LogCapture log;
    silk::WorkerThread after("After");
    ASSERT_TRUE(after.Start());
    bool accepted_after = true;
    after.PostTask(FROM_HERE, [&] {
        accepted_after = NoteThread::PostTask(NoteThread::UI, FROM_HERE, [&ran] { ++ran; });
    });
    after.Stop();
    EXPECT_FALSE(accepted_after);
    EXPECT_TRUE(log.contains("dropped: no application object"));

    // A new application object is served again.
    app = std::make_unique<QCoreApplication>(g_argc, g_argv);
    ASSERT_TRUE(NoteThread::PostTask(NoteThread::UI, FROM_HERE, [&ran] { ++ran; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(ran.load(), 2);
}
