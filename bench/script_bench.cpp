// Script events: the broadcast's cost on the UI thread with 0, 1 and 4
// extensions, and 10,000 key events delivered to an extension on the
// extension thread against the floor, the same Lua handler called directly
// from C on one thread. Also what the stop hook every state carries costs a
// busy Lua loop.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <thread>

#include "benchgui.h"
#include "scriptsystem.h"

namespace {

std::atomic<long> g_delivered { 0 };

int Count(lua_State *)
{
    g_delivered.fetch_add(1, std::memory_order_relaxed);
    return 0;
}

int OpenBenchLibrary(lua_State *L)
{
    static const luaL_Reg functions[] = { { "count", Count }, { nullptr, nullptr } };
    luaL_newlib(L, functions);
    return 1;
}

// What a typical extension does with a key event: look at it, count it.
const char *kHandler = R"(
event = {}
function event.on_event(name, modifiers, key)
    if name == "document.key.press" and modifiers and key then
        b.count()
    end
end
)";

// A script system over `count` copies of the handler extension, all loaded.
class Extensions
{
public:
    explicit Extensions(int count)
    {
        for (int i = 0; i < count; ++i) {
            const QString dir = dir_.filePath(QString("extensions/e%1").arg(i));
            QDir().mkpath(dir + "/src");
            QFile(dir + "/package.lua").open(QIODevice::WriteOnly);
            QFile script(dir + "/src/extension.lua");
            script.open(QIODevice::WriteOnly);
            script.write(kHandler);
        }
        system_.setBases({ dir_.path() });
        system_.addLibrary({ "b", &OpenBenchLibrary });
        system_.init();
    }
    ~Extensions() { system_.shutdown(); }

    silk::ScriptSystem &system() { return system_; }

private:
    QTemporaryDir dir_;
    silk::ScriptSystem system_;
};

void WaitForDelivered(long count)
{
    while (g_delivered.load(std::memory_order_relaxed) < count)
        std::this_thread::yield();
}

void BM_Broadcast(benchmark::State &state)
{
    if (!pennaro::bench::EnsureGuiApplication(state))
        return;
    const int extensions = static_cast<int>(state.range(0));
    Extensions host(extensions);
    g_delivered = 0;
    long sent = 0;
    for (auto _ : state) {
        host.system().dispatchEventNumbers(QStringLiteral("document.key.press"), { 67108864, 65 });
        // Kept well below the backlog limits, outside the timing.
        if (++sent % 256 == 0) {
            state.PauseTiming();
            WaitForDelivered(sent * extensions);
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Broadcast)->Arg(0)->Arg(1)->Arg(4)->Unit(benchmark::kNanosecond);

constexpr long kKeyEvents = 10000;

void BM_DeliverKeyEvents(benchmark::State &state)
{
    if (!pennaro::bench::EnsureGuiApplication(state))
        return;
    Extensions host(1);
    for (auto _ : state) {
        g_delivered = 0;
        for (long i = 0; i < kKeyEvents; ++i)
            host.system().dispatchEventNumbers(QStringLiteral("document.key.press"), { 0, i });
        WaitForDelivered(kKeyEvents);
    }
    state.SetItemsProcessed(state.iterations() * kKeyEvents);
}
BENCHMARK(BM_DeliverKeyEvents)->Unit(benchmark::kMillisecond);

// Reference: the same handler called from C on one thread, no queue.
void BM_DirectLuaCalls(benchmark::State &state)
{
    lua_State *L = luaL_newstate();
    luaL_openlibs(L);
    luaL_requiref(L, "b", &OpenBenchLibrary, 1);
    luaL_dostring(L, kHandler);
    for (auto _ : state) {
        for (long i = 0; i < kKeyEvents; ++i) {
            lua_getglobal(L, "event");
            lua_getfield(L, -1, "on_event");
            lua_pushstring(L, "document.key.press");
            lua_pushinteger(L, 0);
            lua_pushinteger(L, i);
            lua_pcall(L, 3, 0, 0);
            lua_settop(L, 0);
        }
    }
    lua_close(L);
    state.SetItemsProcessed(state.iterations() * kKeyEvents);
}
BENCHMARK(BM_DirectLuaCalls)->Unit(benchmark::kMillisecond);

void NoHook(lua_State *, lua_Debug *) {}

// A busy loop with (1) and without (0) a count hook like the stop hook.
void BM_LuaLoop(benchmark::State &state)
{
    lua_State *L = luaL_newstate();
    luaL_openlibs(L);
    if (state.range(0))
        lua_sethook(L, NoHook, LUA_MASKCOUNT, 1000);
    luaL_loadstring(L, "local t = {} for i = 1, 1000000 do t[(i % 1000) + 1] = i end");
    for (auto _ : state) {
        lua_pushvalue(L, -1);
        lua_pcall(L, 0, 0, 0);
    }
    lua_close(L);
}
BENCHMARK(BM_LuaLoop)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
