#pragma once

#include <lua.hpp>
#include <uv.h>

#include <cstdint>

namespace silk::script {

// A timer on an extension's own libuv loop, which the extension thread runs
// once per pass. On expiry it calls its handler (a function reference id,
// see functionrefs.h) on the extension's main state with no arguments,
// through ScriptExtention::RunLuaHandler, which logs a raising handler; a
// repeating timer keeps running after such an error.
//
// Records are owned by their state's TimerSet and freed with it when the
// state closes; scripts never free them, since a timer a script drops keeps
// firing. Extension thread only.
class UVTimer
{
public:
    UVTimer(uv_loop_t *loop, lua_State *mainState, int handler);
    UVTimer(const UVTimer &) = delete;
    UVTimer &operator=(const UVTimer &) = delete;

    // Starts the timer: first expiry after `timeout` ms, then every `repeat`
    // ms (0: once). False (logged) when libuv refuses.
    bool start(std::int64_t timeout, std::int64_t repeat);
    // Stops and closes the timer; its handle is freed once the loop has
    // closed it. The handler and loop are cleared; a second call does
    // nothing. Safe inside the handler.
    void stop();
    bool isStopped() const { return timer_ == nullptr; }

private:
    static void OnExpiry(uv_timer_t *timer);

    uv_timer_t *timer_ = nullptr;
    int handler_ = 0;
    uv_loop_t *loop_ = nullptr;
    lua_State *state_ = nullptr;
};

} // namespace silk::script
