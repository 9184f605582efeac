/*
 * Implements the test library "t" and the recorder behind it. Calls such as t.report and t.done
 * run on the extension thread. They append a Report tagged with the calling extension's id, found
 * from the lua_State, to the process-wide ScriptRecorder under its mutex. Tests on the main thread
 * read copies through values and poll with WaitUntil, which keeps the Qt event loop running.
 * t.ui_echo hands its work over through BeginWait, HandOverWait and FinishWait and runs the hook
 * that SetUiEchoHook stored.
 */
#include "scripttestlib.h"

#include "functionrefs.h"
#include "scriptextention.h"
#include "scriptvalues.h"
#include "uicall.h"

#include <QFileInfo>
#include <QTest>

#include <chrono>
#include <thread>

namespace silk::test {

ScriptRecorder &ScriptRecorder::Get()
{
    // A function-local static is built on first use, and C++ makes that first construction
    // thread-safe.
    static ScriptRecorder recorder;
    return recorder;
}

void ScriptRecorder::add(Report report)
{
    std::lock_guard<std::mutex> lock(mutex_);
    reports_.push_back(std::move(report));
}

void ScriptRecorder::clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    reports_.clear();
}

std::vector<Report> ScriptRecorder::reports() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Returning a copy lets callers walk the reports without holding the lock while the extension
    // thread keeps adding.
    return reports_;
}

QStringList ScriptRecorder::values(const QString &key, qint64 extension) const
{
    QStringList values;
    for (const Report &report : reports()) {
        if (report.key == key && (extension == 0 || report.extension == extension))
            values << report.value;
    }
    return values;
}

namespace {

void Record(lua_State *L, const char *key, const char *value, size_t length)
{
    // The length is passed on, so a value holding NUL bytes is recorded whole rather than cut at
    // the first NUL.
    ScriptRecorder::Get().add({ ScriptExtention::FromState(L)->id(), QString::fromUtf8(key),
        QString::fromUtf8(value, static_cast<int>(length)) });
}

int Report(lua_State *L)
{
    const char *key = luaL_checkstring(L, 1);
    size_t length = 0;
    // luaL_tolstring turns any value into text the way tostring does, so t.report('running', n >
    // 0) records "true".
    const char *value = luaL_tolstring(L, 2, &length);
    Record(L, key, value, length);
    return 0;
}

int Done(lua_State *L)
{
    Record(L, "done", "", 0);
    return 0;
}

int Ref(lua_State *L)
{
    lua_pushinteger(L, RefFunction(L, 1));
    return 1;
}

int Run(lua_State *L)
{
    const int id = static_cast<int>(luaL_checkinteger(L, 1));
    // For t.run(7, a, b) the top is 3, so count is 2; removing the id leaves just a and b on the
    // stack as the handler's arguments.
    const int count = lua_gettop(L) - 1;
    lua_remove(L, 1);
    const int result = ScriptExtention::RunLuaHandler(L, id, count);
    lua_pushinteger(L, result);
    return 1;
}

int WaitFile(lua_State *L)
{
    const QString path = QString::fromUtf8(luaL_checkstring(L, 1));
    // Polls once a millisecond with no timeout, holding the extension thread until some other
    // party creates the file.
    while (!QFileInfo::exists(path))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 0;
}

int Sleep(lua_State *L)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(luaL_checkinteger(L, 1)));
    return 0;
}

std::function<void()> &UiEchoHook()
{
    static std::function<void()> hook;
    return hook;
}

int UiEcho(lua_State *L)
{
    // The argument is converted to a variant here, while the Lua stack is at hand, and captured by
    // value, so the handed-over closure touches no Lua state.
    const lua_Integer token = BeginWait(L);
    HandOverWait(L, token, [value = LuaToVariant(L, 1)] {
        // The hook starts empty, and the call is skipped until a test sets one.
        if (UiEchoHook())
            UiEchoHook()();
        return PushVariantResult(value);
    });
    return FinishWait(L, token);
}

int OpenTestLibrary(lua_State *L)
{
    // The array ends with the null pair that luaL_newlib needs to find its end.
    static const luaL_Reg functions[] = {
        { "report", Report },
        { "done", Done },
        { "ref", Ref },
        { "run", Run },
        { "wait_file", WaitFile },
        { "sleep", Sleep },
        { "ui_echo", UiEcho },
        { nullptr, nullptr },
    };
    luaL_newlib(L, functions);
    return 1;
}

} // namespace

ScriptLibrary TestLibrary()
{
    return { "t", &OpenTestLibrary };
}

void SetUiEchoHook(std::function<void()> hook)
{
    UiEchoHook() = std::move(hook);
}

bool WaitUntil(const std::function<bool()> &done, int timeoutMs)
{
    // qWaitFor keeps processing events while it waits, so queued work such as a reload can
    // complete during the wait; the result is whether done held before the timeout.
    return QTest::qWaitFor(done, timeoutMs);
}

} // namespace silk::test
