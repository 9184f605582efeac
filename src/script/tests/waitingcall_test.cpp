// Waiting calls on a plain state, with the UI runner and the completion
// queue injected and stepped by hand.
#include "logcapture.h"
#include "plainstate.h"
#include "scriptvalues.h"
#include "uicall.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace silk::test {
namespace {

// Counts how often ui_echo's UI part ran; SetUp resets it so each test counts from zero.
int g_ui_runs = 0;

// ui_echo(value): a waiting call answering its argument.
int UiEcho(lua_State *L)
{
    // In a main chunk this gives 0, yet the handover below still queues the UI work; only
    // FinishWait raises.
    const lua_Integer token = BeginWait(L);
    // The argument is converted to a variant before the handover, so the UI closure owns a copy
    // and never reads Lua.
    HandOverWait(L, token, [value = LuaToVariant(L, 1)] {
        ++g_ui_runs;
        return PushVariantResult(value);
    });
    // The coroutine yields no values; ui_echo's result is whatever the completion resumes it with.
    return FinishWait(L, token);
}

class WaitingCall : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_ui_runs = 0;
        // Both seams only collect tasks, so each test decides when UI work and completions run and
        // in which order; the state has no extension, so its completions reach the second route.
        SetUiCallRoutesForTesting({
            [this](std::function<void()> task) { ui_.push_back(std::move(task)); },
            [this](std::function<void()> task) { completions_.push_back(std::move(task)); },
        });
        lua_register(state_.L, "ui_echo", &UiEcho);
    }
    // Empty routes restore the queued invocation for later tests.
    void TearDown() override { SetUiCallRoutesForTesting({}); }

    // Moves the queue out first, so tasks queued while these run (a UI task posting its
    // completion) land in the emptied vector and wait for the next call.
    static void RunAll(std::vector<std::function<void()>> &tasks, bool reversed = false)
    {
        std::vector<std::function<void()>> now = std::move(tasks);
        tasks.clear();
        if (reversed)
            std::reverse(now.begin(), now.end());
        for (const std::function<void()> &task : now)
            task();
    }
    void RunUi() { RunAll(ui_); }
    void RunCompletions(bool reversed = false) { RunAll(completions_, reversed); }

    pennaro::test::LogCapture log_;
    PlainScriptState state_;
    std::vector<std::function<void()>> ui_;
    std::vector<std::function<void()>> completions_;
};

TEST_F(WaitingCall, TwoCoroutinesGetTheirOwnValues)
{
    // Each coroutine suspends at its first ui_echo, so after the loop both wait and results is
    // still empty.
    ASSERT_EQ(state_.run("results = {}\n"
                         "for _, v in ipairs({ 'a', 'b' }) do\n"
                         "  local co = coroutine.create(function()\n"
                         "    local first = ui_echo(v .. '1')\n"
                         "    results[v] = first .. ' ' .. ui_echo(v .. '2')\n"
                         "  end)\n"
                         "  assert(coroutine.resume(co))\n"
                         "end"),
        "");
    EXPECT_EQ(state_.eval("return next(results)"), "nil");
    RunUi();
    // Completing b before a shows that each answer goes to the coroutine registered under its
    // token, not to the most recent one.
    RunCompletions(true); // the answers come back in the other order
    RunUi();
    RunCompletions();
    // Two coroutines each made two calls, so the UI part ran four times.
    EXPECT_EQ(g_ui_runs, 4);
    EXPECT_EQ(state_.eval("return results.a .. ', ' .. results.b"), "a1 a2, b1 b2");
}

TEST_F(WaitingCall, OutsideACoroutineRaisesYetTheUiWorkRuns)
{
    // The main chunk cannot yield: BeginWait returns 0 and FinishWait raises, after the work was
    // already handed over.
    EXPECT_TRUE(state_.run("ui_echo(1)").contains("attempt to yield from outside a coroutine"));
    RunUi();
    EXPECT_EQ(g_ui_runs, 1);
    RunCompletions();
    // The raise leaves the main thread usable, which the next line confirms.
    EXPECT_EQ(lua_status(state_.L), LUA_OK);
    EXPECT_EQ(state_.eval("return 1 + 1"), "2");
    EXPECT_TRUE(log_.contains("completion dropped: the call was made outside a coroutine"));
}

