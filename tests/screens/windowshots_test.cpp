// Every window of the program photographed in Chinese and in English, into
// the test's screenshots directory ("<window>_<language>.png"), for people to
// look at; on the way, the texts of the English table show translated and
// every other text as written.
#include <QGuiApplication>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>

#include "appmanager.h"
#include "appscreen.h"
#include "backup.h"
#include "historyentry.h"
#include "language.h"
#include "loopbackhttpserver.h"
#include "notecontext.h"
#include "option.h"
#include "store/diff/diffhelper.h"
#include "store/diffwatcher.h"
#include "screentest.h"
#include "task.h"
#include "taskmanager.h"

namespace pennaro::test {
namespace {

// Takes the first visible top-level window with that objectName; a hidden one (closed but not yet
// destroyed) is skipped, and a match that is not a QQuickWindow gives null.
QQuickWindow *WindowNamed(const QString &name)
{
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (window->objectName() == name && window->isVisible())
            return qobject_cast<QQuickWindow *>(window);
    }
    return nullptr;
}

QString TextOf(const ScreenWindow &window, const QString &name, const char *property = "text")
{
    QQuickItem *item = window.find(name);
    // "<missing>" instead of an empty string, so a failed EXPECT_EQ shows that the item was absent
    // rather than blank.
    return item ? item->property(property).toString() : QStringLiteral("<missing>");
}

// A button whose label is not cut short: a translation longer than the
// original widens it.
bool ShowsWholeText(const ScreenWindow &window, const QString &name)
{
    QQuickItem *button = window.find(name);
    // The label is the button's contentItem; a missing button or label yields false, so an absent
    // button fails the check.
    QQuickItem *label = button ? button->property("contentItem").value<QQuickItem *>() : nullptr;
    return label && !label->property("truncated").toBool();
}

// One language's walk through the windows.
class WindowShots : public testing::TestWithParam<const char *>
{
protected:
    void SetUp() override
    {
        // The language is set before main.qml loads so the login form is built in it; then up to
        // 10 s for the guest button as the sign that the form exists.
        AppManager::GetInstance()->GetLanguage()->setLanguage(language());
        main = app.load(QUrl("qrc:/qml/main.qml"));
        ASSERT_TRUE(main) << app.errorText().toStdString();
        ASSERT_TRUE(QTest::qWaitFor([this] { return main->find("login_guest_button") != nullptr; }, 10000));
    }

    // The parameter is "chinese" or "english", as instantiated below.
    QString language() const { return QString::fromLatin1(GetParam()); }
    bool english() const { return language() == "english"; }
    // The Chinese source or its English translation, by this test's language.
    QString pick(const char *chinese, const char *english_text) const
    {
        // With "english", pick("登录", "Login") gives "Login"; the literals are UTF-8, hence
        // fromUtf8.
        return english() ? QString::fromUtf8(english_text) : QString::fromUtf8(chinese);
    }

    // Lets the window settle, then photographs it.
    void shoot(const ScreenWindow &window, const QString &name)
    {
        QTest::qWait(300);
        // The file is named name_language, e.g. "login_english"; an empty result fails the test
        // but later shots still run.
        EXPECT_FALSE(window.screenshot(name + "_" + language()).isEmpty()) << name.toStdString();
    }

    // The viewer, dialog or window that appears under `name` after `open`.
    std::unique_ptr<ScreenWindow> await(const QString &name)
    {
        QQuickWindow *window = nullptr;
        // The predicate stores each lookup in `window`, so after success it holds the found
        // window; after 10 s of nothing the result is null.
        if (!QTest::qWaitFor([&] { return (window = WindowNamed(name)) != nullptr; }, 10000))
            return nullptr;
        auto screen = std::make_unique<ScreenWindow>(window);
        // A wrapper that is not ok is dropped and null returned, so callers need only a null
        // check.
        return screen->ok() ? std::move(screen) : nullptr;
    }

    void signIn()
    {
        // Each stage waits up to 15 s: the main view item, then the completion event recorded by
        // the AppScreen's event capture.
        ASSERT_TRUE(main->click("login_guest_button"));
        ASSERT_TRUE(QTest::qWaitFor([this] { return main->find("main_window_view") != nullptr; }, 15000));
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return app.events().contains("main_window.load.completed="); }, 15000));
    }

    // Built fresh for each test; `main` points into app's own windows and is valid only while app
    // lives.
    AppScreen app;
    ScreenWindow *main = nullptr;
};

