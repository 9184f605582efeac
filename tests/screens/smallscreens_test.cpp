// The quick-input panel and the task list in the main view of a signed-in
// guest, the version check window against a local version service, and
// the disconnect dialog against the fake sync server.
#include <QGuiApplication>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QWheelEvent>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "appmanager.h"
#include "appscreen.h"
#include "fakesyncserver.h"
#include "language.h"
#include "logcapture.h"
#include "loopbackhttpserver.h"
#include "note/mainnet.h"
#include "option.h"
#include "task.h"
#include "taskmanager.h"
#include "tcpthreadtask.h"

namespace pennaro::test {
namespace {

// The app manager's option object, through which the version tests set the API base and the
// ignored versions.
Option *Settings()
{
    return AppManager::GetInstance()->GetOption();
}

// A null object gives "<missing>", so failed lookups show up in the messages.
QString Text(QObject *item)
{
    return item ? item->property("text").toString() : QStringLiteral("<missing>");
}

// The program's main screen with the guest signed in.
class MainView : public testing::Test
{
protected:
    void SetUp() override
    {
        // The Chinese texts are the ones compared below, whatever the machine's locale.
        AppManager::GetInstance()->GetLanguage()->setLanguage("chinese");
        main = app.loadMainAsGuest();
        ASSERT_TRUE(main) << app.errorText().toStdString();
    }

    // Items are found by object name in the main window.
    QQuickItem *item(const QString &name) const { return main->find(name); }
    // Theme.pixelRelative of the program's engine.
    qreal relative(qreal pixels) const
    {
        // The expression is evaluated in the engine's root context, so the expected sizes follow
        // the program's own scaling rather than fixed pixels.
        QQmlExpression expression(app.engine()->rootContext(), nullptr,
            QString("Theme.pixelRelative(%1)").arg(pixels));
        return expression.evaluate().toReal();
    }

