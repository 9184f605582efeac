// The `qt` functions whose work runs on the UI thread: windows, the theme,
// the cursor, the directory chooser, tasks and settings.
#include "option.h"
#include "qmlobject.h"
#include "qtlibrary_p.h"
#include "scriptargs_p.h"
#include "scriptextention.h"
#include "scripthost.h"
#include "scriptvalues.h"
#include "task.h"
#include "taskmanager.h"
#include "uicall.h"

#include <QCursor>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QQuickItem>

namespace silk {

// Opens a modal dialog that shows and accepts only directories and answers the absolute path of
// the directory the dialog holds once exec() returns.
QString RunDirectoryChooser(bool nativeDialog)
{
    QFileDialog dialog(nullptr, QString(), QString(), QString());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    // With nativeDialog false, Qt's own widget dialog is used; ReadDirPath passes true when the
    // host supplies no chooser of its own.
    dialog.setOption(QFileDialog::DontUseNativeDialog, !nativeDialog);
    dialog.exec();
    return dialog.directory().absolutePath();
}

namespace script::qt {

namespace {

// Each of these three lookups answers null when the host has no provider for it, so every caller
// checks the pointer before using it.
QObject *Theme()
{
    const ScriptHost &host = GetScriptHost();
    return host.qmlTheme ? host.qmlTheme() : nullptr;
}

Option *Settings()
{
    const ScriptHost &host = GetScriptHost();
    return host.option ? host.option() : nullptr;
}

TaskManager *Tasks()
{
    const ScriptHost &host = GetScriptHost();
    return host.taskManager ? host.taskManager() : nullptr;
}

// The task of that id, or null after a warning "[<function>] task is null
// <id>".
Task *FindTask(qint64 id, const char *function)
{
    TaskManager *tasks = Tasks();
    Task *task = tasks ? tasks->getTask(id) : nullptr;
    if (!task)
        qWarning().noquote() << QStringLiteral("[%1] task is null %2").arg(QLatin1String(function)).arg(id);
    return task;
}

// A posted call on the task of argument 1.
template <typename Change>
int ChangeTask(lua_State *L, const char *function, Change change)
{
    // The id is read here, before posting, because only the extension thread may touch the Lua
    // stack; a fraction, a string or nil reads as 0, which FindTask then reports as a missing
    // task.
    const qint64 id = IntegerArg(L, 1);
    // The change runs later on the UI thread, so the script gets no result and a missing task only
    // logs. `function` is kept as a pointer, which suits the string literals every caller passes.
    RunOnUiThread([id, function, change = std::move(change)] {
        if (Task *task = FindTask(id, function))
            change(task);
    });
    return 0;
}

} // namespace

// The directory is the extension's own, from its record: the global
// EXTENTION_PATH is the script's to overwrite.
int CreateQmlWindow(lua_State *L)
{
    std::size_t length = 0;
    const char *name = TextArg(L, 1, &length);
    // Without an extension record the directory stays empty, and the handed-over work answers
    // nothing without creating a window.
    const ScriptExtention *extension = ScriptExtention::FromState(L);
    const lua_Integer token = BeginWait(L);
    HandOverWait(L, token,
        [dir = extension ? extension->getPath() : QString(), name = TextOf(name, length)]() -> CompletionPush {
            const ScriptHost &host = GetScriptHost();
            if (dir.isEmpty() || !host.createWindow)
                return {};
            // For a directory "/ext/demo" and a name "panel.qml", this asks the host for
            // "/ext/demo/qmls/panel.qml".
            QObject *window = host.createWindow(dir + QStringLiteral("/qmls/") + name);
            MarkMadeByExtension(window);
            return QmlObjectResult(window);
        });
    return FinishWait(L, token);
}

int SetThemeProperty(lua_State *L)
{
    std::size_t length = 0;
    const char *name = TextArg(L, 1, &length);
    // The value is converted here, on the extension thread, because the UI thread must not read
    // the Lua state; the QVariant is then copied into the posted work.
    const QVariant value = LuaToVariant(L, 2);
    // The theme is one of the program's objects: the names that mark an
    // object as a script's own stay out of reach here too.
    if (IsReservedQmlProperty(QByteArray(name, int(length)))) {
        qWarning().noquote() << "[setThemeProperty] refused: scripts may not set" << TextOf(name, length);
        // A refused name returns before anything is posted, so the theme never sees it.
        return 0;
    }
    // The write is posted without waiting: the script cannot learn whether a theme existed or
    // whether the property took.
    RunOnUiThread([name = TextOf(name, length), value] {
        QObject *theme = Theme();
        if (!theme) {
            qWarning().noquote() << QStringLiteral("operator () set failed:%1 %2").arg(name, value.toString());
            return;
        }
        // Per QObject::setProperty, a name the theme does not declare becomes a dynamic property
        // instead of failing.
        theme->setProperty(name.toUtf8().constData(), value);
    });
    return 0;
}

int GetThemeProperty(lua_State *L)
{
    std::size_t length = 0;
    const char *name = TextArg(L, 1, &length);
    return WaitOnUi(L, [name = TextOf(name, length)] {
        QObject *theme = Theme();
        if (!theme) {
            qWarning().noquote() << QStringLiteral("operator () get failed:%1").arg(name);
            // Without a theme the answer is an empty string rather than nil.
            return StringResult(QByteArray());
        }
        // An unknown property gives an invalid QVariant, and values that QVariant cannot turn into
        // text become "" as well, so the script cannot tell them from an empty value.
        return StringResult(theme->property(name.toUtf8().constData()).toString().toUtf8());
    });
}

int GetThemeName(lua_State *L)
{
    return WaitOnUi(L, [] {
        Option *option = Settings();
        if (!option) {
            qWarning() << "operator () get theme name failed";
            return StringResult(QByteArray());
        }
        return StringResult(option->themeName().toUtf8());
    });
}

int PixelRatio(lua_State *L)
{
    return WaitOnUi(L, []() -> CompletionPush {
        const ScriptHost &host = GetScriptHost();
        // Without a scale provider the ratio is 1.0.
        const double scale = host.themeScale ? host.themeScale() : 1.0;
        // The answer is a callable that pushes onto the waiting state S and returns how many
        // values it pushed.
        return [scale](lua_State *S) {
            lua_pushnumber(S, static_cast<lua_Number>(scale));
            return 1;
        };
    });
}

// (true, x, y) in the named item's coordinates; (false, x, y) on the screen
// when there is no such item.
int GetMousePosition(lua_State *L)
{
    std::size_t length = 0;
    const char *name = TextArg(L, 1, &length);
    return WaitOnUi(L, [name = TextOf(name, length)]() -> CompletionPush {
        // The cursor is read on the UI thread, at the moment the work runs and not when the script
        // called.
        const QPoint global = QCursor::pos();
        // An object that exists but is not a QQuickItem also fails the cast, so it reports false
        // with screen coordinates.
        auto *item = qobject_cast<QQuickItem *>(FindQmlObject(name));
        const QPointF local = item ? item->mapFromGlobal(QPointF(global)) : QPointF(global);
        const bool found = item != nullptr;
        // The casts truncate towards zero: a local x of -3.7 becomes -3.
        const auto x = static_cast<lua_Integer>(local.x());
        const auto y = static_cast<lua_Integer>(local.y());
        return [found, x, y](lua_State *S) {
            lua_pushboolean(S, found);
            lua_pushinteger(S, x);
            lua_pushinteger(S, y);
            return 3;
        };
    });
}

int ReadDirPath(lua_State *L)
{
    return WaitOnUi(L, [] {
        const ScriptHost &host = GetScriptHost();
        // The host's own chooser is used when there is one; otherwise the native dialog runs, and
        // the script waits until it closes.
        const QString dir = host.chooseDirectory ? host.chooseDirectory() : RunDirectoryChooser(true);
        return StringResult(dir.toUtf8());
    });
}

int CreateTask(lua_State *L)
{
    std::size_t nameLength = 0;
    std::size_t descLength = 0;
    const char *name = TextArg(L, 1, &nameLength);
    const char *desc = TextArg(L, 2, &descLength);
    return WaitOnUi(L, [name = TextOf(name, nameLength), desc = TextOf(desc, descLength)] {
        TaskManager *tasks = Tasks();
        if (!tasks) {
            qWarning() << "[qt_createTask] no task manager";
            // With no task manager the script gets id 0, and the setTask functions then log that
            // no task has that id.
            return IntegerResult(0);
        }
        Task *task = Task::Create(name, desc);
        tasks->addTask(task);
        // The id returned here is the key that RemoveTask and the setTask functions later find the
        // task by.
        return IntegerResult(task->id());
    });
}

int RemoveTask(lua_State *L)
{
    // The task is looked up first (FindTask warns when it is missing); the manager is then asked
    // to remove that id.
    return ChangeTask(L, "qt_removeTask", [](Task *task) {
        if (TaskManager *tasks = Tasks())
            tasks->removeTask(task->id());
    });
}

int SetTaskProgress(lua_State *L)
{
    // Any Lua number is accepted, unclamped; a non-number gives 0.
    const auto progress = static_cast<float>(NumberArg(L, 2));
    return ChangeTask(L, "qt_setTaskProgress", [progress](Task *task) { task->setProgress(progress); });
}

int SetTaskName(lua_State *L)
{
    std::size_t length = 0;
    // Argument 2 is read before ChangeTask reads argument 1, so every read happens before the
    // post.
    const char *name = TextArg(L, 2, &length);
    return ChangeTask(L, "qt_setTaskName", [name = TextOf(name, length)](Task *task) { task->setName(name); });
}

int SetTaskDesc(lua_State *L)
{
    std::size_t length = 0;
    const char *desc = TextArg(L, 2, &length);
    return ChangeTask(L, "qt_setTaskDesc", [desc = TextOf(desc, length)](Task *task) { task->setDesc(desc); });
}

int IsYoudao(lua_State *L)
{
    return WaitOnUi(L, [] {
        Option *option = Settings();
        // Without a settings object the answer is false.
        return BooleanResult(option && option->isYoudao());
    });
}

int IsVersionIgnored(lua_State *L)
{
    std::size_t length = 0;
    const char *version = TextArg(L, 1, &length);
    // The version text is copied before waiting; a missing settings object answers false.
    return WaitOnUi(L, [version = TextOf(version, length)] {
        Option *option = Settings();
        return BooleanResult(option && option->isVersionIgnored(version));
    });
}

} // namespace script::qt

} // namespace silk
