// Logout with a signed-in guest, an open page edited but not saved and a save
// still queued on the IO worker: the edits reach the database before the
// model goes, and the program is back at a login window on a new engine.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <thread>

#include "appmanager.h"
#include "appstaterecover.h"
#include "bridge.h"
#include "course/chapter.h"
#include "course/course.h"
#include "course/coursemanager.h"
#include "course/section.h"
#include "diffwatcher.h"
#include "languagetable.h"
#include "netwatcher.h"
#include "note/browsermainloop.h"
#include "notecontext.h"
#include "option.h"
#include "qmlmarkdown.h"
#include "pathhelper.h"
#include "scripteventhook.h"
#include "scriptsystem.h"
#include "settingstore.h"
#include "store/tests/modeltestdb.h"

using pennaro::AppManager;

namespace {

// The main window's page editor where the screens put it.
const QByteArray kMainWindow = R"(
import QtQuick 2.15
import QtQuick.Window 2.15
import com.corvane 1.0
Window {
    width: 400; height: 300
    Item {
        objectName: "main_window_view"; anchors.fill: parent
        Item {
            objectName: "markdown_root_object"; anchors.fill: parent
            MarkdownTextEdit { objectName: "edit_markdown"; anchors.fill: parent; property bool modified: false }
        }
    }
}
)";

// The page's stored markdown, read from the file on a private connection.
QString StoredContent(qint64 page_id)
{
    const QString path = PathHelper::GetWritePath("data/db_0.sqlite");
    sqlite3 *db = nullptr;
    QString content;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr)
        == SQLITE_OK) {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, "select content from section where id=?", -1, &stmt, nullptr)
                == SQLITE_OK
            && sqlite3_bind_int64(stmt, 1, page_id) == SQLITE_OK
            && sqlite3_step(stmt) == SQLITE_ROW)
            content = QString::fromUtf8(QByteArray::fromBase64(
                reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))));
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return content;
}

QWindow *LoginWindowOf(QQmlEngine *engine)
{
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (window->objectName() == "login_window" && qmlEngine(window) == engine)
            return window;
    }
    return nullptr;
}

