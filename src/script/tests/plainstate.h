#pragma once

#include <QString>

#include <lua.hpp>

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

} // namespace silk::test
