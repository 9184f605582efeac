// The library `system`: the platform, files, the clock and processes.
#include "scriptextention.h"
#include "scriptlibraries_p.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include <signal.h>
#include <unistd.h>

namespace silk::script {

namespace {

constexpr const char *kFileBox = "pennaro.system.file";
// A sleeping extension thread looks this often whether it should stop.
constexpr auto kSleepSlice = std::chrono::milliseconds(20);

int Type(lua_State *L)
{
    lua_pushliteral(L, "Linux");
    return 1;
}

// The open file lives in a box with a collector, so that an error raised
// while reading (memory) still closes it.
int CloseFileBox(lua_State *L)
{
    auto **file = static_cast<FILE **>(luaL_checkudata(L, 1, kFileBox));
    if (*file)
        std::fclose(*file);
    *file = nullptr;
    return 0;
}

int File(lua_State *L)
{
    if (lua_type(L, 1) != LUA_TSTRING)
        return 0;
    auto **file = static_cast<FILE **>(lua_newuserdata(L, sizeof(FILE *)));
    *file = nullptr;
    luaL_setmetatable(L, kFileBox);
    *file = std::fopen(lua_tostring(L, 1), "rb");
    if (!*file)
        return 0;
    luaL_Buffer buffer;
    luaL_buffinit(L, &buffer);
    std::size_t read = 0;
    while ((read = std::fread(luaL_prepbuffer(&buffer), 1, LUAL_BUFFERSIZE, *file)) > 0)
        luaL_addsize(&buffer, read);
    // A directory opens but cannot be read: nothing, as for a missing file.
    const bool failed = std::ferror(*file) != 0;
    std::fclose(*file);
    *file = nullptr;
    if (failed)
        return 0;
    luaL_pushresult(&buffer);
    return 1;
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
    if (luaL_newmetatable(L, kFileBox)) {
        lua_pushcfunction(L, &CloseFileBox);
        lua_setfield(L, -2, "__gc");
    }
    lua_pop(L, 1);
    luaL_newlib(L, functions);
    return 1;
}

} // namespace silk::script