TEST(Logout, SavesEverythingThenShowsTheLoginWindowOnANewEngine)
{
    BrowserMainLoop::GetInstance()->CreateThreads();
    AppManager *app = AppManager::GetInstance();
    // An extension with QML of its own: every engine can import it.
    const QString extension = PathHelper::GetAppDataLocation() + "/extensions/with-qml";
    ASSERT_TRUE(QDir().mkpath(extension + "/src") && QDir().mkpath(extension + "/qmls"));
    for (const char *file : { "/package.lua", "/src/extension.lua" })
        ASSERT_TRUE(QFile(extension + file).open(QIODevice::WriteOnly));
    auto *first_engine = new QQmlApplicationEngine;
    app->OnAppPreInit(nullptr, first_engine);
    app->GetSettingStore()->open();
    silk::LanguageInit(":/assets/language.txt");
    app->OnAppInit(nullptr, first_engine);
    first_engine->load(QUrl("qrc:/qml/main.qml"));
    ASSERT_EQ(first_engine->rootObjects().size(), 1);
    QPointer<QObject> first_screen = first_engine->rootObjects().first();
    // The first screen made the theme singleton, which registered itself
    // where extensions look for it.
    QPointer<QObject> first_theme = app->getQmlTheme();
    ASSERT_TRUE(first_theme);
    EXPECT_EQ(first_theme->objectName(), "app_theme");
    EXPECT_EQ(qmlEngine(first_theme), first_engine);

    app->GuestLogin();
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->GetOption()->page() != nullptr; }, 10000));
    pennaro::Chapter *help = app->GetCourseManager()->GetCourses().at(0)->GetChapters(true).at(0);
    pennaro::Section *open_page = help->GetSections(true).at(0);
    pennaro::Section *other_page = help->GetSections(true).at(1);

    // The main window's editor holds an edit of the open page that no save
    // has taken yet.
    QQmlComponent main_window(first_engine);
    main_window.setData(kMainWindow, QUrl());
    QObject *window = main_window.create();
    ASSERT_TRUE(window) << main_window.errorString().toStdString();
    window->setParent(first_screen);
    QPointer<NoteContext> first_context = app->GetNoteContext();
    app->GetOption()->setNoActionAutoSaveInterval(0);
    app->GetBridge()->onMainWindowCompleted(window->findChild<QObject *>("main_window_view"));
    app->GetBridge()->onSectionChange(app->GetCourseManager()->GetCourses().at(0)->GetId(),
        help->GetId(), static_cast<int>(open_page->GetId()));
    ASSERT_TRUE(first_context->editor());
    first_context->editor()->setPlainText(
        QString::fromUtf8("# 改过的页面\n\nedited, not saved"), open_page->GetId());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QString markdown;
            return first_context->editor()->toPlainText(&markdown) == 0;
        },
        10000));
    QPointer<NetWatcher> first_watcher = app->GetNetWatcher();
    QPointer<AppStateRecover> first_recover = app->GetAppStateRecover();
    ASSERT_TRUE(first_recover);
    // Another page's save waits on the IO worker behind a task that holds it.
    pennaro::test::IoWorkerHold hold;
    other_page->SetContent("queued save");
    ASSERT_TRUE(other_page->SaveWithThread());
    std::thread releaser([&hold] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        hold.Release();
    });

    QStringList events;
    pennaro::ScriptEventHook hook;
    hook.dispatchEvent
        = [&events](const QString &name, const QString &text) { events << name + ":" + text; };
    pennaro::SetScriptEventHook(hook);
    app->logout();
    releaser.join();

    // On disk the moment logout returns, before the model is gone.
    // As the editor writes it: with a blank line at the end.
    EXPECT_EQ(StoredContent(open_page->GetId()),
        QString::fromUtf8("# 改过的页面\n\nedited, not saved\n\n"));
    EXPECT_EQ(StoredContent(other_page->GetId()), "queued save");

    EXPECT_FALSE(app->IsGuest());
    EXPECT_EQ(app->GetCourseManager(), nullptr);
    EXPECT_EQ(app->GetBackup(), nullptr);
    EXPECT_EQ(app->GetUserStore(), nullptr);
    EXPECT_EQ(app->GetDiffWatcher()->getSectionLogs(open_page->GetId()), nullptr);
    EXPECT_EQ(app->GetSettingStore()->get("phone"), "");

    // Fresh context objects on a fresh engine; the old ones are gone at once.
    QQmlApplicationEngine *engine = app->GetEngine();
    ASSERT_TRUE(engine);
    EXPECT_NE(engine, first_engine);
    EXPECT_TRUE(engine->importPathList().contains(extension + "/qmls"));
    EXPECT_TRUE(first_context.isNull());
    EXPECT_TRUE(first_watcher.isNull());
    EXPECT_TRUE(first_recover.isNull());
    QQmlContext *context = engine->rootContext();
    for (const char *name : { "bridge", "window_manager", "MTheme", "Option", "Language", "Theme",
             "NoteContext", "NetWatcher", "AppStateRecover", "LogManager", "TaskManager" })
        EXPECT_TRUE(context->contextProperty(name).value<QObject *>()) << name;
    EXPECT_EQ(context->contextProperty("NoteContext").value<QObject *>(), app->GetNoteContext());
    EXPECT_EQ(app->GetNoteContext()->option(), app->GetOption());

    QWindow *login = LoginWindowOf(engine);
    ASSERT_TRUE(login);
    EXPECT_EQ(login->parent(), nullptr);
    EXPECT_EQ(static_cast<QObject *>(login)->parent(), nullptr);
    EXPECT_TRUE(login->isVisible());
    ASSERT_FALSE(events.isEmpty());
    EXPECT_EQ(events.last(), "qml.engine.reset:");

    // The old engine and its screens go once the event loop runs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return first_screen.isNull(); }, 10000));
    EXPECT_EQ(LoginWindowOf(engine), login);
    // The login window made the new engine's theme, which registered itself
    // (and said so to the extensions) before the old one went; the old one
    // going leaves the new registration alone.
    EXPECT_TRUE(first_theme.isNull());
    QObject *theme = app->getQmlTheme();
    ASSERT_TRUE(theme);
    EXPECT_EQ(qmlEngine(theme), engine);
    EXPECT_EQ(theme->property("colorEditorCaret").toString(), "#282b2e");
    EXPECT_EQ(events.count("qml_theme.component.completed:"), 1);

    // Signing in again in the same process finds the pages as logout left
    // them, and seeds nothing twice.
    app->GuestLogin();
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->GetOption()->page() != nullptr; }, 10000));
    ASSERT_EQ(app->GetCourseManager()->GetCourses().size(), 1u);
    pennaro::Section *reloaded = app->GetCourseManager()->FindSection(open_page->GetId());
    ASSERT_TRUE(reloaded);
    EXPECT_NE(reloaded, open_page);
    EXPECT_EQ(reloaded->GetContent(), QString::fromUtf8("# 改过的页面\n\nedited, not saved\n\n"));

    pennaro::SetScriptEventHook({});
    app->GetScriptSystem()->shutdown();
    BrowserMainLoop::GetInstance()->ShutdownThreads();
}

} // namespace