    AppScreen app;
    ScreenWindow *main = nullptr;
};

// ---- Quick-input panel --------------------------------------------------------------

class QuickInput : public MainView
{
protected:
    QQuickItem *panel() const { return item("black_hole_view_loader"); }
    QQuickItem *field() const { return item("input_blackhole"); }
    void type(const QString &text)
    {
        // Each character is sent with its upper-case code as the key (Qt::Key_A is 'A') and itself
        // as the text, so 'a' is key 0x41 with text "a".
        for (const QChar c : text)
            SendKeyTo(field(), c.toUpper().unicode(), Qt::NoModifier, QString(c));
    }
    QStringList quickEvents() const
    {
        // filter() keeps only the events containing "blackhole.", so other events do not disturb
        // the comparisons.
        return app.events().filter("blackhole.");
    }
};

TEST_F(QuickInput, F3OpensTypingIsToldReturnFinishesEscapeHides)
{
    ASSERT_TRUE(panel() && field());
    EXPECT_FALSE(panel()->isVisible());
    // F3 is sent to the window, not the field, since the field is hidden until the panel opens.
    SendKeyTo(main->window(), Qt::Key_F3);
    ASSERT_TRUE(panel()->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([this] { return field()->hasActiveFocus(); }, 3000));
    QTest::qWait(100);
    main->screenshot("quick_input_empty");

    app.clearEvents();
    type("ab");
    SendKeyTo(field(), Qt::Key_Return);
    // One text_changed event follows each character, then Return finishes with the whole text.
    EXPECT_EQ(quickEvents(), QStringList({ "blackhole.edit.text_changed=a",
                                 "blackhole.edit.text_changed=ab", "blackhole.edit.finish=ab" }));
    // Enter also finishes, sending the same text again.
    SendKeyTo(field(), Qt::Key_Enter);
    EXPECT_EQ(quickEvents().last(), "blackhole.edit.finish=ab");

    SendKeyTo(field(), Qt::Key_Escape);
    EXPECT_FALSE(panel()->isVisible());
    // Ctrl+P opens it again, the text kept.
    SendKeyTo(main->window(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(panel()->isVisible());
    EXPECT_EQ(Text(field()), "ab");
}

TEST_F(QuickInput, TabTakesOnlyASetCompletion)
{
    SendKeyTo(main->window(), Qt::Key_F3);
    ASSERT_TRUE(QTest::qWaitFor([this] { return field()->hasActiveFocus(); }, 3000));
    type("ab");
    app.clearEvents();
    // Without an extension's completion Tab does nothing.
    SendKeyTo(field(), Qt::Key_Tab);
    EXPECT_EQ(Text(field()), "ab");
    EXPECT_TRUE(field()->hasActiveFocus());
    EXPECT_TRUE(quickEvents().isEmpty());

    // What an extension's bh.setComplete sets.
    field()->setProperty("completeText", "abc-complete");
    field()->setProperty("completeDescText", "a description");
    EXPECT_TRUE(item("input_blackhole_complete")->isVisible());
    EXPECT_TRUE(item("input_blackhole_desc")->isVisible());
    EXPECT_FALSE(item("input_blackhole_placeholder")->isVisible());
    QTest::qWait(100);
    main->screenshot("quick_input_completion");
    // Tab takes the completion, clears completeText and reports one text change.
    SendKeyTo(field(), Qt::Key_Tab);
    EXPECT_EQ(Text(field()), "abc-complete");
    EXPECT_EQ(field()->property("completeText").toString(), "");
    EXPECT_EQ(quickEvents(), QStringList { "blackhole.edit.text_changed=abc-complete" });

    // Emptied, the field shows its placeholder again.
    field()->setProperty("text", "");
    EXPECT_TRUE(item("input_blackhole_placeholder")->isVisible());
    EXPECT_EQ(Text(item("input_blackhole_placeholder")), "Search for anything");
}

// ---- Task list ----------------------------------------------------------------------

class TaskList : public MainView
{
protected:
    // Removes every task still listed; a test that removes a task itself takes it out of the list
    // first so it is not removed twice.
    void TearDown() override
    {
        for (silk::Task *task : tasks)
            manager()->removeTask(task->id());
    }
    static silk::TaskManager *manager() { return AppManager::GetInstance()->GetTaskManager(); }
    // The box, inside the main view's loader of the same name.
    QQuickItem *box() const
    {
        // The loader and the box share a name, so findChild starting from the loader item reaches
        // the box inside it.
        return item("task_list_view")->findChild<QQuickItem *>("task_list_view");
    }
    void add(const QString &name)
    {
        // Each created task is kept in the list so that TearDown can remove it.
        tasks << silk::Task::Create(name, "desc");
        manager()->addTask(tasks.last());
    }

    QList<silk::Task *> tasks;
};

TEST_F(TaskList, IsThereOnlyWhileTasksRunAndTheBarFollowsProgress)
{
    ASSERT_TRUE(box());
    EXPECT_FALSE(box()->isVisible());
    add("download pictures");
    ASSERT_TRUE(box()->isVisible());
    // The height is polled rather than read once, and must settle at the scaled 60 for one task.
    EXPECT_TRUE(QTest::qWaitFor([this] { return qFuzzyCompare(box()->height(), relative(60)); }, 3000))
        << box()->height();
    EXPECT_DOUBLE_EQ(box()->width(), relative(200));

    QQuickItem *bar = item("task_bar_0");
    ASSERT_TRUE(bar);
    // The bar's width is the progress times its track's width: 0 at first, and 0.25 on a 180 px
    // track gives 45.
    EXPECT_DOUBLE_EQ(bar->width(), 0);
    const qreal track = bar->parentItem()->width();
    tasks[0]->setProgress(0.25f);
    EXPECT_DOUBLE_EQ(bar->width(), track * 0.25);
    tasks[0]->setName("download pictures (2/8)");
    EXPECT_EQ(Text(item("task_name_0")), "download pictures (2/8)");
    QTest::qWait(100);
    main->screenshot("task_list_one");

    // takeFirst keeps TearDown from removing this task a second time.
    manager()->removeTask(tasks.takeFirst()->id());
    EXPECT_FALSE(box()->isVisible());
}

TEST_F(TaskList, FourTasksMakeTheBoxAtMost140HighAndTheWheelScrollsThem)
{
    for (int i = 1; i <= 4; ++i)
        add(QString("task %1").arg(i));
    ASSERT_TRUE(box()->isVisible());
    // Four tasks take the box only up to the scaled 140 high, so the list has to scroll.
    EXPECT_TRUE(QTest::qWaitFor([this] { return qFuzzyCompare(box()->height(), relative(140)); }, 3000))
        << box()->height();
    QQuickItem *list = item("task_list");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->property("contentY").toReal(), 0);
    QTest::qWait(100);
    main->screenshot("task_list_four");

    const QPointF centre = list->mapToScene({ list->width() / 2, list->height() / 2 });
    // An angle delta of -120 is one wheel notch downwards, given at the list's centre in both
    // window and global coordinates.
    QWheelEvent wheel(centre, main->window()->mapToGlobal(centre.toPoint()), QPoint(), QPoint(0, -120),
        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(main->window(), &wheel);
    // contentY rising above 0 shows the list scrolled.
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->property("contentY").toReal() > 0; }, 3000));
}

// ---- Version check --------------------------------------------------------------------

class VersionCheck : public testing::Test
{
protected:
    void SetUp() override
    {
        AppManager::GetInstance()->GetLanguage()->setLanguage("chinese");
        // The version service is the local server.
        Settings()->setAccountApiBase(server.url(""));
        // The development check's own call.
        server.respond("/versions?version=1.0.0", { "200 OK", R"({"code":0,"msg":[]})" });
    }

