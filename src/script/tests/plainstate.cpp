/*
 * Builds a Lua state with the built-in script libraries opened, and gives tests two ways to run
 * chunks on it: run reports only an error, and eval reports the first result as text. Both leave
 * the stack empty. While a CompletionPump lives, UI-call completions are queued in the pump
 * instead of running at once. RunWaiting runs a chunk inside a coroutine, then repeatedly runs the
 * queued completions, which resume it, until the coroutine sets a global flag. The pump holds a
 * reference to the state, so the state must outlive it.
 */
#include "plainstate.h"

#include "luaprotect_p.h"
#include "scriptextention.h"
#include "scriptlibraries.h"
#include "scripttestlib.h"
#include "uicall.h"

#include <gtest/gtest.h>

namespace silk::test {

PlainScriptState::PlainScriptState()
    : L(luaL_newstate())
{
    *static_cast<ScriptExtention **>(lua_getextraspace(L)) = nullptr;
    const std::vector<ScriptLibrary> libraries = BuiltinScriptLibraries();
    QString error;
    // Opening the libraries inside a protected call turns a Lua error into a recorded failure with
    // its message, instead of an unprotected error that would reach Lua's panic handler.
    const bool opened = script::ProtectedCall(
        L,
        [&libraries](lua_State *L) {
            OpenScriptLibraries(L, libraries);
            return 0;
        },
        &error);
    // EXPECT rather than ASSERT, because a constructor cannot return early from the test; a
    // failure is recorded and the state is kept as far as it was opened.
    EXPECT_TRUE(opened) << error.toStdString();
}

PlainScriptState::~PlainScriptState()
{
    lua_close(L);
}

QString PlainScriptState::run(const char *chunk)
{
    QString error;
    // On failure, luaL_dostring leaves the error object on top of the stack, so it is read at
    // index -1.
    if (luaL_dostring(L, chunk) != LUA_OK)
        error = script::ErrorText(L, -1);
    // Dropping results and errors means each call starts on an empty stack, and eval depends on
    // that to find the first result at index 1.
    lua_settop(L, 0);
    return error;
}

QString PlainScriptState::eval(const char *chunk)
{
    QString result;
    if (luaL_dostring(L, chunk) != LUA_OK) {
        result = QStringLiteral("error: ") + script::ErrorText(L, -1);
    } else {
        size_t length = 0;
        // Index 1 is the chunk's first result because the stack was empty before the chunk ran;
        // `return 3.0` gives "3.0". The string pushed here is popped by the settop below.
        const char *text = luaL_tolstring(L, 1, &length);
        result = QString::fromUtf8(text, static_cast<int>(length));
    }
    lua_settop(L, 0);
    return result;
}

CompletionPump::CompletionPump(PlainScriptState &state)
    : state_(state)
{
    // The first route is left empty. Completions are only queued here, so RunCompletions runs them
    // on the test thread at a moment the test chooses.
    SetUiCallRoutesForTesting(
        { {}, [this](std::function<void()> task) { completions_.push_back(std::move(task)); } });
}

CompletionPump::~CompletionPump()
{
    // The completion lambda captures this, so the routes are reset before the vector it pushes
    // into is destroyed.
    SetUiCallRoutesForTesting({});
}

void CompletionPump::RunCompletions()
{
    // The queue is moved out before running, so a task that queues another completion does not
    // disturb the loop; that new task waits for the next call. clear() then makes the moved-from
    // vector definitely empty.
    std::vector<std::function<void()>> now = std::move(completions_);
    completions_.clear();
    for (const std::function<void()> &task : now)
        task();
}

QString CompletionPump::RunWaiting(const char *chunk)
{
    // The chunk is handed over through a global instead of being pasted into the source text, so
    // its quotes and newlines need no escaping.
    lua_pushstring(state_.L, chunk);
    lua_setglobal(state_.L, "pump_chunk");
    // With coroutine.wrap, library calls in the chunk can yield; run returns as soon as the
    // coroutine first yields or ends. If load fails, it returns nil plus a message, and pcall(nil,
    // message) then gives "error: attempt to call a nil value".
    const QString started = state_.run("pump_done, pump_result = false, nil\n"
                                       "coroutine.wrap(function()\n"
                                       "  local ok, value = pcall(load(pump_chunk))\n"
                                       "  pump_result = ok and tostring(value) or 'error: ' .. tostring(value)\n"
                                       "  pump_done = true\n"
                                       "end)()");
    // Only errors raised outside the pcall reach this point.
    if (!started.isEmpty())
        return "error: " + started;
    // Each poll runs the completions that have arrived, which can resume the coroutine, and then
    // reads the flag as the text eval gives.
    const bool done = WaitUntil([this] {
        RunCompletions();
        return state_.eval("return pump_done") == "true";
    });
    // On timeout the coroutine stays suspended, and pump_done and pump_result keep their values.
    return done ? state_.eval("return pump_result") : QStringLiteral("timeout");
}

} // namespace silk::test
