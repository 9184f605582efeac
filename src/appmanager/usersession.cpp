// The application manager's per-user part: sign-in set-up, the seeding of the
// help and hidden notebooks, and logout.
#include "appmanager.h"

#include "appstaterecover.h"
#include "backup.h"
#include "bridge.h"
#include "course/chapter.h"
#include "course/course.h"
#include "course/coursemanager.h"
#include "course/section.h"
#include "diffwatcher.h"
#include "freeidmanager.h"
#include "languagetable.h"
#include "mainnet.h"
#include "netwatcher.h"
#include "note/notethread.h"
#include "notecontext.h"
#include "option.h"
#include "pathhelper.h"
#include "scripteventhook.h"
#include "scriptsystem.h"
#include "sqlquery.h"
#include "sqlscript.h"
#include "standalonewindowmanager.h"
#include "theme/mtheme.h"
#include "user.h"
#include "windowmanager.h"

#include <QDebug>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QTextStream>
#include <QTimer>

#include <future>
#include <memory>

namespace pennaro {

namespace {

const char kOpenFailed[] = "[SetupDB]db note setup error.";

bool HasColumn(const SqlConnection &db, const QString &table, const QString &column)
{
    SqlQuery query(db);
    if (!query.exec(QStringLiteral("pragma table_info(%1)").arg(table)))
        return false;
    while (query.next()) {
        if (query.value(QStringLiteral("name")).toString() == column)
            return true;
    }
    return false;
}

// Databases from before the status column gain it with 0 in every row. The
// step runs at every sign-in: a table that has the column is left alone, so
// that no sign-in reports an error that is none.
void AddStatusColumns(const SqlConnection &db)
{
    for (const char *table : { "section", "chapter", "course" }) {
        const QString name = QLatin1String(table);
        if (HasColumn(db, name, QStringLiteral("status")))
            continue;
        SqlQuery query(db);
        if (!query.exec(QStringLiteral("alter table %1 add status integer default 0").arg(name)))
            qWarning().noquote() << "add status failed:" << name;
    }
}

// A help page named by the text-table key, holding the resource's text (an
// empty page when the resource cannot be read).
void AddHelpPage(Chapter *chapter, const char *name_key, const QString &resource)
{
    Section *page = chapter->AddSection(silk::LanguageGet(QString::fromLatin1(name_key)));
    if (!page)
        return;
    page->SetContent(QString());
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    page->SetContent(stream.readAll());
    file.close();
    page->Save(true);
    page->Sync();
}

// Returns once every write queued on the IO worker before the call has run.
void WaitForIoWorker()
{
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    if (silk::NoteThread::PostTask(silk::NoteThread::IO, FROM_HERE, [done] { done->set_value(); }))
        finished.wait();
}

} // namespace

DiffWatcher *AppManager::GetDiffWatcher()
{
    if (!diff_watcher_)
        diff_watcher_ = new DiffWatcher(main_net_, this);
    return diff_watcher_;
}

void AppManager::InitUserData(qint64 user_id)
{
    if (course_manager_) {
        qWarning() << "app manager had inited";
        return;
    }
    PathHelper::CreateWriteDirectory(QStringLiteral("cache_image"));
    PathHelper::CreateWriteDirectory(QStringLiteral("data"));
    course_manager_ = new CourseManager;
    if (!SetupDB(user_id))
        return;
    SetBackup(new Backup(user_id));
}

bool AppManager::SetupDB(qint64 user_id)
{
    db_ = SqlConnection::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("note"));
    db_.setDatabaseName(PathHelper::GetWritePath(QStringLiteral("data/db_%1.sqlite").arg(user_id)));
    if (!db_.open()) {
        ExitAbnormal(QString::fromLatin1(kOpenFailed));
        return false;
    }
    // The file's content decides, not its existence: a zero-byte or half-made
    // file needs its tables as much as a new one.
    switch (InspectNoteSchema(db_)) {
    case NoteSchema::Unreadable:
        ExitAbnormal(QString::fromLatin1(kOpenFailed));
        return false;
    case NoteSchema::Missing: {
        QFile script(QStringLiteral(":/assets/main.sql"));
        SqlQuery query(db_);
        RunSqlScript(&script, query);
        break;
    }
    case NoteSchema::MissingWithData:
        qCritical() << "[SetupDB] tables are missing beside tables that hold notes; the file is "
                       "left as it is:"
                    << db_.databaseName();
        break;
    case NoteSchema::Complete:
        break;
    }
    AddStatusColumns(db_);
    course_manager_->Load();
    return true;
}