TEST_F(WaitingCall, AcrossACallBoundaryRaises)
{
    // table.sort calls the comparator from C without a continuation, so the coroutine is not
    // yieldable there and the call raises.
    EXPECT_TRUE(state_.eval("return select(2, coroutine.resume(coroutine.create(function()"
                            " table.sort({ 1, 2 }, function() return ui_echo(1) end) end)))")
                    .contains("attempt to yield across a C-call boundary"));
}

TEST_F(WaitingCall, ACoroutineTheScriptResumedEarlyIsNotResumedAgain)
{
    // The early resume runs ContinueAfterWait, which drops the token and makes 'early' the value
    // of ui_echo; the coroutine then suspends in coroutine.yield.
    ASSERT_EQ(state_.run("co = coroutine.create(function()\n"
                         "  got = ui_echo('late')\n"
                         "  got2 = coroutine.yield()\n"
                         "end)\n"
                         "assert(coroutine.resume(co))\n"
                         "assert(coroutine.resume(co, 'early'))"),
        "");
    // Suspended again, in coroutine.yield: a status check alone would let
    // the late answer in.
    RunUi();
    // The token has no entry any more, so the completion is dropped although the coroutine's
    // status is still LUA_YIELD.
    RunCompletions();
    EXPECT_EQ(state_.eval("return got .. ' ' .. tostring(got2) .. ' ' .. coroutine.status(co)"),
        "early nil suspended");
    EXPECT_TRUE(log_.contains("completion dropped: the coroutine no longer waits"));
}

TEST_F(WaitingCall, ACoroutineTheScriptDroppedStillGetsItsAnswer)
{
    // Nothing refers to the coroutine but the waiting call; under
    // AddressSanitizer a collected coroutine would be a use after free here.
    ASSERT_EQ(state_.run("do local co = coroutine.create(function() done = ui_echo(5) end)\n"
                         "  coroutine.resume(co) end\n"
                         "collectgarbage(); collectgarbage()"),
        "");
    // Collections between the handover and the completion would free an unanchored coroutine; the
    // pennaro.waiting entry keeps it alive.
    RunUi();
    ASSERT_EQ(state_.run("collectgarbage()"), "");
    RunCompletions();
    EXPECT_EQ(state_.eval("return math.type(done) or done"), "5");
    ASSERT_EQ(state_.run("collectgarbage()"), "");
    // The resumption cleared the token, so the waiting table must be empty; a leftover entry would
    // anchor the finished coroutine.
    EXPECT_EQ(state_.eval("local n = 0 for _ in pairs(debug.getregistry()['pennaro.waiting']) do"
                          " n = n + 1 end return n"),
        "0");
}

TEST_F(WaitingCall, AnErrorAfterTheResumptionIsLoggedWithATraceback)
{
    // The error is raised only after the resumption, inside CompleteWait's lua_resume, so run
    // itself reports nothing.
    ASSERT_EQ(state_.run("coroutine.resume(coroutine.create(function()\n"
                         "  local v = ui_echo(true)\n"
                         "  error('after ' .. tostring(v))\n"
                         "end))"),
        "");
    RunUi();
    RunCompletions();
    // LogResumeError writes the message and then a traceback of the failed coroutine.
    EXPECT_TRUE(log_.contains("[lua][error]"));
    EXPECT_TRUE(log_.contains("after true"));
    EXPECT_TRUE(log_.contains("stack traceback"));
    // The failure stays inside the coroutine; the main thread is unaffected.
    EXPECT_EQ(lua_status(state_.L), LUA_OK);
}

} // namespace
} // namespace silk::test