    // The window as the Windows build runs it, against the local service
    // answering `reply` for this version.
    ScreenWindow *open(const QByteArray &reply, const QByteArray &device = "windows")
    {
        // Registers the reply for version 1.5.3, then loads the window with the given device_type,
        // which is "windows" unless stated.
        server.respond("/versions?version=1.5.3", { "200 OK", reply });
        return app.loadWrapper("import \"../base\"\nLoadingCheckVersion { device_type: \"" + device + "\" }");
    }
    static QString status(ScreenWindow *window) { return Text(window->find("check_version_status")); }
    static bool buttonsShown(ScreenWindow *window) { return window->find("check_version_buttons")->isVisible(); }
    // The closing sequence: "正在启动", then hidden.
    static bool closes(ScreenWindow *window)
    {
        // The window must hide within 5 s, having shown "正在启动" and with no buttons.
        return QTest::qWaitFor([window] { return !window->window()->isVisible(); }, 5000)
            && status(window) == "正在启动" && !buttonsShown(window);
    }
    // Calls the window's own decide function with a code and a version list and gives back the
    // chosen action as a string.
    static QString decide(ScreenWindow *window, int code, const QVariantList &list)
    {
        QVariant action;
        QMetaObject::invokeMethod(window->window(), "decide", Q_RETURN_ARG(QVariant, action),
            Q_ARG(QVariant, code), Q_ARG(QVariant, list));
        return action.toString();
    }

    LoopbackHttpServer server;
    AppScreen app;
};

TEST_F(VersionCheck, OnThisSystemNothingIsAskedAndTheWindowCloses)
{
    // Loaded without a device_type, the window shows the checking status, closes and sends no
    // request.
    ScreenWindow *window = app.load(QUrl("qrc:/qml/app/LoadingCheckVersion.qml"));
    ASSERT_TRUE(window) << app.errorText().toStdString();
    EXPECT_EQ(status(window), "正在检测更新");
    window->screenshot("version_check");
    EXPECT_TRUE(closes(window));
    EXPECT_TRUE(server.requests.isEmpty());
}

TEST_F(VersionCheck, TheDecisionTable)
{
    const QVariantMap normal { { "version_number", "2.0.0" }, { "is_must", "0" } };
    const QVariantMap must { { "version_number", "2.0.0" }, { "is_must", "1" } };
    ScreenWindow *window = open(R"({"code":0,"msg":[]})", "linux");
    ASSERT_TRUE(window) << app.errorText().toStdString();
    // A non-zero code gives "exit"; with code 0, an empty list gives "close", a mandatory first
    // version "download", and a normal first version "offer".
    EXPECT_EQ(decide(window, 7, { normal }), "exit");
    EXPECT_EQ(decide(window, 0, {}), "close");
    EXPECT_EQ(decide(window, 0, { must }), "download");
    EXPECT_EQ(decide(window, 0, { normal, must }), "offer");
    Settings()->ignoreVersion("2.0.0");
    // Once 2.0.0 is ignored, both the normal and the mandatory entry give "ignored".
    EXPECT_EQ(decide(window, 0, { normal }), "ignored");
    EXPECT_EQ(decide(window, 0, { must }), "ignored");
}

TEST_F(VersionCheck, AnEmptyListCloses)
{
    ScreenWindow *window = open(R"({"code":0,"msg":[]})");
    ASSERT_TRUE(window) << app.errorText().toStdString();
    EXPECT_TRUE(closes(window));
    // Two requests: the development check's call for 1.0.0 and this window's call for 1.5.3.
    EXPECT_EQ(server.requests.size(), 2);
}

TEST_F(VersionCheck, AMandatoryVersionDownloadsWithoutAsking)
{
    // The log is captured so the download's log line can be checked.
    LogCapture log;
    ScreenWindow *window = open(R"({"code":0,"msg":[{"version_number":"2.1.0","is_must":"1",)"
                                R"("download_link":"http://127.0.0.1:1/setup.exe","md5_value":"x","file_size":10}]})");
    ASSERT_TRUE(window);
    // The download starts without asking, so the status shows 0% and no buttons.
    EXPECT_TRUE(QTest::qWaitFor([window] { return status(window) == "正在下载0%"; }, 10000));
    EXPECT_FALSE(buttonsShown(window));
    EXPECT_TRUE(log.contains("installers are not downloaded"));
    EXPECT_EQ(server.requests.size(), 2);
}

TEST_F(VersionCheck, ANewerVersionIsOfferedAndSkippingItOffersItNoMore)
{
    // The newest entry comes first and is not mandatory, so the window offers it rather than
    // downloading the mandatory 2.1.0.
    const QByteArray reply = R"({"code":0,"msg":[{"version_number":"2.2.0","is_must":"0"},)"
                             R"({"version_number":"2.1.0","is_must":"1"}]})";
    ScreenWindow *window = open(reply);
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitFor([window] { return buttonsShown(window); }, 10000));
    EXPECT_EQ(status(window), "正在检测更新");
    QTest::qWait(100);
    window->screenshot("version_check_offer");
    // Skip stores 2.2.0 as ignored before closing.
    ASSERT_TRUE(window->click("check_version_skip"));
    EXPECT_TRUE(Settings()->isVersionIgnored("2.2.0"));
    EXPECT_TRUE(closes(window));

    // The next check with the same newest version offers nothing.
    ScreenWindow *again = open(reply);
    ASSERT_TRUE(again);
    EXPECT_TRUE(closes(again));
}

TEST_F(VersionCheck, LaterClosesWithoutSkipping)
{
    ScreenWindow *window = open(R"({"code":0,"msg":[{"version_number":"2.3.0","is_must":"0"}]})");
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitFor([window] { return buttonsShown(window); }, 10000));
    ASSERT_TRUE(window->click("check_version_later"));
    EXPECT_TRUE(closes(window));
    EXPECT_FALSE(Settings()->isVersionIgnored("2.3.0"));
}