TEST_P(WindowShots, LoginForms)
{
    EXPECT_EQ(TextOf(*main, "login_button"), pick("登录", "Login"));
    EXPECT_EQ(TextOf(*main, "login_switch_button"), pick("注册", "Register"));
    EXPECT_EQ(TextOf(*main, "login_sms_link"), pick("忘记密码？验证码登录", "Forget Password?Login with code"));
    // Not in the English table: as written in both.
    EXPECT_EQ(TextOf(*main, "login_guest_button"), "离线登录");
    shoot(*main, "login");

    ASSERT_TRUE(main->click("login_sms_link"));
    // Waits until the SMS form has slid to y == 0, so the shot shows it in place rather than
    // moving.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return main->find("login_with_sms") && main->find("login_with_sms")->y() == 0; }, 10000));
    EXPECT_EQ(TextOf(*main, "sms_send_code"), pick("发送验证码", "Send SMS"));
    shoot(*main, "login_sms");
    ASSERT_TRUE(main->click("sms_back"));

    // The click is retried because the switch button may not take clicks right after going back
    // from the SMS form.
    ASSERT_TRUE(QTest::qWaitFor([this] { return main->click("login_switch_button"); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return main->find("login_blocks")->x() == -main->find("login_form")->width(); }, 10000));
    // The same button now offers the way back, so its label becomes the login text.
    EXPECT_EQ(TextOf(*main, "login_switch_button"), pick("登录", "Login"));
    shoot(*main, "login_create_account");
}

TEST_P(WindowShots, MainViewSettingsAndLogout)
{
    signIn();
    shoot(*main, "main_view");

    ASSERT_TRUE(QTest::qWaitFor([this] { return main->click("base_window_options"); }, 10000));
    std::unique_ptr<ScreenWindow> settings = await("setting_window");
    ASSERT_TRUE(settings);
    EXPECT_EQ(TextOf(*settings, "setting_item_logout", "title"), pick("登出", "Log Out"));
    EXPECT_EQ(TextOf(*settings, "setting_item_SettingRightTheme", "title"), pick("外观", "Appearance"));
    for (const char *page : { "SettingRightMyAccount", "SettingRightUpdateLog", "SettingRightMarkdown",
             "SettingRightShortcut", "SettingRightStorage", "SettingRightTheme", "SettingRightLanguage",
             "SettingRightWindowsSetting" }) {
        // Each page is shown and photographed in turn, e.g. "settings_SettingRightTheme_english".
        ASSERT_TRUE(settings->click(QStringLiteral("setting_item_") + page)) << page;
        shoot(*settings, QStringLiteral("settings_") + page);
    }

    ASSERT_TRUE(settings->click("setting_item_logout"));
    QObject *dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The confirm dialog is looked up as a child of the engine's first root object rather
            // than as a top-level window by name.
            const QList<QObject *> roots = app.engine()->rootObjects();
            dialog = roots.isEmpty() ? nullptr : roots.first()->findChild<QObject *>("logout_confirm_dialog");
            return dialog != nullptr;
        },
        10000));
    {
        ScreenWindow logout(dialog);
        ASSERT_TRUE(logout.ok());
        shoot(logout, "logout_dialog");
        ASSERT_TRUE(logout.click("logout_cancel"));
    }
}

TEST_P(WindowShots, LogViewerAndStandalonePage)
{
    signIn();
    main->keyClick(Qt::Key_F12, Qt::ControlModifier);
    std::unique_ptr<ScreenWindow> viewer = await("window_client_log_viewer");
    ASSERT_TRUE(viewer);
    shoot(*viewer, "log_viewer_log");
    ASSERT_TRUE(viewer->click("log_viewer_tab_shell"));
    shoot(*viewer, "log_viewer_shell");
    ASSERT_TRUE(viewer->click("log_viewer_tab_performance"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer->find("log_performance_page") != nullptr; }, 10000));
    shoot(*viewer, "log_viewer_performance");
    // The wrapper is released before closing, and the QPointer turns null once the window object
    // is deleted, so the test goes on with the viewer gone.
    QPointer<QQuickWindow> closing = viewer->window();
    viewer.reset();
    closing->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return closing.isNull(); }, 10000));

    ASSERT_TRUE(QTest::qWaitFor([this] { return main->click("button_standalone"); }, 10000));
    std::unique_ptr<ScreenWindow> page = await("standalone_window");
    ASSERT_TRUE(page);
    shoot(*page, "standalone_page");
}

