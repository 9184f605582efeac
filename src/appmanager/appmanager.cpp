/*
 * Builds the process-wide manager that connects the sync client, the log list, the stores and the
 * QML screens through callbacks, most of them lambdas that capture this manager and read its
 * members at each call. The constructor fills those seams once. Start-up then runs OnAppPreInit
 * and OnAppInit against an engine, each publishing objects as context properties of that engine's
 * root context, and the Create* methods can be rerun to replace their objects, scheduling the old
 * ones for deletion. Sign-in comes from the sync client's session hook through SignInUser into the
 * per-user set-up, while the settings store, free-id manager, text cache and profile are made on
 * their getters' first call. Exit and ExitAbnormal both end in QuitEventLoop, which schedules the
 * engine's deletion and makes sure the quit request is not lost.
 */
#include "appmanager.h"

#include "appstaterecover.h"
#include "backup.h"
#include "bridge.h"
#include "configpage.h"
#include "course/databaseusedids.h"
#include "course/resupdate.h"
#include "framelesswindow.h"
#include "freeidmanager.h"
#include "language.h"
#include "launchatlogin.h"
#include "logging.h"
#include "logmanager.h"
#include "mhttprequest.h"
#include "mainnet.h"
#include "moduleoption.h"
#include "mticker.h"
#include "multideviceswatcher.h"
#include "net/netmessages.h"
#include "sync/bmessage.h"
#include "netwatcher.h"
#include "noticebox.h"
#include "notecontext.h"
#include "option.h"
#include "pathhelper.h"
#include "processhooks.h"
#include "qmlobjecttrees.h"
#include "qmltypes.h"
#include "qtawesome.h"
#include "qmlobject.h"
#include "scripthost.h"
#include "scriptsystem.h"
#include "settingstore.h"
#include "standalonewindowmanager.h"
#include "storecontext.h"
#include "sync/syncrun.h"
#include "taskmanager.h"
#include "textcache.h"
#include "theme.h"
#include "theme/mtheme.h"
#include "user.h"
#include "userext.h"
#include "windowmanager.h"

#include <QCoreApplication>
#include <QDebug>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickStyle>
#include <QSystemTrayIcon>
#include <QTextCodec>
#include <QThread>

