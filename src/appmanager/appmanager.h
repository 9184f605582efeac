#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include <QObject>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QString>
#include <QUrl>

#include "core/processhooks.h"
#include "store/sqlconnection.h"
#include "store/usedidchecker.h"
#include "textcache.h"

class Bridge;
struct BridgeActions;
class NoteContext;
class Option;
class WindowManager;
class SettingStore;
class NetWatcher;
class AppStateRecover;
class MultiDevicesWatcher;
class FreeIdManager;
class Backup;
class QtAwesome;
class LeveldbStore;
class FreeIdClient;

namespace Core {
class Sandbox;
}
namespace stone {
class Language;
class ThemeBright;
class ThemeProxy;
} // namespace stone
namespace silk {
class ScriptSystem;
class TaskManager;
class MainNet;
} // namespace silk
namespace net {
struct LoginData;
}

namespace pennaro {

class CourseManager;
class User;
class UserExt;
class LogManager;
class DiffWatcher;

// The process-wide owner of every manager and of the objects the QML screens
// reach as context properties. The libraries below never include it: its
// constructor fills the seams they offer (the abnormal-exit handler and guest
// flag, the log list, the store context, the model's sender, the sync
// client's finish steps), and the objects it makes get what they need from
// it through their constructors.
// Created on first use and never destroyed. Main thread only: other threads
// reach it by posting work to the UI thread. Getters return null for objects
// that do not exist yet.
class AppManager : public QObject
{
    Q_OBJECT
public:
    // Settings store keys of the sync timings, in milliseconds.
    static constexpr char kReconnectDelayKey[] = "reconnect_delay_ms";
    static constexpr char kSyncReplyTimeoutKey[] = "sync_reply_timeout_ms";

    static AppManager *GetInstance();

    // The engine whose windows FindQmlObject searches; not owned here
    // until start-up hands it over.
    QQmlApplicationEngine *GetEngine() const { return engine_; }
    void SetEngine(QQmlApplicationEngine *engine) { engine_ = engine; }

    // The process's guest flag (SetGuestSession), read by the sending threads
    // too. Set by guest sign-in, cleared by logout so that an account signing
    // in afterwards syncs.
    bool IsGuest() const { return IsGuestSession(); }
    void SetGuest(bool guest) { SetGuestSession(guest); }
    bool IsExiting() const { return exiting_ != 0; }

    // The signed-in user's notebook model; null while signed out. Not owned
    // here: the per-user set-up makes it and logout schedules its deletion.
    CourseManager *GetCourseManager() const { return course_manager_; }
    void SetCourseManager(CourseManager *manager) { course_manager_ = manager; }

    // A copy of the signed-in user's database connection (not open while
    // signed out).
    SqlConnection GetDB() const { return db_; }
    void SetDB(const SqlConnection &db) { db_ = db; }

    int GetUserCount() const { return user_count_; }
    void SetUserCount(int count) { user_count_ = count; }

    // The global settings store, made closed on first call; start-up opens it.
    SettingStore *GetSettingStore();

    // The signed-in user's backup and its key-value store; null while signed
    // out. SetBackup takes ownership, deletes the previous backup (closing its
    // store) and drops the free-id manager, whose cached keys belong to that
    // store. Clear the old backup first when the new one opens the same
    // store: leveldb allows one open handle per database.
    Backup *GetBackup() const { return backup_; }
    LeveldbStore *GetUserStore() const;
    void SetBackup(Backup *backup);
    // The editor's text store "text.cache" of the application data
    // directory, opened on first call and kept for the life of the process:
    // it admits one open handle, which every editor's delegate shares.
    TextCache *GetTextCache();

    // The free-id manager, made on first call; ClearFreeIdManager drops it.
    FreeIdManager *GetFreeIdManager();
    void ClearFreeIdManager();
    // The next id of the pool named by the key ("course_free_id_list",
    // "chapter_free_id_list", "section_free_id_list"); 0 when it is empty.
    qint64 GenerateId(const QString &list_key);
    // Makes GenerateId answer from `generator` instead; an empty function
    // restores the pools.
    void SetIdGeneratorForTesting(std::function<qint64(const QString &)> generator);
    // Where the id pools send their requests; not owned. Applies to free-id
    // managers made afterwards.
    void SetFreeIdClient(FreeIdClient *client) { free_id_client_ = client; }

