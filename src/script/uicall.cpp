/*
 * Implements waiting calls: a library function registers its coroutine under a fresh token in a
 * registry table, hands a closure to the UI thread and yields, and the UI side's answer comes back
 * as a completion that resumes the coroutine. The token ties the two halves together, and
 * ContinueAfterWait removes its entry whenever the coroutine resumes, so a completion arriving
 * afterwards finds nothing and is dropped. Completions travel to the owning extension's task queue
 * through its ScriptSystem, or to the test route for states without an extension. The routes sit
 * in a global guarded by a mutex and are copied out on each use.
 */
#include "uicall.h"

#include "luaprotect_p.h"
#include "scriptextention.h"
#include "scriptsystem.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPointer>

#include <atomic>
#include <mutex>

namespace silk {

using script::ErrorText;
using script::ProtectedCall;

namespace {

// Registry table: token -> waiting coroutine. The entry anchors the
// coroutine until its continuation runs.
constexpr const char *kWaitingKey = "pennaro.waiting";

// Tokens start at 1, because 0 means the caller could not yield; the counter is atomic since any
// thread calling BeginWait draws from it.
std::atomic<lua_Integer> g_last_token { 0 };

std::mutex g_routes_mutex;
UiCallRoutes g_routes;

// Returns a copy so a caller invokes the route functions without holding the mutex.
UiCallRoutes Routes()
{
    std::lock_guard<std::mutex> lock(g_routes_mutex);
    return g_routes;
}

// Leaves the table on the stack, creating and registering it on first use; anything that is not a
// table under the key is replaced.
void PushWaitingTable(lua_State *L)
{
    if (lua_getfield(L, LUA_REGISTRYINDEX, kWaitingKey) == LUA_TTABLE)
        return;
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_REGISTRYINDEX, kWaitingKey);
}

// Runs when the coroutine is resumed, by its completion or by the script:
// either way the call no longer waits, and a later completion must find
// nothing. Its results are the values the coroutine was resumed with.
int ContinueAfterWait(lua_State *L, int, lua_KContext token)
{
    // FinishWait cleared the stack before yielding, so everything here is what the coroutine was
    // resumed with.
    const int results = lua_gettop(L);
    PushWaitingTable(L);
    lua_pushnil(L);
    // Storing nil removes the anchor, whichever side resumed the coroutine, so a later completion
    // for this token finds no entry.
    lua_rawseti(L, -2, static_cast<lua_Integer>(token));
    lua_pop(L, 1);
    return results;
}

lua_State *MainThreadOf(lua_State *L)
{
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_MAINTHREAD);
    lua_State *main = lua_tothread(L, -1);
    lua_pop(L, 1);
    return main;
}

// Where the completions of `L`'s calls go: the owning extension's task
// queue (dropped there when the extension is gone), or the test seam.
std::function<void(std::function<void(lua_State *)>)> CompletionRoute(lua_State *L)
{
    ScriptExtention *extension = ScriptExtention::FromState(L);
    if (!extension) {
        // The main thread is captured now and the test route is looked up only when the completion
        // is delivered.
        lua_State *main = MainThreadOf(L);
        return [main](std::function<void(lua_State *)> task) {
            const UiCallRoutes routes = Routes();
            if (routes.completions)
                routes.completions([main, task = std::move(task)] { task(main); });
            else
                qDebug() << "[ScriptSystem] completion dropped: the state has no extension";
        };
    }
    // QPointer lets a completion posted after the ScriptSystem is destroyed be dropped instead of
    // used; the extension is named by id, so postTask looks up its owner when the task runs.
    QPointer<ScriptSystem> system(extension->system());
    const qint64 id = extension->id();
    return [system, id](std::function<void(lua_State *)> task) {
        if (!system) {
            qDebug() << "[ScriptSystem] completion dropped: the script system is gone";
            return;
        }
        system->postTask(id, [task = std::move(task)](ScriptExtention *owner) { task(owner->state()); });
    };
}

// The coroutine waiting under `token`, when it is still suspended there.
lua_State *WaitingCoroutine(lua_State *L, lua_Integer token)
{
    PushWaitingTable(L);
    lua_rawgeti(L, -1, token);
    lua_State *coroutine = lua_tothread(L, -1);
    lua_pop(L, 2);
    // The status check rejects a coroutine that finished or is running; one the script resumed and
    // that is now suspended elsewhere was already removed by ContinueAfterWait.
    return coroutine && lua_status(coroutine) == LUA_YIELD ? coroutine : nullptr;
}

void LogResumeError(lua_State *main, lua_State *coroutine)
{
    // The error value is the top of the failed coroutine's stack.
    qDebug().noquote() << "[lua][error]" << ErrorText(coroutine, -1);
    QString error;
    // The traceback is built under protection on the main thread because luaL_traceback may raise
    // on memory; it leaves one string there.
    const bool traced = ProtectedCall(
        main,
        [coroutine](lua_State *M) {
            luaL_traceback(M, coroutine, nullptr, 0);
            return 1;
        },
        &error, 1);
    if (!traced) {
        qDebug().noquote() << "[lua][error] no traceback:" << error;
        return;
    }
    qDebug().noquote() << ErrorText(main, -1);
    // Removes the traceback string so the main thread's stack is as it was.
    lua_pop(main, 1);
}

} // namespace