TEST_F(VersionCheck, AnUnreachableServiceLetsTheProgramStart)
{
    // Port 1 is unreachable, yet the window still closes and the program starts.
    Settings()->setAccountApiBase("http://127.0.0.1:1");
    ScreenWindow *window = open(R"({"code":0,"msg":[]})");
    ASSERT_TRUE(window);
    EXPECT_TRUE(closes(window));
}

// ---- Disconnect dialog -------------------------------------------------------------------

TEST(DisconnectDialog, ReconnectConnectsAgainToTheSyncServer)
{
    AppScreen app;
    AppManager::GetInstance()->GetLanguage()->setLanguage("chinese");
    FakeSyncServer sync;
    ASSERT_TRUE(sync.Start()) << sync.error().toStdString();
    // The network thread is pointed at the fake server's port, which then waits for the client to
    // connect.
    ConnectTcpThreadTo(sync.port());
    ASSERT_TRUE(sync.WaitClient());
    silk::MainNet *net = AppManager::GetInstance()->GetMainNet();
    ASSERT_TRUE(QTest::qWaitFor([net] { return net->IsConnected(); }, 10000));

    // The server drops the connection on command and answers "ok".
    ASSERT_EQ(sync.Command("drop"), "ok");
    ASSERT_TRUE(QTest::qWaitFor([net] { return net->IsDisconnected(); }, 10000));
    ScreenWindow *dialog = app.load(QUrl("qrc:/qml/app/NetDisconnectDialog.qml"));
    ASSERT_TRUE(dialog) << app.errorText().toStdString();
    EXPECT_EQ(dialog->window()->title(), "网络断开连接");
    QTest::qWait(300);
    dialog->screenshot("disconnect_dialog");
    // Nothing but the button connects.
    EXPECT_TRUE(net->IsDisconnected());

    // The QPointer turns null when the dialog window is destroyed after the click.
    QPointer<QQuickWindow> gone(dialog->window());
    ASSERT_TRUE(dialog->click("net_disconnect_reconnect"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return gone.isNull(); }, 5000));
    // After the click, a new client reaches the fake server and the connection comes back.
    EXPECT_EQ(sync.WaitClient(), true);
    EXPECT_TRUE(QTest::qWaitFor([net] { return net->IsConnected(); }, 10000));
}

TEST_F(MainView, TheDisconnectDialogsLogoutReturnsToTheLoginView)
{
    QQmlApplicationEngine *engine = app.engine();
    // The dialog is loaded in the same app as the signed-in main view, whose engine is replaced on
    // logout.
    ScreenWindow *dialog = app.load(QUrl("qrc:/qml/app/NetDisconnectDialog.qml"));
    ASSERT_TRUE(dialog) << app.errorText().toStdString();
    ASSERT_TRUE(dialog->click("net_disconnect_logout"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.engine() != engine && app.loginView() != nullptr; }, 15000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return app.loginView()->property("phase").toString() == "login"; }, 10000));
}

} // namespace
} // namespace pennaro::test