    // The page history watcher, made on first call (or by OnUserReady);
    // logout makes it forget every page of the user who leaves.
    DiffWatcher *GetDiffWatcher();

    // --- Sign-in and logout ----------------------------------------------
    // The per-user set-up: the directories "cache_image" and "data", the
    // notebook model, the database "data/db_<id>.sqlite" (its tables made
    // from ":/assets/main.sql" whenever the file lacks them, old tables
    // gaining "status"), the model's load and the user's key-value store.
    // Refused with the warning "app manager had inited" while signed in.
    // When the database cannot be opened the program exits abnormally and
    // set-up stops there.
    void InitUserData(qint64 user_id);
    // Opens the database and loads the model; false (after ExitAbnormal)
    // when the database cannot be opened or read.
    bool SetupDB(qint64 user_id);
    // Signs in the local guest (user 0, seeded id pools); the sync client's
    // finish step runs 100 ms later.
    void GuestLogin();
    // Saves the open page and waits for the IO worker's queued writes,
    // releases the per-user state, rebuilds the QML engine with fresh
    // context objects, shows the login window and broadcasts
    // "qml.engine.reset".
    void logout();
    // Last step of sign-in: loads the settings page and makes the diff
    // watcher.
    void OnUserReady();
    // Seeding, run by the sync client's finish step in this order.
    void CreateHelpDocument();
    void CreateHiddenCourse();

    // The in-app log list; exists from construction on, never null.
    LogManager *GetLogManager() const { return log_manager_; }

    // --- Start-up -------------------------------------------------------
    // The two steps of the QML context that Core::Sandbox::start runs, in
    // this order, with the settings store and the text table opened between
    // them. Pre-init: the context objects "bridge", "window_manager" and
    // "MTheme", the QML types, the icon font and the formula resource
    // directory. Init: "Option", "Language", "Theme", "NoteContext",
    // "NetWatcher", "AppStateRecover", "LogManager" and "TaskManager", then
    // the script system.
    void OnAppPreInit(Core::Sandbox *sandbox, QQmlApplicationEngine *engine);
    void OnAppInit(Core::Sandbox *sandbox, QQmlApplicationEngine *engine);

    // Each makes its object(s) again and sets the context property on the
    // current engine; earlier objects are deleted later.
    void CreateOption();
    void CreateLanguage();
    void CreateTheme();
    // The window manager of `engine`, making the main window through this manager.
    WindowManager *MakeWindowManager(QQmlApplicationEngine *engine);
    void CreateContextObjects();
    // Fills the script libraries' host (scripthost.h) with this manager's
    // objects, asked at every use.
    void FillScriptHost();

    // --- Objects made in the constructor, never null ---------------------
    silk::MainNet *GetMainNet() const { return main_net_; }
    silk::TaskManager *GetTaskManager() const { return task_manager_; }

    // --- Objects of start-up; null before the step that makes them -------
    Core::Sandbox *GetSandbox() const { return sandbox_; }
    Bridge *GetBridge() const { return bridge_; }
    WindowManager *GetWindowManager() const { return window_manager_; }
    stone::Language *GetLanguage() const { return language_; }
    stone::ThemeProxy *GetThemeProxy() const { return theme_proxy_; }
    NoteContext *GetNoteContext() const { return note_context_; }
    NetWatcher *GetNetWatcher() const { return net_watcher_; }
    silk::ScriptSystem *GetScriptSystem() const { return script_system_; }
    QtAwesome *GetAwesome() const { return awesome_; }
    Option *GetOption() const { return option_; }
    // Passes the theme name to the settings object, once it exists.
    void ChangeTheme(const QString &name);
    // The open-page recovery: null until CreateContextObjects makes it.
    AppStateRecover *GetAppStateRecover() const { return app_state_recover_; }
    // Schedules the current one for deletion and makes a new one on the
    // global settings store, as "AppStateRecover" of the current engine.
    void CreateAppStateRecover();

