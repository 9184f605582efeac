// Timers of real extensions on the extension thread: qt.createTimer's
// UVTimer and the library `timer`.
#include "scriptfixture.h"

#include <gtest/gtest.h>

namespace silk::test {
namespace {

// Each test writes one extension "timers" whose activate() body is the given Lua, then starts the
// system over base "a".
class TimerTest : public ScriptFixture
{
protected:
    void Run(const QByteArray &activate)
    {
        // Base("a") made the same directory just before, so Start sees the extension written here.
        WriteExtension(Base("a"), "timers", "function activate()\n" + activate + "\nend\n");
        Start({ Base("a") });
    }
};

TEST_F(TimerTest, AOneShotTimerFiresOnceAndStopsHarmlesslyAfterwards)
{
    // Both one-shots fire once by the 300 ms mark; stopping the fired timer twice raises nothing;
    // with EXTENTION_OBJECT cleared, qt.createTimer returns no values at all.
    Run(R"(
        local fired, started = 0, 0
        local tm = qt.createTimer(nil, 10, 0, function() fired = fired + 1 end)
        timer.start(10, 0, function() started = started + 1 end)
        qt.createTimer(nil, 300, 0, function()
          tm:Stop(); tm:Stop()
          t.report('after', fired .. ' ' .. started)
        end)
        EXTENTION_OBJECT = nil
        t.report('none', select('#', qt.createTimer(nil, 1, 0, function() end)))
    )");
    ASSERT_TRUE(WaitForReports("after", 1));
    EXPECT_EQ(ScriptRecorder::Get().values("after"), QStringList { "1 1" });
    EXPECT_EQ(ScriptRecorder::Get().values("none"), QStringList { "0" });
}

TEST_F(TimerTest, AHandlerMayStopItsOwnTimer)
{
    // The repeating timer stops itself during its first call, so at 200 ms the count is still 1.
    Run(R"(
        local n = 0
        local tm
        tm = qt.createTimer(nil, 5, 5, function() n = n + 1; tm:Stop(); tm:Stop() end)
        qt.createTimer(nil, 200, 0, function() t.report('count', n) end)
    )");
    ASSERT_TRUE(WaitForReports("count", 1));
    EXPECT_EQ(ScriptRecorder::Get().values("count"), QStringList { "1" });
}

TEST_F(TimerTest, ADroppedTimerKeepsFiring)
{
    // The timer is held by no variable, and collection is forced both after creation and inside
    // each tick, yet it must keep ticking.
    Run(R"(
        local n = 0
        qt.createTimer(nil, 5, 5, function()
          n = n + 1
          collectgarbage()
          if n <= 3 then t.report('tick', n) end
        end)
        collectgarbage()
    )");
    EXPECT_TRUE(WaitForReports("tick", 3));
}

TEST_F(TimerTest, ARaisingRepeatingHandlerIsLoggedEachTimeAndKeepsFiring)
{
    // The stop at the third tick comes before error, so all three raises happen and are logged,
    // after which nothing fires.
    Run(R"(
        local n = 0
        local tm
        tm = qt.createTimer(nil, 5, 5, function()
          n = n + 1
          t.report('tick', n)
          if n == 3 then tm:Stop() end
          error('boom ' .. n)
        end)
    )");
    ASSERT_TRUE(WaitForReports("tick", 3));
    for (const char *line : { "boom 1", "boom 2", "boom 3" })
        EXPECT_TRUE(log_->waitFor(line)) << line;
    // At least three error lines, one per raise; the count is a lower bound.
    EXPECT_GE(log_->count("[lua][error]"), 3);
}

TEST_F(TimerTest, ARepeatingTimerKeepsItsInterval)
{
    // Four ticks at 100 ms give three gaps, each to be at least 98 ms, a 2 ms margin below the
    // interval.
    Run(R"(
        local times = {}
        local tm
        tm = qt.createTimer(nil, 100, 100, function()
          times[#times + 1] = system.time()
          if #times == 4 then
            tm:Stop()
            for i = 2, 4 do t.report('gap', times[i] - times[i - 1]) end
          end
        end)
    )");
    ASSERT_TRUE(WaitForReports("gap", 3));
    for (const QString &gap : ScriptRecorder::Get().values("gap"))
        EXPECT_GE(gap.toLongLong(), 98);
}

TEST_F(TimerTest, TimerStopIgnoresWhatTimerStartDidNotGive)
{
    // timer.stop given the extension object, a table, a qt timer, a number or nothing must leave h
    // running; after two stops of h, n stays the same 100 ms later.
    Run(R"(
        local n = 0
        local h = timer.start(5, 5, function() n = n + 1 end)
        local tm = qt.createTimer(nil, 1000000, 0, function() end)
        for _, foreign in ipairs({ EXTENTION_OBJECT, {}, tm, 1 }) do timer.stop(foreign) end
        timer.stop()
        qt.createTimer(nil, 100, 0, function()
          t.report('running', n > 0)
          timer.stop(h); timer.stop(h)
          local m = n
          qt.createTimer(nil, 100, 0, function() t.report('stopped', n == m) end)
        end)
    )");
    ASSERT_TRUE(WaitForReports("stopped", 1));
    EXPECT_EQ(ScriptRecorder::Get().values("running"), QStringList { "true" });
    EXPECT_EQ(ScriptRecorder::Get().values("stopped"), QStringList { "true" });
}

} // namespace
} // namespace silk::test
