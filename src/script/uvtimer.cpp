// UVTimer, the library `timer` and qt.createTimer: timers on the calling
// extension's own loop.
#include "uvtimer.h"

#include "functionrefs.h"
#include "luabinding.h"
#include "scriptextention.h"
#include "scriptlibraries_p.h"

#include <QDebug>

#include <memory>
#include <unordered_set>
#include <vector>

namespace silk::script {

namespace {

constexpr const char *kTimerClass = "UVTimer";
constexpr const char *kTimerSetKey = "pennaro.timers";

void FreeHandle(uv_handle_t *handle)
{
    delete reinterpret_cast<uv_timer_t *>(handle);
}

} // namespace

// ---------------------------------------------------------------------------
// UVTimer

UVTimer::UVTimer(uv_loop_t *loop, lua_State *mainState, int handler)
    : handler_(handler)
    , loop_(loop)
    , state_(mainState)
{
}

bool UVTimer::start(std::int64_t timeout, std::int64_t repeat)
{
    auto *timer = new uv_timer_t;
    if (const int error = uv_timer_init(loop_, timer)) {
        qWarning() << "[UVTimer] timer failed:" << uv_strerror(error);
        delete timer;
        return false;
    }
    timer->data = this;
    timer_ = timer;
    // Widened with their sign, as before: a negative timeout is so far off
    // that libuv clamps it and the timer never fires.
    uv_timer_start(timer, &UVTimer::OnExpiry, static_cast<std::uint64_t>(timeout),
        static_cast<std::uint64_t>(repeat));
    return true;
}

void UVTimer::stop()
{
    if (!timer_)
        return;
    uv_timer_stop(timer_);
    timer_->data = nullptr;
    uv_close(reinterpret_cast<uv_handle_t *>(timer_), &FreeHandle);
    timer_ = nullptr;
    handler_ = 0;
    loop_ = nullptr;
}

void UVTimer::OnExpiry(uv_timer_t *timer)
{
    auto *self = static_cast<UVTimer *>(timer->data);
    if (!self)
        return;
    const bool once = uv_timer_get_repeat(timer) == 0;
    ScriptExtention::RunLuaHandler(self->state_, self->handler_, 0);
    // The handler may have stopped this timer; then its handle is closing.
    if (once && self->timer_ == timer) {
        timer->data = nullptr;
        uv_timer_stop(timer);
    }
}

// ---------------------------------------------------------------------------
// The state's timers

namespace {

// Every timer record of one state, kept in its registry with a collector,
// so that closing the state stops and frees them all: a dropped timer is
// never collected before that. `started` are the handles `timer.start`
// gave out; `timer.stop` accepts only those.
struct TimerSet
{
    std::vector<std::unique_ptr<UVTimer>> timers;
    std::unordered_set<const UVTimer *> started;
};

int CollectTimerSet(lua_State *L)
{
    auto *set = static_cast<TimerSet *>(lua_touserdata(L, 1));
    for (const std::unique_ptr<UVTimer> &timer : set->timers)
        timer->stop();
    set->~TimerSet();
    return 0;
}

TimerSet *TimersOf(lua_State *L)
{
    if (lua_getfield(L, LUA_REGISTRYINDEX, kTimerSetKey) == LUA_TUSERDATA) {
        auto *set = static_cast<TimerSet *>(lua_touserdata(L, -1));
        lua_pop(L, 1);
        return set;
    }
    lua_pop(L, 1);
    void *memory = lua_newuserdata(L, sizeof(TimerSet));
    if (luaL_newmetatable(L, kTimerSetKey)) {
        lua_pushcfunction(L, &CollectTimerSet);
        lua_setfield(L, -2, "__gc");
    }
    auto *set = new (memory) TimerSet;
    lua_setmetatable(L, -2);
    lua_setfield(L, LUA_REGISTRYINDEX, kTimerSetKey);
    return set;
}

// Makes and starts a timer on the calling extension's loop; null (logged)
// when the state has no extension or loop.
UVTimer *StartTimer(lua_State *L, std::int64_t timeout, std::int64_t repeat, int handler)
{
    ScriptExtention *extension = ScriptExtention::FromState(L);
    if (!extension || !extension->loop()) {
        qWarning() << "[UVTimer] no event loop for this state; timer not started";
        return nullptr;
    }
    TimerSet *set = TimersOf(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_MAINTHREAD);
    lua_State *mainState = lua_tothread(L, -1);
    lua_pop(L, 1);
    set->timers.push_back(std::make_unique<UVTimer>(extension->loop(), mainState, handler));
    UVTimer *timer = set->timers.back().get();
    return timer->start(timeout, repeat) ? timer : nullptr;
}

std::int64_t Milliseconds(double value)
{
    if (!(value > -9.2e18 && value < 9.2e18))
        return value > 0 ? INT64_MAX : INT64_MIN;
    return static_cast<std::int64_t>(value);
}

int Stop(lua_State *L)
{
    auto *timer = CheckSelf<UVTimer>(L, kTimerClass, "Stop");
    CheckNoMore(L, 1, "Stop");
    timer->stop();
    return 0;
}

int TimerStart(lua_State *L)
{
    const std::int64_t timeout = Milliseconds(luaL_checknumber(L, 1));
    const std::int64_t repeat = Milliseconds(luaL_checknumber(L, 2));
    const int handler = RefFunction(L, 3);
    UVTimer *timer = StartTimer(L, timeout, repeat, handler);
    if (!timer)
        return 0;
    TimersOf(L)->started.insert(timer);
    lua_pushlightuserdata(L, timer);
    return 1;
}

int TimerStop(lua_State *L)
{
    const TimerSet *set = TimersOf(L);
    auto *timer = static_cast<UVTimer *>(lua_touserdata(L, 1));
    if (lua_islightuserdata(L, 1) && set->started.count(timer))
        timer->stop();
    return 0;
}

} // namespace

void DeclareUVTimerClass(lua_State *L)
{
    static const luaL_Reg methods[] = {
        { "Stop", Stop },
        { nullptr, nullptr },
    };
    DeclareClass(L, kTimerClass, methods);
}

int OpenTimerLibrary(lua_State *L)
{
    static const luaL_Reg functions[] = {
        { "start", TimerStart },
        { "stop", TimerStop },
        { nullptr, nullptr },
    };
    luaL_newlib(L, functions);
    return 1;
}

int QtCreateTimer(lua_State *L)
{
    const auto timeout = static_cast<std::int32_t>(lua_tointegerx(L, 2, nullptr));
    const auto repeat = static_cast<std::int32_t>(lua_tointegerx(L, 3, nullptr));
    const int handler = RefFunction(L, 4);
    const bool hasExtension = lua_getglobal(L, "EXTENTION_OBJECT") != LUA_TNIL;
    lua_pop(L, 1);
    if (!hasExtension)
        return 0;
    UVTimer *timer = StartTimer(L, timeout, repeat, handler);
    if (!timer)
        return 0;
    PushBox(L, kTimerClass, timer);
    return 1;
}

} // namespace silk::script