    // --- The signed-in user ------------------------------------------------
    // Null until a sign-in sets one. SetUser takes ownership and schedules
    // the previous user for deletion.
    User *GetUser() const { return user_; }
    void SetUser(User *user);
    // The profile: an empty one is made on first call. SetUserExt takes
    // ownership and schedules the previous profile for deletion.
    UserExt *GetUserExt();
    void SetUserExt(UserExt *ext);
    // Made on first call; lives as long as the manager.
    MultiDevicesWatcher *GetMultiDevicesWatcher();

    // The QML message panel; not owned.
    QObject *GetMessagePanel() const { return message_panel_; }
    void SetMessagePanel(QObject *panel) { message_panel_ = panel; }

    // In every window the current engine made (QmlObjectTrees).
    QObject *FindQmlObject(const QString &name) const;
    QObject *FindQmlObjectByUniqueId(qint64 id) const;
    // A window of the main window, or the engine's first root object when
    // it has none (see CreateQmlWindow).
    void CreateStandaloneWindow(const QUrl &url);

    void setQmlTheme(QObject *theme);
    // Forgets the theme only while it is the registered one: after a logout
    // the old engine's theme goes after the new one registered.
    void releaseQmlTheme(QObject *theme);
    QObject *getQmlTheme() const;

public slots:
    // Both return to the caller; the program ends once control is back in the
    // event loop, also when the loop has not been entered yet.
    void Exit();
    void ExitAbnormal(QString reason);

private:
    AppManager();
    void QuitEventLoop();
    // Fills the sync client's seams: the sign-in, the id pools, the watcher,
    // the screens' progress and the reply sink.
    void WireSyncClient();
    // The sync client's replies outside a run: account, notices, histories.
    void WireSyncReplies();
    // What the QML facade reaches through this manager and the sync client.
    BridgeActions MakeBridgeActions();
    // The settings store's "reconnect_delay_ms" (the watcher's delay after
    // activity while the sync connection is down) and
    // "sync_reply_timeout_ms" (how long a sync run waits for a reply before
    // the connection counts as dropped), read when the screens' objects are
    // made.
    void ApplySyncTimings();
    // The per-user set-up for an account the server accepted; false when
    // the user's data could not be made.
    bool SignInUser(const net::LoginData &login);
    // Logout's parts.
    void SaveOpenPageAndWaitForWrites();
    void ReleaseUserData();
    void ReleaseContextObjects();
    void RebuildEngine();
    void SetContextProperty(const QString &name, QObject *object);

    // Made by the constructor, in this order, and kept for the process.
    silk::MainNet *main_net_ = nullptr;
    LogManager *log_manager_ = nullptr;
    silk::TaskManager *task_manager_ = nullptr;

    // Start-up objects.
    Core::Sandbox *sandbox_ = nullptr;
    Bridge *bridge_ = nullptr;
    WindowManager *window_manager_ = nullptr;
    QtAwesome *awesome_ = nullptr;
    stone::Language *language_ = nullptr;
    Option *option_ = nullptr;
    stone::ThemeBright *theme_bright_ = nullptr;
    stone::ThemeProxy *theme_proxy_ = nullptr;
    NoteContext *note_context_ = nullptr;
    NetWatcher *net_watcher_ = nullptr;
    AppStateRecover *app_state_recover_ = nullptr;
    User *user_ = nullptr;
    UserExt *user_ext_ = nullptr;
    MultiDevicesWatcher *multi_devices_watcher_ = nullptr;
    silk::ScriptSystem *script_system_ = nullptr;
    QObject *message_panel_ = nullptr;

    QPointer<QQmlApplicationEngine> engine_;
    CourseManager *course_manager_ = nullptr;
    SqlConnection db_;
    std::function<qint64(const QString &)> id_generator_for_testing_;
    QObject *qml_theme_ = nullptr;
    QMetaObject::Connection qml_theme_destroyed_;
    Backup *backup_ = nullptr;
    std::atomic<int> user_count_ { 0 };
    SettingStore *setting_store_ = nullptr;
    FreeIdManager *free_id_manager_ = nullptr;
    FreeIdClient *free_id_client_ = nullptr;
    std::unique_ptr<UsedIdChecker> used_ids_;
    std::unique_ptr<TextCache> text_cache_;
    DiffWatcher *diff_watcher_ = nullptr;
    int exiting_ = 0;
};

} // namespace pennaro
