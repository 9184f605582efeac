// Reloading the extensions and shutting the thread down.
#include "scriptfixture.h"
#include "threadname.h"

#include <QFile>

#include <sys/stat.h>

#include <atomic>

namespace silk::test {
namespace {

using Reload = ScriptFixture;

// True when any thread of the process carries the name "ExtensionThread", which shows whether the
// extension thread is up or has been joined.
bool HasExtensionThread()
{
    return GetThreadNames().values().contains(QStringLiteral("ExtensionThread"));
}

TEST_F(Reload, IdsContinueAcrossAReloadAndAPendingReloadIsNotRepeated)
{
    const QString base = Base("base");
    CopyFixture("globals", base);
    Start({ base });
    ASSERT_TRUE(WaitForReports("id", 1));
    const qint64 first = IdOf("globals");

    // The second reload arrives while the first stop is still pending; the state stays
    // StopRequested and only one normal thread exit is logged, so just one new run starts.
    system_->reload();
    system_->reload();
    EXPECT_EQ(system_->state(), ScriptSystem::StopRequested);
    ASSERT_TRUE(WaitForReload());
    // The fixture reports its id once per run, so two reports mean exactly one reload happened;
    // with a first id of 5 the values are "5" then "6".
    ASSERT_TRUE(WaitForReports("id", 2));
    EXPECT_EQ(ScriptRecorder::Get().values("id"),
        QStringList({ QString::number(first), QString::number(first + 1) }));
    EXPECT_EQ(log_->count("[ScriptSystem]script thread exit normal"), 1);
    ASSERT_EQ(system_->extensions().size(), 1);
    EXPECT_EQ(system_->extensions().first()->id(), first + 1);
}

TEST_F(Reload, EventsSentBeforeTheStopArrive)
{
    const QString base = Base("base");
    CopyFixture("echo", base);
    Start({ base });
    const qint64 first = IdOf("echo");
    QStringList expected;
    // All fifty events are queued before the reload, and each must reach the old run's extension,
    // so the stop is handled behind them and not ahead of them.
    for (int i = 0; i < 50; ++i) {
        system_->dispatchEventNumbers("n", { i });
        expected << QString("n(1) integer:%1").arg(i);
    }
    system_->reload();
    ASSERT_TRUE(WaitForReload());
    // Filtering by the first id keeps only what the old run's extension received.
    EXPECT_EQ(ScriptRecorder::Get().values("event", first), expected);
    EXPECT_NE(IdOf("echo"), first);
}

TEST_F(Reload, ResultsForAnExtensionOfAnEarlierRunAreDropped)
{
    const QString base = Base("base");
    CopyFixture("echo", base);
    Start({ base });
    const qint64 old_id = IdOf("echo");
    system_->reload();
    ASSERT_TRUE(WaitForReload());
    const qint64 new_id = IdOf("echo");

    std::atomic<bool> old_ran { false };
    std::atomic<bool> new_ran { false };
    // The stale id is still accepted while the system runs; the task is then dropped instead of
    // run, which the log line below names by that id.
    EXPECT_TRUE(system_->postTask(old_id, [&](ScriptExtention *) { old_ran = true; }));
    EXPECT_TRUE(system_->postTask(new_id, [&](ScriptExtention *extension) {
        // The task counts as run only if it got the current extension with a live state.
        new_ran = extension->id() == new_id && extension->state() != nullptr;
    }));
    // Tasks run in order: once the second ran, the first had its turn.
    ASSERT_TRUE(WaitUntil([&] { return new_ran.load(); }));
    EXPECT_FALSE(old_ran);
    EXPECT_TRUE(log_->contains(QString("[ScriptSystem] completion dropped: extension %1 is gone")
                                   .arg(old_id)));
}

TEST_F(Reload, ShutdownJoinsTheThreadAndLaterCallsDoNothing)
{
    const QString base = Base("base");
    CopyFixture("echo", base);
    Start({ base });
    ASSERT_TRUE(WaitForReports("activated", 1));
    EXPECT_TRUE(HasExtensionThread());

    // Shutdown blocks until the thread has ended, so state, log and thread name are checked at
    // once, with no wait.
    system_->shutdown();
    EXPECT_EQ(system_->state(), ScriptSystem::Stopped);
    EXPECT_EQ(log_->count("[ScriptSystem]script thread exit normal"), 1);
    EXPECT_FALSE(HasExtensionThread());
    EXPECT_TRUE(system_->extensions().isEmpty());
    // Once stopped, dispatching, reloading and shutting down again start nothing, and the state
    // stays Stopped.
    system_->dispatchEvent("e", "");
    system_->reload();
    system_->shutdown();
    EXPECT_EQ(system_->state(), ScriptSystem::Stopped);
    // After shutdown postTask returns false, unlike the stale id above, which it accepted while
    // the system was running.
    EXPECT_FALSE(system_->postTask(1, [](ScriptExtention *) {}));
}

// A script blocked inside a C call (here: opening a pipe nobody writes to)
// cannot be interrupted. Shutdown still returns, and the process ends
// normally with the thread left blocked.
TEST_F(Reload, AThreadStuckInACallIsLeftBehindAtShutdown)
{
    const QString fifo = tmp_.filePath("fifo");
    // Opening a named pipe for reading blocks while no writer opens it, which keeps the script
    // inside io.open.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString base = Base("base");
    WriteExtension(base, "stuck", R"(
        event = { on_event = function(name, path)
            if name == "block" then
                t.report("blocking", path)
                io.open(path, "r")
            end
        end })");
    Start({ base });
    system_->dispatchEvent("block", fifo);
    // Waiting for "blocking" makes sure shutdown starts while the thread is already inside the
    // call.
    ASSERT_TRUE(WaitForReports("blocking", 1));

    system_->shutdown();
    EXPECT_EQ(system_->state(), ScriptSystem::Stopped);
    EXPECT_EQ(log_->count("[ScriptSystem] the extension thread is stuck in a call and is left behind"), 1);
    EXPECT_TRUE(system_->extensions().isEmpty());
}

} // namespace
} // namespace silk::test
