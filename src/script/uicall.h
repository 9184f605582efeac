#pragma once

// How the script libraries cross from the extension thread to the UI thread
// and back. A library function is one of three kinds:
//   direct   it works on the extension thread and returns its results;
//   posted   it hands a closure to the UI thread (RunOnUiThread) and returns
//            no value;
//   waiting  it hands a closure to the UI thread and suspends the calling
//            coroutine; the closure's result comes back as a completion on
//            the extension thread, which resumes the coroutine with it.
//
// A waiting function is written in three statements, so that no C++ object
// is alive while Lua may raise or yield (both leave the C function by
// longjmp):
//
//     int qml_helper_getProperty(lua_State *L)
//     {
//         const char *name = luaL_checkstring(L, 1);     // Lua reads: may raise
//         const lua_Integer token = BeginWait(L);        // may raise
//         HandOverWait(L, token, [name = QString::fromUtf8(name)] {
//             ...                                        // UI thread
//             return PushVariantResult(value);
//         });                                            // no Lua call
//         return FinishWait(L, token);                   // yields
//     }
//
// Closures own copies of everything they use and never touch Lua; only
// completions do, on the extension thread.
//
// A completion resumes its coroutine only when the extension still exists,
// the call's token is still registered (the coroutine was not resumed by the
// script meanwhile) and the coroutine is suspended; otherwise it is dropped
// with a debug line. The coroutine is anchored while it waits, so a script
// that drops it does not free it under the completion.

#include <lua.hpp>

#include <functional>

namespace silk {

// Pushes a waiting call's results onto the given state and returns how many.
// Runs on the extension thread under protection; it may raise (memory), and
// must not yield. An empty one means "no results".
using CompletionPush = std::function<int(lua_State *)>;
// The UI-thread part of a waiting call.
using UiWork = std::function<CompletionPush()>;
// The UI-thread part of a waiting call whose answer comes later (a network
// reply): it starts the work and hands `answer` on to what finishes it,
// which calls it exactly once, on the UI thread. A call whose answer never
// comes keeps its coroutine waiting, so what it starts must time out.
using UiAnswer = std::function<void(CompletionPush)>;
using UiStart = std::function<void(const UiAnswer &answer)>;
// Extension thread: told, instead of a resume, that an answer found no
// coroutine waiting for it (the call was made outside a coroutine, or the
// script resumed it itself), with the Lua status of the state's main thread,
// where such calls are made. Must not call into Lua.
using WaitDropped = std::function<void(int status)>;

// Hands `task` to the UI thread: it runs later in the UI thread's event
// loop, tasks in the order handed over. Any thread; never blocks. Without an
// application object the task is dropped with a warning.
void RunOnUiThread(std::function<void()> task);

// Extension thread, inside a library function. Registers the coroutine `L`
// as waiting and returns the call's token; 0 when `L` cannot yield (the
// main state, a C-call boundary), which FinishWait then reports.
lua_Integer BeginWait(lua_State *L);
// Hands `work` to the UI thread; its result is posted back as a completion
// for the coroutine registered under `token`. Raises nothing. With token
// 0 the work still runs (a script may rely on its effect) and its result is
// dropped.
void HandOverWait(lua_State *L, lua_Integer token, UiWork work);
// The same for work whose answer comes later; `dropped` (may be empty) hears
// of an answer that found nobody waiting.
void HandOverWaitForAnswer(lua_State *L, lua_Integer token, UiStart start, WaitDropped dropped = {});
// Suspends the coroutine with no values; with token 0, raises Lua's error
// for a yield outside a coroutine. Use as `return FinishWait(L, token);`.
int FinishWait(lua_State *L, lua_Integer token);

// The three statements of a waiting function in one, for work that needs
// no Lua value beyond its arguments, read before the call: `work` is moved
// onward before the coroutine yields, so the yield skips nothing that owns
// memory (only a memory error in BeginWait would leave it). Use as
// `return WaitOnUi(L, [...] { ... });`.
int WaitOnUi(lua_State *L, UiWork work);

// Direct functions that read what the UI thread owns (the notebook model)
// cross as well, but wait for the answer, so they work outside coroutines
// too. Any thread: runs `work` on the UI thread and gives its result, at
// once when called there (or when there is no application object). Waits
// at most kUiReadTimeoutMs, and less once the calling extension's thread is
// asked to stop; then the result is empty (no values) and a warning is
// logged, and the work, should it still run, has its result dropped. Calls
// nothing in Lua and raises nothing.
constexpr int kUiReadTimeoutMs = 2000;
CompletionPush ReadOnUiThread(lua_State *L, UiWork work);

// The end of a direct function: pushes what `push` gives, under protection,
// and returns the count (0 for an empty one). `push` is released before a
// Lua error (memory) is raised, so nothing leaks. Use as
// `return ReturnResults(L, ...);` after every argument has been read.
int ReturnResults(lua_State *L, CompletionPush &&push);

// Extension thread: resumes the coroutine waiting under `token` in the
// state whose main thread is `mainState` with what `push` gives (see
// above). A raising resumed coroutine is logged with a traceback. Called by
// the completion tasks; exposed for the tests, which run completions by hand.
// `dropped` (may be empty) hears of a completion that found nobody waiting.
void CompleteWait(lua_State *mainState, lua_Integer token, const CompletionPush &push,
    const WaitDropped &dropped = {});

// Test seams, for states no extension owns. `runOnUi` replaces the queued
// invocation on the application object; `completions` receives every
// completion of such a state (a closure that calls CompleteWait) instead of
// dropping it, so that a test can run it when it likes. Empty functions
// restore the real behaviour.
struct UiCallRoutes
{
    std::function<void(std::function<void()>)> runOnUi;
    std::function<void(std::function<void()>)> completions;
};
void SetUiCallRoutesForTesting(UiCallRoutes routes);

} // namespace silk