void AppManager::GuestLogin()
{
    SetGuest(true);
    SetUser(new User(0, QStringLiteral("Guest"), 0));
    InitUserData(0);
    GetFreeIdManager()->InitGuestFreeIds();
    QTimer::singleShot(100, this, [this] { main_net_->OnSyncOver(); });
}

void AppManager::OnUserReady()
{
    if (option_)
        option_->load();
    GetDiffWatcher();
}

void AppManager::CreateHelpDocument()
{
    if (!course_manager_ || !course_manager_->GetCourses().empty())
        return;
    Course *course = course_manager_->AddCourse(silk::LanguageGet(QStringLiteral("help_document")));
    if (!course)
        return;
    Chapter *chapter = course->AddChapter(silk::LanguageGet(QStringLiteral("help_new")));
    if (!chapter)
        return;
    AddHelpPage(chapter, "app_use_txt", QStringLiteral(":/assets/app_use_style.txt"));
    AddHelpPage(chapter, "help_markdown", QStringLiteral(":/assets/help_markdown.txt"));
}

void AppManager::CreateHiddenCourse()
{
    if (!course_manager_ || course_manager_->FindHiddenCourse())
        return;
    Course *hidden = course_manager_->AddCourse(QStringLiteral("__Hidden"), -1);
    if (!hidden)
        return;
    Chapter *configs = hidden->AddChapter(QStringLiteral("configs"));
    if (!configs)
        return;
    Section *page = configs->AddSection(QStringLiteral("editor_config"));
    if (!page)
        return;
    // Reaches the database with the page's next save.
    page->SetContent(QStringLiteral("{\n}"));
}

void AppManager::logout()
{
    qDebug() << "[AppManager] logout";
    SaveOpenPageAndWaitForWrites();
    disconnect(qml_theme_destroyed_);
    qml_theme_ = nullptr;
    // Forgets the token first: a reconnect must not sign this user back in.
    main_net_->SignOut();
    main_net_->Disconnect();
    main_net_->StartNet();
    ReleaseUserData();
    RebuildEngine();
    if (bridge_)
        bridge_->setUserPassword(QString(), QString());
    ClearFreeIdManager();
    CreateStandaloneWindow(QUrl(QStringLiteral("qrc:/qml/app/LoginWindow.qml")));
    DispatchScriptEvent(QStringLiteral("qml.engine.reset"), QString());
}

void AppManager::SaveOpenPageAndWaitForWrites()
{
    // The model goes next; what the user typed must be on disk before.
    if (note_context_)
        note_context_->saveSectionContent();
    silk::StandaloneWindowManager::instance()->saveAll();
    WaitForIoWorker();
}

void AppManager::ReleaseUserData()
{
    SetBackup(nullptr);
    if (course_manager_)
        course_manager_->deleteLater();
    course_manager_ = nullptr;
    // Else an account signing in after the guest in this process never syncs.
    SetGuest(false);
    // Nothing of this user's pages may be uploaded under the next one.
    if (diff_watcher_)
        diff_watcher_->clear();
}

void AppManager::ReleaseContextObjects()
{
    // The old screens may evaluate bindings until their engine is gone: they
    // find nothing rather than a deleted object. Deleted now, not later, so
    // that none of their timers fires on the dead engine.
    SetContextProperty(QStringLiteral("NoteContext"), nullptr);
    SetContextProperty(QStringLiteral("NetWatcher"), nullptr);
    SetContextProperty(QStringLiteral("AppStateRecover"), nullptr);
    delete note_context_;
    note_context_ = nullptr;
    delete net_watcher_;
    net_watcher_ = nullptr;
    delete app_state_recover_;
    app_state_recover_ = nullptr;
}

void AppManager::RebuildEngine()
{
    ReleaseContextObjects();
    if (engine_)
        engine_->deleteLater();
    engine_ = new QQmlApplicationEngine;
    if (script_system_) {
        for (const QString &dir : script_system_->qmlImportPaths())
            engine_->addImportPath(dir);
    }
    SetContextProperty(QStringLiteral("bridge"), bridge_);
    if (window_manager_)
        window_manager_->deleteLater();
    window_manager_ = MakeWindowManager(engine_);
    SetContextProperty(QStringLiteral("window_manager"), window_manager_);
    SetContextProperty(QStringLiteral("MTheme"), new MTheme(engine_));
    CreateOption();
    CreateLanguage();
    CreateTheme();
    CreateContextObjects();
}

} // namespace pennaro
