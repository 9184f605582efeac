#pragma once

#include <QString>

#include <lua.hpp>

#include <functional>
#include <vector>

namespace silk::test {

// A Lua state prepared as an extension's is (standard libraries, the
// function reference table, the built-in libraries and classes), but owned
// by no extension and run by the test's own thread: ScriptExtention::FromState
// gives null for it, so nothing needs the extension thread or a loop.
class PlainScriptState
{
public:
    PlainScriptState();
    ~PlainScriptState();
    PlainScriptState(const PlainScriptState &) = delete;
    PlainScriptState &operator=(const PlainScriptState &) = delete;

    // Runs the chunk; an empty text on success, else the error message. The
    // stack is left empty.
    QString run(const char *chunk);
    // Runs the chunk and gives tostring() of its first result, or the error
    // message prefixed with "error: ".
    QString eval(const char *chunk);

    lua_State *const L;
};

// Runs waiting calls of a plain state to their end: while it lives, the
// completions of plain states come to it (their UI work runs through the
// application object's queue as in the program), and RunWaiting runs them.
// Main thread.
class CompletionPump
{
public:
    explicit CompletionPump(PlainScriptState &state);
    ~CompletionPump();
    CompletionPump(const CompletionPump &) = delete;
    CompletionPump &operator=(const CompletionPump &) = delete;

    // Runs `chunk` as the body of a coroutine and returns tostring() of
    // what it returns once its waiting calls have completed (the error
    // message prefixed with "error: " when it raised, "timeout" when it did
    // not end within a minute).
    QString RunWaiting(const char *chunk);
    // Runs the completions that have arrived.
    void RunCompletions();

private:
    PlainScriptState &state_;
    std::vector<std::function<void()>> completions_;
};

} // namespace silk::test
