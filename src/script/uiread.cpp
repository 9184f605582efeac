// Direct functions that read on the UI thread: ReadOnUiThread and
// ReturnResults (uicall.h).
#include "scriptextention.h"
#include "uicall.h"

#include <QCoreApplication>
#include <QDebug>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace silk {

namespace {

// A waiting extension thread looks this often whether it should stop.
constexpr auto kStopSlice = std::chrono::milliseconds(20);

// Shared by the waiting thread and the UI closure, which may outlive the
// wait.
struct UiReadSlot
{
    // Guarded by the mutex; held through a shared_ptr so the UI closure can still write after the
    // reader has given up.
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false;
    CompletionPush result;
};

bool IsUiThread()
{
    QCoreApplication *app = QCoreApplication::instance();
    // Without an application object the current thread counts as the UI thread, so the work runs
    // inline.
    return !app || QThread::currentThread() == app->thread();
}

int PushHeld(lua_State *L)
{
    // The pointer refers to `held` in ReturnResults, alive for the whole protected call; popping
    // it leaves push an empty stack.
    const auto *push = static_cast<const CompletionPush *>(lua_touserdata(L, 1));
    lua_pop(L, 1);
    return (*push)(L);
}

} // namespace

CompletionPush ReadOnUiThread(lua_State *L, UiWork work)
{
    // Waiting here would block the thread that has to run the queued work, so it runs inline.
    if (IsUiThread())
        return work();
    auto slot = std::make_shared<UiReadSlot>();
    RunOnUiThread([slot, work = std::move(work)] {
        CompletionPush result = work();
        std::lock_guard<std::mutex> lock(slot->mutex);
        slot->result = std::move(result);
        slot->done = true;
        slot->answered.notify_all();
    });
    const ScriptExtention *extension = ScriptExtention::FromState(L);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kUiReadTimeoutMs);
    std::unique_lock<std::mutex> lock(slot->mutex);
    // Waiting in 20 ms slices lets a stop request end the wait within about one slice instead of
    // after the full 2000 ms.
    while (!slot->done && std::chrono::steady_clock::now() < until) {
        if (extension && extension->isStopRequested())
            break;
        slot->answered.wait_for(lock, kStopSlice);
    }
    if (!slot->done) {
        qWarning() << "[ScriptSystem] the UI thread did not answer a read in time; no result";
        return {};
    }
    return std::move(slot->result);
}

int ReturnResults(lua_State *L, CompletionPush &&push)
{
    const int top = lua_gettop(L);
    int status = LUA_OK;
    {
        // `held` lives in this block, so it is destroyed before lua_error leaves the function by
        // longjmp.
        const CompletionPush held = std::move(push);
        if (!held)
            return 0;
        if (!lua_checkstack(L, 2))
            return 0;
        lua_pushcfunction(L, &PushHeld);
        lua_pushlightuserdata(L, const_cast<CompletionPush *>(&held));
        // A memory error from push is caught here and raised again only after the block has
        // released `held`.
        status = lua_pcall(L, 1, LUA_MULTRET, 0);
    }
    if (status != LUA_OK)
        return lua_error(L);
    // The count of values push left above the original top.
    return lua_gettop(L) - top;
}

} // namespace silk
