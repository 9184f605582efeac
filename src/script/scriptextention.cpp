/*
 * Owns one extension's Lua state and libuv loop and runs them on the extension thread. On the UI
 * thread, load and onEvent only post work to the run, tagged with the extension's id. On the
 * extension thread, loadOnThread builds a state with a capped allocator and a stop hook, opens the
 * configured libraries, sets the EXTENTION_* globals, keeps only absolute module paths plus the
 * script's own directory, runs the script and calls its global activate. Events then go to
 * event.on_event, stored handlers run through RunLuaHandler, and close ends the state before the
 * loop. Each step into Lua goes through ProtectedCall, so a Lua error is logged.
 */
#include "scriptextention.h"

#include "extensionthread.h"
#include "functionrefs.h"
#include "logging.h"
#include "luaprotect_p.h"
#include "scriptlibraries.h"
#include "scriptsystem.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <climits>

namespace silk {

using script::ErrorText;
using script::ProtectedCall;

namespace {

// Pre-incremented, so the first extension gets id 1 and 0 never names one.
std::atomic<qint64> g_last_extension_id { 0 };

// Every state carries a count hook from its creation, so that coroutines,
// which copy the hook of the thread that makes them, carry it too. It costs a
// check every so many instructions until a stop is forced; from then on it
// raises at every instruction, so that a loop that catches errors with pcall
// meets an error again at its first instruction outside the pcall.
constexpr int kHookInstructions = 1000;
// More values than a Lua stack can take.
constexpr std::size_t kMaxEventValues = 100000;

void StopHook(lua_State *L, lua_Debug *)
{
    ExtensionThread *run = ScriptExtention::FromState(L)->run();
    if (run->IsAbandoned())
        ExtensionThread::Park();
    if (!run->IsInterrupted())
        return;
    lua_sethook(L, StopHook, LUA_MASKCOUNT, 1);
    lua_pushliteral(L, "the extension thread is stopping");
    lua_error(L);
}

// Only reached if a call was left unprotected by mistake; Lua aborts after.
int Panic(lua_State *L)
{
    GetLogger()->critical("[ScriptExtention] unprotected Lua error: {}",
        ErrorText(L, -1).toUtf8().toStdString());
    GetLogger()->flush();
    return 0;
}

void CloseHandle(uv_handle_t *handle, void *)
{
    if (!uv_is_closing(handle))
        uv_close(handle, nullptr);
}

// Gives the handler's one result as an int: an exact integer or a string such as "7" gives 7,
// while 7.5 or 2^40 give 0; true gives 1 and false gives 0; any other type gives 0.
int HandlerResult(lua_State *L, int index)
{
    switch (lua_type(L, index)) {
    case LUA_TNUMBER:
    case LUA_TSTRING: {
        int exact = 0;
        const lua_Integer value = lua_tointegerx(L, index, &exact);
        return exact && value >= INT_MIN && value <= INT_MAX ? static_cast<int>(value) : 0;
    }
    case LUA_TBOOLEAN:
        return lua_toboolean(L, index) ? 1 : 0;
    default:
        return 0;
    }
}

// Only absolute templates: "./?.lua" and its kin would let the directory the
// program was started from supply modules.
QByteArray AbsoluteTemplates(const QByteArray &searchPath)
{
    // An entry is kept only if it starts with '/': "./?.lua;/opt/lua/?.lua" becomes
    // "/opt/lua/?.lua", and empty entries are dropped too.
    QByteArrayList kept;
    for (const QByteArray &entry : searchPath.split(';')) {
        if (entry.startsWith('/'))
            kept << entry;
    }
    return kept.join(';');
}

} // namespace

// The run may be null; load, postEvent and isStopRequested each check it.
ScriptExtention::ScriptExtention(ScriptSystem *system)
    : system_(system)
    , run_(system->currentRun())
    , id_(++g_last_extension_id)
{
}

ScriptExtention::~ScriptExtention()
{
    close();
}

ScriptExtention *ScriptExtention::FromState(lua_State *L)
{
    // Reads the pointer that createState stored. Lua copies the main thread's extra space into
    // each new thread, so coroutines find the same extension.
    return *static_cast<ScriptExtention **>(lua_getextraspace(L));
}

void ScriptExtention::setPath(const QString &dir)
{
    // cleanPath drops a trailing slash, so "/ext/demo/" gives path "/ext/demo" and name "demo".
    path_ = QDir::cleanPath(dir);
    name_ = QFileInfo(path_).fileName();
}

bool ScriptExtention::isStopRequested() const
{
    return run_ && run_->IsStopRequested();
}

// ---------------------------------------------------------------------------
// UI thread

void ScriptExtention::load(const QString &scriptPath)
{
    if (!run_ || !QFileInfo::exists(scriptPath))
        return;
    // The qmls directory is a sibling of the script's directory: "/ext/demo/lua/main.lua" gives
    // "/ext/demo/qmls", added as an import path before the load is posted.
    const QString qmls = QDir::cleanPath(QFileInfo(scriptPath).absolutePath() + "/../qmls");
    if (QFileInfo(qmls).isDir())
        system_->addQmlImportPath(qmls);
    run_->Post(id_, ExtensionThread::TaskKind::Load,
        [scriptPath](ScriptExtention *self) { self->loadOnThread(scriptPath); });
}

void ScriptExtention::onEvent(const QString &name, const std::vector<QString> &strings)
{
    auto event = std::make_shared<ScriptEvent>();
    // The text is turned into UTF-8 here, on the UI thread, so the extension thread needs no
    // QString.
    event->name = name.toUtf8();
    event->strings.reserve(strings.size());
    for (const QString &text : strings)
        event->strings.push_back(text.toUtf8());
    postEvent(std::move(event));
}

void ScriptExtention::onEvent(const QString &name, const std::vector<qint64> &numbers)
{
    postEvent(std::make_shared<ScriptEvent>(ScriptEvent { name.toUtf8(), {}, numbers }));
}

bool ScriptExtention::postEvent(std::shared_ptr<const ScriptEvent> event, bool isLogLine)
{
    return run_ && run_->PostEvent(id_, std::move(event), isLogLine);
}

// ---------------------------------------------------------------------------
// Loading, on the extension thread

void ScriptExtention::loadOnThread(const QString &scriptPath)
{
    // Once a state exists a second load does nothing; a failed createState leaves no state.
    if (state_ || !createState())
        return;
    // Each step logs its own failure and stops the chain; activate runs only after the script
    // itself ran.
    if (openLibraries() && initGlobals() && setModulePath(QFileInfo(scriptPath).absolutePath())
        && runScript(scriptPath))
        activate();
    // The stack is emptied whatever happened, since dispatchEventInLua expects to start at top 0.
    lua_settop(state_, 0);
}

bool ScriptExtention::createState()
{
    // The allocator is kept as a member because the state allocates through it until lua_close,
    // which the destructor body calls before members are destroyed.
    allocator_ = std::make_unique<script::CappedAllocator>(run_->config().memoryLimit);
    lua_State *L = lua_newstate(&script::CappedAllocator::Allocate, allocator_.get());
    if (!L) {
        qWarning() << "[ScriptExtention] load file error: not enough memory";
        return false;
    }
    *static_cast<ScriptExtention **>(lua_getextraspace(L)) = this;
    lua_atpanic(L, &Panic);
    lua_sethook(L, &StopHook, LUA_MASKCOUNT, kHookInstructions);
    state_ = L;
    loop_ = new uv_loop_t;
    // A loop that fails to start leaves loop_ null while loading goes on; runLoop and
    // msUntilNextTimer treat null as no timers.
    if (const int error = uv_loop_init(loop_)) {
        qWarning() << "[ScriptExtention] event loop failed:" << uv_strerror(error);
        delete loop_;
        loop_ = nullptr;
    }
    return true;
}

bool ScriptExtention::openLibraries()
{
    const std::vector<ScriptLibrary> &libraries = run_->config().libraries;
    QString error;
    // Opening the libraries can raise (memory, for one), so it runs under protection.
    const bool opened = ProtectedCall(
        state_,
        [&libraries](lua_State *L) {
            OpenScriptLibraries(L, libraries);
            return 0;
        },
        &error);
    if (!opened)
        qWarning().noquote() << "[ScriptExtention] load libraries failed:" << error;
    return opened;
}

bool ScriptExtention::setGlobal(const QString &key, const QString &value)
{
    const QByteArray keyUtf8 = key.toUtf8();
    const QByteArray valueUtf8 = value.toUtf8();
    QString error;
    const bool set = ProtectedCall(
        state_,
        [&keyUtf8, &valueUtf8](lua_State *L) {
            lua_pushglobaltable(L);
            lua_pushlstring(L, keyUtf8.constData(), static_cast<size_t>(keyUtf8.size()));
            lua_pushlstring(L, valueUtf8.constData(), static_cast<size_t>(valueUtf8.size()));
            lua_settable(L, -3);
            return 0;
        },
        &error);
    if (!set)
        qWarning().noquote() << "[ScriptExtention] set global" << key << "failed:" << error;
    return set;
}

bool ScriptExtention::initGlobals()
{
    // Any failure stops loading. EXTENTION_ID is the id in decimal, so id 3 gives "3".
    if (!setGlobal(QStringLiteral("EXTENTION_PATH"), path_)
        || !setGlobal(QStringLiteral("EXTENTION_NAME"), name_)
        || !setGlobal(QStringLiteral("EXTENTION_VERSION"), QString::fromLatin1(kVersion))
        || !setGlobal(QStringLiteral("EXTENTION_ID"), QString::number(id_)))
        return false;
    QString error;
    ScriptExtention *self = this;
    const bool set = ProtectedCall(
        state_,
        [self](lua_State *L) {
            // A light userdata is a bare pointer that Lua neither owns nor collects.
            lua_pushlightuserdata(L, self);
            lua_setglobal(L, "EXTENTION_OBJECT");
            return 0;
        },
        &error);
    if (!set)
        qWarning().noquote() << "[ScriptExtention] set global EXTENTION_OBJECT failed:" << error;
    return set;
}

bool ScriptExtention::setModulePath(const QString &sourceDir)
{
    QByteArray path;
    QByteArray cpath;
    QString error;
    const bool read = ProtectedCall(
        state_,
        [&path, &cpath](lua_State *L) {
            if (lua_getglobal(L, "package") != LUA_TTABLE)
                return luaL_error(L, "the package library is missing");
            // A path or cpath that is not a string stays empty.
            if (lua_getfield(L, -1, "path") == LUA_TSTRING)
                path.append(lua_tostring(L, -1));
            if (lua_getfield(L, -2, "cpath") == LUA_TSTRING)
                cpath.append(lua_tostring(L, -1));
            return 0;
        },
        &error);
    if (!read) {
        qWarning().noquote() << "[ScriptExtention] load path failed:" << error;
        return false;
    }
    path = AbsoluteTemplates(path);
    cpath = AbsoluteTemplates(cpath);
    // The separator and the placeholder have no escape in a search path.
    const QByteArray source = QFile::encodeName(sourceDir);
    // A ';' would split the directory into two templates, so the directory is left out and loading
    // goes on with only the absolute templates.
    if (source.contains(';') || source.contains('?'))
        qWarning().noquote() << "[ScriptExtention] load path failed: ';' or '?' in" << sourceDir;
    else
        path += (path.isEmpty() ? "" : ";") + source + "/?.lua";
    const bool written = ProtectedCall(
        state_,
        [&path, &cpath](lua_State *L) {
            if (lua_getglobal(L, "package") != LUA_TTABLE)
                return luaL_error(L, "the package library is missing");
            lua_pushlstring(L, path.constData(), static_cast<size_t>(path.size()));
            lua_setfield(L, -2, "path");
            lua_pushlstring(L, cpath.constData(), static_cast<size_t>(cpath.size()));
            lua_setfield(L, -2, "cpath");
            return 0;
        },
        &error);
    if (!written)
        qWarning().noquote() << "[ScriptExtention] load path failed:" << error;
    return written;
}

bool ScriptExtention::runScript(const QString &scriptPath)
{
    const QByteArray file = QFile::encodeName(scriptPath);
    QString error;
    const bool ran = ProtectedCall(
        state_,
        [&file](lua_State *L) {
            // A null mode accepts both text and precompiled chunks; a load failure's message
            // becomes the error text through lua_error.
            if (luaL_loadfilex(L, file.constData(), nullptr) != LUA_OK)
                return lua_error(L);
            lua_call(L, 0, 0);
            return 0;
        },
        &error);
    if (!ran)
        qWarning().noquote() << "[ScriptExtention] load file error:" << error;
    return ran;
}

void ScriptExtention::activate()
{
    const QByteArray path = path_.toUtf8();
    int type = LUA_TNONE;
    QString error;
    const bool called = ProtectedCall(
        state_,
        [&path, &type](lua_State *L) {
            // A missing activate is not an error: the call succeeds and only the type is logged.
            type = lua_getglobal(L, "activate");
            if (type != LUA_TFUNCTION)
                return 0;
            // activate gets a single table holding EXTENTION_PATH.
            lua_createtable(L, 0, 1);
            lua_pushlstring(L, path.constData(), static_cast<size_t>(path.size()));
            lua_setfield(L, -2, "EXTENTION_PATH");
            lua_call(L, 1, 0);
            return 0;
        },
        &error);
    if (!called)
        qWarning().noquote() << "[ScriptExtention] load script error:" << error;
    else if (type != LUA_TFUNCTION)
        qWarning().noquote() << "[ScriptExtention] activate not exist, lua_type" << type;
}

// ---------------------------------------------------------------------------
// Running, on the extension thread

void ScriptExtention::dispatchEventInLua(const ScriptEvent &event)
{
    // Without a state (a failed load, or after close) events are dropped.
    if (!state_)
        return;
    if (run_->IsAbandoned())
        ExtensionThread::Park();
    lua_State *L = state_;
    // The top is restored at the end, so values left behind by a handler do not build up across
    // events.
    const int top = lua_gettop(L);
    if (top != 0) {
        GetLogger()->warn("__dispatch_event ext_id:{} L:{} top {}", id_,
            static_cast<const void *>(L), top);
        GetLogger()->flush();
    }
    // The count excludes the event name, which takes the one extra slot.
    const std::size_t count = event.strings.size() + event.numbers.size();
    QString error = QStringLiteral("too many event values");
    // Over the cap, Lua is not entered and the preset error text is logged.
    const bool called = count <= kMaxEventValues
        && ProtectedCall(
            L,
            [&event, count](lua_State *L) {
                // Without an event table the event is ignored; an on_event that is not a function
                // raises inside the call and is logged.
                if (lua_getglobal(L, "event") != LUA_TTABLE)
                    return 0;
                lua_getfield(L, -1, "on_event");
                luaL_checkstack(L, static_cast<int>(count) + 1, "too many event values");
                lua_pushstring(L, event.name.constData());
                for (const QByteArray &text : event.strings)
                    lua_pushstring(L, text.constData());
                for (qint64 number : event.numbers)
                    lua_pushinteger(L, number);
                lua_call(L, static_cast<int>(count) + 1, 0);
                return 0;
            },
            &error);
    if (!called)
        qDebug().noquote() << "[ScriptExtention][onEvent]event error:" << error;
    lua_settop(L, top);
}

void ScriptExtention::runLoop()
{
    // NOWAIT makes one pass over whatever is due without blocking the extension thread.
    if (loop_)
        uv_run(loop_, UV_RUN_NOWAIT);
}

int ScriptExtention::msUntilNextTimer() const
{
    // A loop without active handles reports 0 ("nothing to wait for"),
    // which here would mean a timer is due.
    if (!loop_ || !uv_loop_alive(loop_))
        return -1;
    return uv_backend_timeout(loop_);
}

void ScriptExtention::close()
{
    // The state goes first: lua_close runs pending finalizers, which then still find the loop
    // open.
    if (state_) {
        lua_close(state_);
        state_ = nullptr;
    }
    if (!loop_)
        return;
    uv_walk(loop_, &CloseHandle, nullptr);
    // One pass runs the close callbacks of the handles closed above.
    uv_run(loop_, UV_RUN_NOWAIT);
    // While handles or requests remain, uv_loop_close fails, and the loop is not freed.
    if (uv_loop_close(loop_) == 0)
        delete loop_;
    else
        qWarning() << "[ScriptExtention] event loop still busy at close; left open";
    loop_ = nullptr;
}

// ---------------------------------------------------------------------------
// Handlers stored by reference

int ScriptExtention::RunLuaHandler(lua_State *L, int refId, int argumentCount)
{
    // The handler's arguments must already be on top of L.
    bool hasTable = true;
    QString error;
    const bool pushed = ProtectedCall(
        L,
        [refId, &hasTable](lua_State *L) {
            hasTable = PushFunctionByRefId(L, refId);
            return 1;
        },
        &error, 1);
    if (!pushed)
        qDebug().noquote() << "[lua][error]" << error;
    else if (!hasTable)
        qWarning() << "[lua][error] the function reference table is missing";
    // On failure the whole stack is cleared, arguments included, and the answer is 0.
    if (!pushed || !lua_isfunction(L, -1)) {
        lua_settop(L, 0);
        return 0;
    }
    // With two arguments the stack [a1 a2 f] becomes [f a1 a2], the order lua_pcall expects.
    lua_insert(L, -(argumentCount + 1));
    int result = 0;
    if (lua_pcall(L, argumentCount, 1, 0) == LUA_OK) {
        result = HandlerResult(L, -1);
    } else {
        qDebug().noquote() << "[lua][error]" << ErrorText(L, -1);
        // The traceback is built while the error is still on top.
        PrintLuaTraceback(L);
    }
    // The stack is always emptied, so callers must keep nothing beneath the arguments.
    lua_settop(L, 0);
    return result;
}

int ScriptExtention::PrintLuaTraceback(lua_State *L)
{
    if (!lua_checkstack(L, 1))
        return 1;
    // The copy is what the protected function reads at index 1; the original error stays below it.
    lua_pushvalue(L, -1);
    QString error;
    const bool traced = ProtectedCall(
        L,
        [](lua_State *L) {
            if (lua_getglobal(L, "debug") == LUA_TTABLE
                && lua_getfield(L, -1, "traceback") == LUA_TFUNCTION) {
                lua_pushvalue(L, 1);
                lua_pushinteger(L, 2);
                if (lua_pcall(L, 2, 1, 0) == LUA_OK && lua_type(L, -1) == LUA_TSTRING)
                    return 1;
            }
            // A non-string error gives a traceback with no message.
            const char *message = lua_type(L, 1) == LUA_TSTRING ? lua_tostring(L, 1) : nullptr;
            // The fallback when debug.traceback is missing, fails or answers something other than
            // a string.
            luaL_traceback(L, L, message, 2);
            return 1;
        },
        &error, 1, 1);
    if (!traced) {
        qDebug().noquote() << "[lua][error] no traceback:" << error;
        return 1;
    }
    qDebug().noquote() << ErrorText(L, -1);
    // Only the traceback is popped; the error beneath it remains for the caller.
    lua_pop(L, 1);
    return 1;
}

} // namespace silk