namespace pennaro {

namespace {

// Objects the manager keeps are handed to QML without a parent; without this
// the first invokable returning one would let the JavaScript collector
// delete it.
void KeepFromQml(QObject *object)
{
    // Null is passed over, so clearing a user or profile can go through here unchanged.
    if (object)
        QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
}

} // namespace

AppManager::AppManager()
    : main_net_(new silk::MainNet)
    , log_manager_(new LogManager())
    , task_manager_(new silk::TaskManager)
{
    // The first step seeds the help document and then the hidden course, in that order; the second
    // finishes sign-in.
    main_net_->SetSyncOverSteps(
        [this] {
            CreateHelpDocument();
            CreateHiddenCourse();
        },
        [this] { OnUserReady(); });
    // Captures the client pointer rather than this, so the action reaches the client directly.
    log_manager_->SetTestErrorAction([net = main_net_] { net->TestError(); });
    log_manager_->SetUserCountSource([this] { return GetUserCount(); });
    SetLogList(log_manager_);
    SetAbnormalExitHandler([this](const QString &reason) { ExitAbnormal(reason); });
    // Each entry asks the manager when it is called, so a backup, course manager or database set
    // after sign-in is seen without refilling the context.
    SetStoreContext({ [this] { return GetSettingStore(); }, [this] { return GetUserStore(); },
        [this] { return GetCourseManager(); }, [this] { return GetDB(); },
        [this](const QString &list_key) { return GenerateId(list_key); },
        [this] { return GetBackup(); } });
    // The record is taken by value and handed straight to the sync client.
    SetResUpdateSender([net = main_net_](ResUpdate record) { net->SendResUpdate(record); });
    // The editor's shortcuts keep their bindings in a settings page.
    SetShortcutPageHook(ShortcutPageHookOverModel());
    SetNoticePresenter(&ShowNoticeBox);
    SetTextAsker(&AskTextInDialog);
    SetConfirmAsker(&AskConfirmInBox);
    // Runs last, once the other seams are filled.
    WireSyncClient();
}

void AppManager::WireSyncClient()
{
    // Made before any free-id manager can exist, because GetFreeIdManager hands used_ids_.get() to
    // every manager it makes.
    used_ids_ = std::make_unique<DatabaseUsedIds>();
    // The sync client doubles as the pools' request client, so id requests travel over the sync
    // connection.
    SetFreeIdClient(main_net_);
    main_net_->SetSessionHooks({
        [this](const net::LoginData &login) { return SignInUser(login); },
        // Only a signed-in user has pools.
        [this]() -> FreeIdManager * { return backup_ ? GetFreeIdManager() : nullptr; },
        [this] { return net_watcher_; },
        [this](uint done, uint total) {
            // The bridge only exists once OnAppPreInit has run; progress reported before then is
            // dropped.
            if (bridge_)
                emit bridge_->doNetSyncProgress(done, total);
        },
        [this] {
            if (bridge_)
                emit bridge_->doNetSyncOver();
        },
    });
    WireSyncReplies();
    net::SetReplySink(main_net_);
}

void AppManager::WireSyncReplies()
{
    silk::AccountReplies::Hooks account;
    account.userCount = [this](int count) { SetUserCount(count); };
    account.userExt = [this](const net::UserExtData &e) {
        // A fresh profile per reply: SetUserExt then schedules the previous one for deletion, and
        // because the pointer is always new its same-pointer early return never applies here.
        auto *ext = new UserExt;
        ext->setRealName(e.real_name);
        ext->setSex(e.sex);
        ext->setSig(e.sig);
        ext->setHeadImage(e.head_image);
        ext->setPhone(e.phone);
        ext->setAge(e.age);
        ext->setExtra(e.extra);
        SetUserExt(ext);
    };
    // The phone number lives in the global settings store under the key "phone".
    account.settingsPhone = [this] { return GetSettingStore()->get(QStringLiteral("phone")); };
    account.deviceLogin = [this](const QString &key, const QString &text) {
        GetMultiDevicesWatcher()->OnDeviceLogin(key, text);
    };
    // The diff watcher is read through a lambda because it is made later (GetDiffWatcher or
    // OnUserReady); until then the hook yields null.
    main_net_->SetReplyHooks({ std::move(account), [this] { return diff_watcher_; } });
    main_net_->SetPageSyncedHandler([this](Section *page) {
        if (note_context_)
            note_context_->onSectionSync(page);
    });
    // Before a page from the server replaces local content, the open page is saved when it is that
    // page: with section 42 open, page_id 42 saves first and page_id 43 does not.
    main_net_->SetBeforePageHandler([this](qint64 page_id) {
        if (note_context_ && note_context_->getCurrentSectionId() == page_id)
            note_context_->saveSectionContent();
    });
}

bool AppManager::SignInUser(const net::LoginData &login)
{
    // The user is set before the set-up runs, and stays set even when the set-up fails.
    SetUser(new User(login.user_id, login.nickname, login.create_time));
    InitUserData(login.user_id);
    // Success means the set-up produced both the notebook model and the backup.
    if (!course_manager_ || !backup_)
        return false;
    // Recorded only once CreateContextObjects has made the recovery object.
    if (app_state_recover_)
        app_state_recover_->SaveUser(user_);
    return true;
}

AppManager *AppManager::GetInstance()
{
    // A function-local static, initialised once even under concurrent first calls and never
    // deleted.
    static AppManager *instance = new AppManager();
    return instance;
}

SettingStore *AppManager::GetSettingStore()
{
    if (!setting_store_)
        setting_store_ = new SettingStore;
    return setting_store_;
}

BridgeActions AppManager::MakeBridgeActions()
{
    // Every entry resolves its target at call time, so the bridge keeps working after logout
    // replaces the context objects it reaches.
    BridgeActions actions;
    actions.settingStore = [this] { return GetSettingStore(); };
    actions.guestLogin = [this] { GuestLogin(); };
    actions.logout = [this] { logout(); };
    actions.exit = [this] { Exit(); };
    actions.noteContext = [this] { return GetNoteContext(); };

    BridgeSyncActions &sync = actions.sync;
    // The client's state is passed to the facade as a plain int.
    sync.state = [this] { return static_cast<int>(main_net_->GetState()); };
    sync.login = [this](const QString &token, int is_register, const QString &phone,
                     const QString &nickname) { main_net_->Login(token, is_register, phone, nickname); };
    sync.reconnect = [this] { main_net_->Reconnect(); };
    sync.progress = [this] { return main_net_->GetProgress(); };
    // Through the client, whose outstanding-request check then accepts the
    // replies; the messages stay the client's.
    sync.sendGetMessages = [this] { main_net_->GetMessages(); };
    sync.sendUserMessage = [this](int receiver, const QString &text) { main_net_->SendMessage(receiver, text); };
    sync.messages = [this] {
        QList<QObject *> messages;
        // Only the pointers are copied, each BMessage exposed to QML as a QObject.
        for (BMessage *message : main_net_->GetMessageList())
            messages.append(message);
        return messages;
    };
    sync.sendUpdateUserNickname = [](const QString &nickname) { net::SendUpdateUserNickname(nickname); };
    sync.sendUpdateUserExt = &net::SendUpdateUserExt;

    BridgeAppActions &app = actions.app;
    app.user = [this] { return GetUser(); };
    app.userExt = [this] { return GetUserExt(); };
    app.userCount = [this] { return GetUserCount(); };
    app.setMessagePanel = [this](QObject *panel) { SetMessagePanel(panel); };
    app.changeTheme = [this](const QString &name) { ChangeTheme(name); };
    app.setQmlTheme = [this](QObject *theme) { setQmlTheme(theme); };
    app.releaseQmlTheme = [this](QObject *theme) { releaseQmlTheme(theme); };
    app.engine = [this] { return GetEngine(); };
    app.findQmlObject = [this](const QString &name) { return FindQmlObject(name); };
    app.createStandaloneWindow = [this](const QUrl &url) { CreateStandaloneWindow(url); };
    return actions;
}

void AppManager::OnAppPreInit(Core::Sandbox *sandbox, QQmlApplicationEngine *engine)
{
    const QString ticker = QStringLiteral("pennaro::AppManager::OnAppPreInit");
    MTicker::start(ticker);
    sandbox_ = sandbox;
    // engine_ must be set before any SetContextProperty call, since that helper does nothing while
    // engine_ is null.
    engine_ = engine;
    // The bridge is made once and reused by every later pre-init; the window manager below is made
    // anew on each call.
    if (!bridge_)
        bridge_ = new Bridge(MakeBridgeActions());
    SetContextProperty(QStringLiteral("bridge"), bridge_);
    window_manager_ = MakeWindowManager(engine);
    SetContextProperty(QStringLiteral("window_manager"), window_manager_);
    // Fixed here, on the main thread, before any worker renders a page.
    MTheme::initScale();
    SetContextProperty(QStringLiteral("MTheme"), new MTheme);
    // Makes Qt's local 8-bit conversions use UTF-8 whatever the system locale is.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    // The screens are drawn for the plain controls; a style named in the
    // environment (QT_QUICK_CONTROLS_STYLE) or a conf file must not restyle
    // them. Before the first screen imports the controls.
    QQuickStyle::setStyle(QStringLiteral("Default"));
    RegisterQmlTypes();
    SetWindowServices({ [this](const QUrl &url) { CreateStandaloneWindow(url); },
        [this](const QString &name) { return FindQmlObject(name); },
        [this] {
            if (script_system_)
                script_system_->reload();
        },
        [this] { Exit(); } });
    // The icon font is set up once and parented to this manager; a failure is only logged and
    // start-up goes on.
    if (!awesome_) {
        awesome_ = new QtAwesome(this);
        if (!awesome_->initFontAwesome())
            qDebug() << "init fontawesome failed.";
    }
    silk::SetModuleOptionString(silk::kOptionFormulaResourceDir,
        PathHelper::GetResourcePath(QStringLiteral("assets/clatex_res")));
    // Code blocks show their line numbers, in a gutter of their own.
    silk::SetModuleOptionString(silk::kOptionCodeGutter, QStringLiteral("true"));
    qDebug() << "[AppManager]OnAppPreInit time:" << MTicker::elapsedMs(ticker);
}

void AppManager::OnAppInit(Core::Sandbox *sandbox, QQmlApplicationEngine *engine)
{
    const QString ticker = QStringLiteral("pennaro::AppManager::OnAppInit");
    MTicker::start(ticker);
    sandbox_ = sandbox;
    engine_ = engine;
    // Option comes first because CreateContextObjects hands option_ to the NoteContext it makes.
    CreateOption();
    CreateLanguage();
    CreateTheme();
    CreateContextObjects();
    // Made once; its QML host lambdas read engine_ at each call, so they follow the engine a later
    // init passes in.
    if (!script_system_) {
        script_system_ = new silk::ScriptSystem;
        // Through this object, not a captured engine: logout replaces it.
        script_system_->setQmlHost({
            [this](const QString &dir) {
                if (engine_)
                    engine_->addImportPath(dir);
            },
            [this] {
                if (engine_)
                    engine_->clearComponentCache();
            },
        });
        script_system_->init();
    }
    // Scripts name QML objects by name or unique id; the UI closures of
    // their calls find them through here.
    silk::SetQmlObjectFinder({
        [this](const QString &name) { return FindQmlObject(name); },
        [this](qint64 id) { return FindQmlObjectByUniqueId(id); },
    });
    // Called on every init, replacing the host set before.
    FillScriptHost();
    qDebug() << "[AppManager]OnAppInit spend time:" << MTicker::elapsedMs(ticker);
}

void AppManager::FillScriptHost()
{
    silk::ScriptHost host;
    host.currentSectionId = [this] {
        // 0 stands for no open section while no note context exists.
        return note_context_ ? qint64(note_context_->getCurrentSectionId()) : qint64(0);
    };
    host.openSection = [this](int course_id, int chapter_id, int section_id) {
        if (note_context_)
            note_context_->openSection(course_id, chapter_id, section_id);
    };
    host.setSectionName = [this](qint64 section_id, const QString &name) {
        if (note_context_)
            note_context_->setSectionName(section_id, name);
    };
    host.addSection = [this](const QString &name, const QString &content) -> QObject * {
        // Each hook that needs an object answers null, 0 or 1.0 while that object is missing, as
        // here and below.
        return bridge_ ? bridge_->addSection(name, content) : nullptr;
    };
    host.sectionCount = [this] { return user_ ? user_->getSectionCount() : 0; };
    host.editor = [this] { return note_context_ ? note_context_->editor() : nullptr; };
    host.createWindow = [this](const QString &path) -> QObject * {
        return window_manager_ ? window_manager_->create(path) : nullptr;
    };
    host.qmlTheme = [this] { return qml_theme_; };
    host.themeScale = [this] { return theme_proxy_ ? double(theme_proxy_->scale()) : 1.0; };
    host.option = [this] { return option_; };
    host.taskManager = [this] { return task_manager_; };
    host.startNet = [this] { main_net_->StartNet(); };
    host.engine = [this]() -> QQmlEngine * { return engine_; };
    // Both requests use the default timeout; the callback is moved into the request and runs when
    // it completes.
    host.httpGet = [](const QString &url, silk::ScriptHost::HttpDone done) {
        MHttpRequest::Get(url, MHttpRequest::kDefaultTimeoutMs, std::move(done));
    };
    host.httpPost = [](const QString &url, const QString &body, silk::ScriptHost::HttpDone done) {
        MHttpRequest::Post(url, body, MHttpRequest::kDefaultTimeoutMs, std::move(done));
    };
    silk::SetScriptHost(std::move(host));
}

void AppManager::CreateOption()
{
    // Deleted later rather than at once, so code still holding the old object in the current event
    // finishes first.
    if (option_)
        option_->deleteLater();
    option_ = new Option;
    // The page editor hooks reach whichever editor the page controller has
    // bound when they run.
    option_->setHooks({ SetLaunchAtLoginStatus, GetLaunchAtLoginStatus,
        [this](bool on) {
            if (note_context_)
                note_context_->applyChineseHighlight(on);
        },
        [this] {
            if (note_context_)
                note_context_->reloadEditor();
        },
        QSystemTrayIcon::isSystemTrayAvailable, MTheme::setLineHeightFactor });
    SetContextProperty(QStringLiteral("Option"), option_);
}

void AppManager::ChangeTheme(const QString &name)
{
    if (option_)
        option_->setThemeName(name);
}

void AppManager::CreateLanguage()
{
    if (language_)
        language_->deleteLater();
    // The chosen language is persisted in the global settings store under this key, and a change
    // retranslates the current engine.
    const QString key = QStringLiteral("pennaro_language");
    stone::LanguageSettings settings {
        [this, key] { return GetSettingStore()->get(key); },
        [this, key](const QString &value) { GetSettingStore()->put(key, value); },
        [this] {
            if (engine_)
                engine_->retranslate();
        },
    };
    language_ = new stone::Language(std::move(settings), this);
    language_->init();
    SetContextProperty(QStringLiteral("Language"), language_);
}

void AppManager::CreateTheme()
{
    if (theme_proxy_)
        theme_proxy_->deleteLater();
    if (theme_bright_)
        theme_bright_->deleteLater();
    // The bright theme is made before the proxy, which is built around it; both are parented to
    // this manager.
    theme_bright_ = new stone::ThemeBright(this);
    theme_proxy_ = new stone::ThemeProxy(this, theme_bright_);
    SetContextProperty(QStringLiteral("Theme"), theme_proxy_);
}

WindowManager *AppManager::MakeWindowManager(QQmlApplicationEngine *engine)
{
    QmlWindowServices services;
    services.createStandaloneWindow = [this](const QUrl &url) { CreateStandaloneWindow(url); };
    services.findQmlObject = [this](const QString &name) { return FindQmlObject(name); };
    // The window manager gets no parent, and its services call back into this manager.
    return new WindowManager(engine, nullptr, std::move(services));
}

void AppManager::CreateContextObjects()
{
    NoteContextServices services;
    services.diffWatcher = [this] { return GetDiffWatcher(); };
    services.backup = [this] { return GetBackup(); };
    services.textCache = [this] { return GetTextCache(); };
    services.findQmlObject = [this](const QString &name) { return FindQmlObject(name); };
    services.saveOpenState = [this](qint64 course_id, qint64 chapter_id, qint64 section_id) {
        if (app_state_recover_)
            app_state_recover_->SaveOpenState(course_id, chapter_id, section_id);
    };
    services.createStandaloneWindow = [this](const QUrl &url) { CreateStandaloneWindow(url); };
    // Needs option_, so CreateOption must have run first.
    note_context_ = new NoteContext(option_, std::move(services));
    SetContextProperty(QStringLiteral("NoteContext"), note_context_);
    // Reconnecting goes straight to the sync client; the second action forgets the saved user in
    // the recovery object.
    net_watcher_ = new NetWatcher([net = main_net_] { net->Reconnect(); },
        [this] {
            if (app_state_recover_)
                app_state_recover_->ClearUserSaved();
        });
    SetContextProperty(QStringLiteral("NetWatcher"), net_watcher_);
    // Must follow the NetWatcher's creation, since it sets the delay on net_watcher_.
    ApplySyncTimings();
    // Made after the services that use it; their lambdas look it up at call time.
    CreateAppStateRecover();
    SetContextProperty(QStringLiteral("LogManager"), log_manager_);
    SetContextProperty(QStringLiteral("TaskManager"), task_manager_);
}

void AppManager::ApplySyncTimings()
{
    // A missing or non-positive value keeps the default.
    auto millis = [this](const char *key, int fallback) {
        // For example 2500 is kept as 2500, while 0 or -1 falls back to the given default.
        const int value = GetSettingStore()->getInt(QLatin1String(key));
        return value > 0 ? value : fallback;
    };
    net_watcher_->SetReconnectDelay(millis(kReconnectDelayKey, NetWatcher::kReconnectDelayMs));
    main_net_->SetReplyTimeout(millis(kSyncReplyTimeoutKey, silk::SyncRun::kDefaultReplyTimeoutMs));
}

void AppManager::CreateAppStateRecover()
{
    if (app_state_recover_)
        app_state_recover_->deleteLater();
    // Bound to the global settings store, which is made here if it does not exist yet.
    app_state_recover_ = new AppStateRecover(GetSettingStore());
    SetContextProperty(QStringLiteral("AppStateRecover"), app_state_recover_);
}

void AppManager::SetUser(User *user)
{
    // Passing the current user again returns early, so the live user is never scheduled for
    // deletion.
    if (user == user_)
        return;
    if (user_)
        user_->deleteLater();
    user_ = user;
    KeepFromQml(user_);
}

UserExt *AppManager::GetUserExt()
{
    // Made empty on first call and kept from the QML collector like a profile set from a reply.
    if (!user_ext_) {
        user_ext_ = new UserExt;
        KeepFromQml(user_ext_);
    }
    return user_ext_;
}

void AppManager::SetUserExt(UserExt *ext)
{
    if (ext == user_ext_)
        return;
    if (user_ext_)
        user_ext_->deleteLater();
    user_ext_ = ext;
    KeepFromQml(user_ext_);
}

MultiDevicesWatcher *AppManager::GetMultiDevicesWatcher()
{
    if (!multi_devices_watcher_)
        multi_devices_watcher_ = new MultiDevicesWatcher;
    return multi_devices_watcher_;
}

void AppManager::SetContextProperty(const QString &name, QObject *object)
{
    // engine_ is a QPointer, so once the engine scheduled by QuitEventLoop is destroyed this
    // quietly does nothing.
    if (engine_)
        engine_->rootContext()->setContextProperty(name, object);
}

TextCache *AppManager::GetTextCache()
{
    if (!text_cache_)
        text_cache_ = std::make_unique<TextCache>(PathHelper::GetWritePath(QStringLiteral("text.cache")));
    return text_cache_.get();
}

LeveldbStore *AppManager::GetUserStore() const
{
    return backup_ ? backup_->store() : nullptr;
}

void AppManager::SetBackup(Backup *backup)
{
    // The same backup again returns early, so the live backup is never deleted.
    if (backup == backup_)
        return;
    ClearFreeIdManager();
    // Deleted at once rather than later, so its store is closed before a new backup can open it.
    delete backup_;
    backup_ = backup;
}

FreeIdManager *AppManager::GetFreeIdManager()
{
    // The client and used-id checker are fixed at construction; a client set afterwards reaches
    // only managers made later.
    if (!free_id_manager_)
        free_id_manager_ = new FreeIdManager(free_id_client_, used_ids_.get());
    return free_id_manager_;
}

void AppManager::ClearFreeIdManager()
{
    delete free_id_manager_;
    free_id_manager_ = nullptr;
}

qint64 AppManager::GenerateId(const QString &list_key)
{
    // A test generator, when set, takes precedence over the pools entirely.
    if (id_generator_for_testing_)
        return id_generator_for_testing_(list_key);
    return GetFreeIdManager()->GenerateId(list_key);
}

QObject *AppManager::FindQmlObject(const QString &name) const
{
    // The lookups and window creation go through engine_, which may be null before start-up or
    // after exit.
    return FindQmlObjectNamed(engine_, name);
}

QObject *AppManager::FindQmlObjectByUniqueId(qint64 id) const
{
    return FindQmlObjectWithUniqueId(engine_, id);
}

void AppManager::CreateStandaloneWindow(const QUrl &url)
{
    CreateQmlWindow(engine_, url);
}

void AppManager::SetIdGeneratorForTesting(std::function<qint64(const QString &)> generator)
{
    id_generator_for_testing_ = std::move(generator);
}

void AppManager::setQmlTheme(QObject *theme)
{
    qDebug() << "[AppManager] setQmlTheme" << theme;
    // Ignored once QuitEventLoop has run, while the engine and its objects are being torn down.
    if (exiting_)
        return;
    // The old connection is dropped first, so the destruction of a previous theme cannot null out
    // the new one.
    disconnect(qml_theme_destroyed_);
    if (theme) {
        qml_theme_destroyed_ = connect(
            theme, &QObject::destroyed, this,
            [this](QObject *object) {
                qDebug() << "[AppManager] qml_theme destroyed" << object;
                qml_theme_ = nullptr;
            },
            Qt::DirectConnection);
    }
    qml_theme_ = theme;
}

void AppManager::releaseQmlTheme(QObject *theme)
{
    // With the new engine's theme B registered, releasing the old engine's theme A leaves B in
    // place, since A differs from B.
    if (theme && theme == qml_theme_)
        setQmlTheme(nullptr);
}

QObject *AppManager::getQmlTheme() const
{
    if (!qml_theme_)
        qWarning() << "[AppManager] getQmlTheme null";
    return qml_theme_;
}

void AppManager::Exit()
{
    qDebug() << "app normal exit.";
    // Quitting never loses typing, whatever the focus-loss setting says.
    // Before sign-in there is no page to save.
    if (note_context_)
        SaveOpenPageAndWaitForWrites();
    QuitEventLoop();
}

void AppManager::ExitAbnormal(QString reason)
{
    qWarning().noquote() << "App exit abnormal.Reason is " + reason;
    // Unlike Exit, nothing is saved before quitting.
    QuitEventLoop();
}

void AppManager::QuitEventLoop()
{
    // Deleted later, so the engine outlives the current call stack.
    if (engine_)
        engine_->deleteLater();
    // Set before quitting so that setQmlTheme turns away themes from then on and IsExiting reports
    // true.
    exiting_ = 1;
    // Without an application object there is no loop to quit.
    if (!QCoreApplication::instance())
        return;
    // A quit before the event loop runs would be lost; a queued one is seen
    // as soon as the loop starts.
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(0);
    else
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

} // namespace pennaro
