// The library `system`: the platform, files, the clock and processes.
#include "scriptextention.h"
#include "scriptfiles.h"
#include "scriptlibraries_p.h"
#include "scriptvalues.h"
#include "uicall.h"

#include <QFile>

#include <chrono>
#include <thread>

#include <signal.h>
#include <unistd.h>

namespace silk::script {

namespace {

// A sleeping extension thread looks this often whether it should stop.
constexpr auto kSleepSlice = std::chrono::milliseconds(20);

int Type(lua_State *L)
{
    lua_pushliteral(L, "Linux");
    return 1;
}

int File(lua_State *L)
{
    if (lua_type(L, 1) != LUA_TSTRING)
        return 0;
    // Pushing may raise (memory): the bytes are held by the result only,
    // which ReturnResults releases first.
    CompletionPush result;
    {
        std::optional<QByteArray> bytes = ReadScriptFile(QFile::decodeName(lua_tostring(L, 1)), "[system.file]");
        if (bytes)
            result = StringResult(std::move(*bytes));
    }
    return ReturnResults(L, std::move(result));
}

// True and the value when argument `index` is a number with an exact
// integer value.
bool IntegerArgument(lua_State *L, int index, lua_Integer *value)
{
    int exact = 0;
    *value = lua_tointegerx(L, index, &exact);
    return lua_type(L, index) == LUA_TNUMBER && exact;
}

int Sleep(lua_State *L)
{
    lua_Integer seconds = 0;
    if (!IntegerArgument(L, 1, &seconds) || seconds <= 0)
        return 0;
    const ScriptExtention *extension = ScriptExtention::FromState(L);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (extension && extension->isStopRequested())
            break;
        std::this_thread::sleep_for(kSleepSlice);
    }
    return 0;
}

int Time(lua_State *L)
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    lua_pushinteger(L, std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
    return 1;
}

int GetPid(lua_State *L)
{
    lua_pushinteger(L, getpid());
    return 1;
}

// A process id a script may name: positive and a pid_t. 0 and negative
// values are process groups to kill(2), -1 every process of the user.
bool ProcessArgument(lua_State *L, pid_t *pid)
{
    lua_Integer value = 0;
    if (!IntegerArgument(L, 1, &value) || value <= 0 || value > INT32_MAX)
        return false;
    *pid = static_cast<pid_t>(value);
    return true;
}

int Kill(lua_State *L)
{
    pid_t pid = 0;
    lua_pushboolean(L, ProcessArgument(L, &pid) && kill(pid, SIGKILL) == 0);
    return 1;
}

int IsPidValid(lua_State *L)
{
    pid_t pid = 0;
    lua_pushboolean(L, ProcessArgument(L, &pid) && kill(pid, 0) == 0);
    return 1;
}

// A program on Linux has no console window of its own to hide.
int HideConsole(lua_State *)
{
    return 0;
}

} // namespace

int OpenSystemLibrary(lua_State *L)
{
    static const luaL_Reg functions[] = {
        { "type", Type },
        { "file", File },
        { "sleep", Sleep },
        { "time", Time },
        { "getpid", GetPid },
        { "kill", Kill },
        { "is_pid_valid", IsPidValid },
        { "hide_console", HideConsole },
        { nullptr, nullptr },
    };
    luaL_newlib(L, functions);
    return 1;
}

} // namespace silk::script
