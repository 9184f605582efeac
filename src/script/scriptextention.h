#pragma once

#include <QByteArray>
#include <QString>

#include <lua.hpp>
#include <uv.h>

#include <memory>
#include <vector>

namespace silk {

class ExtensionThread;
class ScriptSystem;

namespace script {
class CappedAllocator;
}

// One script event as it travels to the extension thread: the name and the
// payload already in UTF-8. A broadcast makes one, shared read-only by every
// extension's task; nothing in it refers to the broadcaster's data.
struct ScriptEvent
{
    QByteArray name;
    // A text payload is a list of one string; at most one of the two lists
    // is used.
    std::vector<QByteArray> strings;
    std::vector<qint64> numbers;
};

// One loaded Lua extension: a directory holding "package.lua" and
// "src/extension.lua", run in a Lua 5.3 state of its own with a libuv loop of
// its own. Made, given its path and asked to load on the UI thread during
// discovery; owned by the run of the extension thread it was made for, which
// deletes it on the UI thread once that thread has ended.
//
// Everything that touches the state or the loop runs on the extension thread:
// the load task, runLoop, dispatchEventInLua, setGlobal, initGlobals and
// close. Every call into Lua from here is protected, so no script error, not
// even one raised while memory runs out, reaches Lua's panic handler.
class ScriptExtention
{
public:
    // Extension version given to every script as EXTENTION_VERSION.
    static constexpr const char *kVersion = "1.0.0";

    // Takes the next extension id (the first is 1; ids are never reused, not
    // even across reloads) and belongs to the system's current run of the
    // extension thread. UI thread.
    explicit ScriptExtention(ScriptSystem *system);
    ~ScriptExtention();
    ScriptExtention(const ScriptExtention &) = delete;
    ScriptExtention &operator=(const ScriptExtention &) = delete;

    // The extension whose state (or a coroutine of it) this is; found through
    // the state's extra space. REQUIRES: L belongs to an extension.
    static ScriptExtention *FromState(lua_State *L);

    qint64 id() const { return id_; }
    // The directory, through QDir::cleanPath.
    void setPath(const QString &dir);
    QString getPath() const { return path_; }
    // The directory's name (its last path element).
    QString name() const { return name_; }
    ScriptSystem *system() const { return system_; }
    ExtensionThread *run() const { return run_; }
    // Null until the load task has run, and again once closed.
    lua_State *state() const { return state_; }
    uv_loop_t *loop() const { return loop_; }
    // True once the extension thread has been asked to stop; long waits in
    // library functions end early then. Any thread.
    bool isStopRequested() const;

    // UI thread. Nothing happens when the script file does not exist.
    // Otherwise the extension's "qmls" directory, when there is one, becomes a
    // QML import path, and the load task is queued.
    void load(const QString &scriptPath);

    // UI thread: queue the event for this extension. A list of strings (a
    // text is a list of one) or a list of integers.
    void onEvent(const QString &name, const std::vector<QString> &strings);
    void onEvent(const QString &name, const std::vector<qint64> &numbers);
    // The same with the event already in UTF-8, shared with the other
    // extensions; false when it was dropped (the extension thread is far
    // behind, or has stopped).
    bool postEvent(std::shared_ptr<const ScriptEvent> event, bool isLogLine = false);

    // Extension thread. Calls event.on_event(name, ...) as a plain function;
    // errors are logged at debug level, the stack is left as it was found.
    void dispatchEventInLua(const ScriptEvent &event);
    // Extension thread: runs the loop once without waiting.
    void runLoop();
    // Milliseconds until the loop has a timer to run: 0 when one is due,
    // -1 when none is armed.
    int msUntilNextTimer() const;
    // Extension thread: sets _G[key] = value (both UTF-8 strings); false when
    // that raised (logged).
    bool setGlobal(const QString &key, const QString &value);
    // Extension thread: EXTENTION_PATH, EXTENTION_NAME, EXTENTION_VERSION,
    // EXTENTION_ID (decimal digits, a string) and EXTENTION_OBJECT (this
    // object, light userdata; informative only: use FromState).
    bool initGlobals();
    // Extension thread: closes the state, then the loop (every handle still
    // open is closed first). Safe to call twice.
    void close();

    // Extension thread. Calls the function stored under `refId` (see
    // functionrefs.h) with the `argumentCount` values on top of the stack,
    // protected, and returns its result as an integer: a number or numeric
    // string gives its exact integer value (0 when it has none or does not fit
    // an int), a boolean 1 or 0, anything else 0. A failed call logs
    // "[lua][error]" with the message and a traceback, and gives 0; so does a
    // missing function. The stack is empty afterwards.
    static int RunLuaHandler(lua_State *L, int refId, int argumentCount);
    // Logs at debug level the traceback of the error message on top of the
    // stack, through the script's debug.traceback (level 2), or Lua's own
    // traceback when that is missing or fails. The message stays. Returns 1.
    static int PrintLuaTraceback(lua_State *L);

private:
    // The load task: create the state and loop, open the libraries, set the
    // globals and the module path, run the script, call `activate`. Each
    // failure is logged and ends the task; the stack is left empty.
    void loadOnThread(const QString &scriptPath);
    bool createState();
    bool openLibraries();
    bool setModulePath(const QString &sourceDir);
    bool runScript(const QString &scriptPath);
    void activate();

    // Constant after construction.
    ScriptSystem *const system_;
    ExtensionThread *const run_;
    const qint64 id_;

    // Set on the UI thread before the load task is queued.
    QString path_;
    QString name_;

    // Owned by the extension thread.
    std::unique_ptr<script::CappedAllocator> allocator_;
    lua_State *state_ = nullptr;
    uv_loop_t *loop_ = nullptr;
};

} // namespace silk