// The test route wins; otherwise the task is queued on the application object, whose event loop
// runs it on the UI thread.
void RunOnUiThread(std::function<void()> task)
{
    const UiCallRoutes routes = Routes();
    if (routes.runOnUi) {
        routes.runOnUi(std::move(task));
        return;
    }
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        qWarning() << "[ScriptSystem] no application object: UI task dropped";
        return;
    }
    QMetaObject::invokeMethod(app, std::move(task), Qt::QueuedConnection);
}

lua_Integer BeginWait(lua_State *L)
{
    // Returns 0 without touching the registry, so nothing is anchored for a call that cannot
    // suspend.
    if (!lua_isyieldable(L))
        return 0;
    const lua_Integer token = ++g_last_token;
    PushWaitingTable(L);
    lua_pushthread(L);
    // The coroutine is stored as the value under its token, which keeps it from being collected
    // while it waits.
    lua_rawseti(L, -2, token);
    lua_pop(L, 1);
    return token;
}

void HandOverWait(lua_State *L, lua_Integer token, UiWork work)
{
    // Adapts immediate work: the answer is given at once, on the UI thread, with the work's
    // result.
    HandOverWaitForAnswer(L, token, [work = std::move(work)](const UiAnswer &answer) { answer(work()); });
}

void HandOverWaitForAnswer(lua_State *L, lua_Integer token, UiStart start, WaitDropped dropped)
{
    // The route is resolved here, on the extension thread while L is valid, because the closure
    // below runs on the UI thread, where L must not be touched.
    UiAnswer answer = [route = CompletionRoute(L), token, dropped = std::move(dropped)](CompletionPush push) {
        route([token, push = std::move(push), dropped](lua_State *main) {
            CompleteWait(main, token, push, dropped);
        });
    };
    RunOnUiThread([start = std::move(start), answer = std::move(answer)] { start(answer); });
}

int FinishWait(lua_State *L, lua_Integer token)
{
    lua_settop(L, 0);
    if (token == 0)
        return lua_yield(L, 0); // raises: no coroutine to suspend
    // The token travels as the continuation context, so ContinueAfterWait knows which entry to
    // clear.
    return lua_yieldk(L, 0, static_cast<lua_KContext>(token), &ContinueAfterWait);
}

int WaitOnUi(lua_State *L, UiWork work)
{
    const lua_Integer token = BeginWait(L);
    HandOverWait(L, token, std::move(work));
    return FinishWait(L, token);
}

void CompleteWait(lua_State *mainState, lua_Integer token, const CompletionPush &push,
    const WaitDropped &dropped)
{
    if (!mainState)
        return;
    // With token 0 the UI work has already run for its effect, and nothing was suspended.
    if (token == 0) {
        qDebug() << "[ScriptSystem] completion dropped: the call was made outside a coroutine";
        if (dropped)
            dropped(lua_status(mainState));
        return;
    }
    lua_State *coroutine = nullptr;
    int count = 0;
    QString error;
    // The results are built on the main thread under protection, because push may raise on memory,
    // and are then moved across to the coroutine.
    const bool pushed = ProtectedCall(
        mainState,
        [token, &push, &coroutine, &count](lua_State *M) {
            coroutine = WaitingCoroutine(M, token);
            if (!coroutine)
                return 0;
            const int top = lua_gettop(M);
            if (push)
                push(M);
            count = lua_gettop(M) - top;
            // Reserves room for the results plus LUA_MINSTACK; a failure raises inside the
            // protected call and is logged as a failed completion.
            if (!lua_checkstack(coroutine, count + LUA_MINSTACK))
                return luaL_error(M, "too many results");
            lua_xmove(M, coroutine, count);
            return 0;
        },
        &error);
    if (!pushed) {
        qWarning().noquote() << "[ScriptSystem] completion failed:" << error;
        return;
    }
    if (!coroutine) {
        qDebug() << "[ScriptSystem] completion dropped: the coroutine no longer waits";
        if (dropped)
            dropped(lua_status(mainState));
        return;
    }
    // The count values become ContinueAfterWait's results and therefore the value the waiting call
    // returns in the script.
    const int status = lua_resume(coroutine, nullptr, count);
    // LUA_YIELD is the normal case of a coroutine that suspended again, for example at its next
    // waiting call.
    if (status != LUA_OK && status != LUA_YIELD)
        LogResumeError(mainState, coroutine);
    // Values it yielded or returned to nobody.
    lua_settop(coroutine, 0);
}

void SetUiCallRoutesForTesting(UiCallRoutes routes)
{
    std::lock_guard<std::mutex> lock(g_routes_mutex);
    // Empty members make Routes() return functions that test false, which restores the real paths.
    g_routes = std::move(routes);
}

} // namespace silk