TEST_P(WindowShots, QuickInputSnapshotsAndDisconnectDialog)
{
    signIn();
    // The quick-input panel counts as open once its loader is visible, within 5 s.
    SendKeyTo(main->window(), Qt::Key_F3);
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            QQuickItem *panel = main->find("black_hole_view_loader");
            return panel && panel->isVisible();
        },
        5000));
    shoot(*main, "quick_input");
    SendKeyTo(main->find("input_blackhole"), Qt::Key_Escape);

    NoteContext *context = AppManager::GetInstance()->GetNoteContext();
    // One stored snapshot (timestamp 1600000000) gives the dialog a first row, whose buttons end
    // in "_0".
    ASSERT_TRUE(context->backup()->addSnapshot(
        context->getCurrentSectionId(), "# Snapshot\n\nkept text", 1600000000));
    context->openSectionHistory();
    ScreenWindow *snapshots = app.opened("section_snapshot_dialog");
    ASSERT_TRUE(snapshots);
    EXPECT_EQ(snapshots->window()->title(), pick("历史快照", "History snapshot"));
    // A translated label that got cut short would make this false.
    EXPECT_TRUE(ShowsWholeText(*snapshots, "section_snapshot_restore_0"));
    EXPECT_TRUE(ShowsWholeText(*snapshots, "section_snapshot_view_0"));
    shoot(*snapshots, "snapshot_dialog");

    // The dialog is loaded straight from its file, not brought up by losing the network.
    ScreenWindow *dialog = app.load(QUrl("qrc:/qml/app/NetDisconnectDialog.qml"));
    ASSERT_TRUE(dialog) << app.errorText().toStdString();
    shoot(*dialog, "disconnect_dialog");
}

TEST_P(WindowShots, HistoryTaskListAndVersionCheck)
{
    signIn();
    NoteContext *context = AppManager::GetInstance()->GetNoteContext();
    const qint64 id = context->getCurrentSectionId();
    // Two history entries, one minute apart (1600000000000 and 1600060000000 if read as ms): the
    // first patch builds the draft from empty text, the second turns the draft into the final
    // text.
    context->diffWatcher()->onGetSectionDiffsReply(id, QStringList
        { HistoryEntry(1600000000000, DiffHelper::makePatch("", "# Draft\n\nfirst")),
            HistoryEntry(1600000060000, DiffHelper::makePatch("# Draft\n\nfirst", "# Final\n\nfirst, edited")) });
    ASSERT_TRUE(QTest::qWaitFor([this] { return main->click("button_history"); }, 10000));
    ScreenWindow *history = app.opened("section_diffs_window");
    ASSERT_TRUE(history);
    // Not in the English table.
    EXPECT_EQ(history->window()->title(), "历史版本");
    // Row 0 is selected so the window shows a diff in the shot.
    ASSERT_TRUE(history->click("section_diffs_row_0"));
    shoot(*history, "history_window");
    EXPECT_TRUE(ShowsWholeText(*history, "section_diffs_restore"));

    silk::TaskManager *tasks = AppManager::GetInstance()->GetTaskManager();
    silk::Task *task = silk::Task::Create("download pictures", "desc");
    tasks->addTask(task);
    // Progress 0.4 gives the list a part-filled entry; the task is removed after the shot.
    task->setProgress(0.4f);
    shoot(*main, "task_list");
    tasks->removeTask(task->id());

    // The check as a system that installs updates runs it, offered a newer version.
    LoopbackHttpServer server;
    // The version queries go to the loopback server: version 1.0.0 gets an empty list, 1.5.3 gets
    // 2.2.0 with is_must "0".
    AppManager::GetInstance()->GetOption()->setAccountApiBase(server.url(""));
    server.respond("/versions?version=1.0.0", { "200 OK", R"({"code":0,"msg":[]})" });
    server.respond("/versions?version=1.5.3",
        { "200 OK", R"({"code":0,"msg":[{"version_number":"2.2.0","is_must":"0"}]})" });
    // The default url (qrc:/qml/app/ScreenTest.qml) makes "../base" resolve to the base directory.
    ScreenWindow *check = app.loadWrapper("import \"../base\"\nLoadingCheckVersion { device_type: \"windows\" }");
    ASSERT_TRUE(check) << app.errorText().toStdString();
    // The buttons row shows once a reply has been handled.
    ASSERT_TRUE(QTest::qWaitFor([check] { return check->find("check_version_buttons")->isVisible(); }, 10000));
    EXPECT_EQ(TextOf(*check, "check_version_status"), pick("正在检测更新", "Checking update"));
    for (const char *button : { "check_version_download", "check_version_skip", "check_version_later" })
        EXPECT_TRUE(ShowsWholeText(*check, button)) << button;
    shoot(*check, "version_check");
}

// The name generator gives test names ending in "/chinese" and "/english".
INSTANTIATE_TEST_SUITE_P(Languages, WindowShots, testing::Values("chinese", "english"),
    [](const testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

} // namespace
} // namespace pennaro::test
