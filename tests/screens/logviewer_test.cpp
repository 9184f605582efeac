// The log viewer, opened with Ctrl+F12 in a program window: its type boxes
// and filter over the in-app log list, the console line, new lines while it
// is open, closing one of two viewers, and the scene counters.
#include <QGuiApplication>
#include <QJSValue>
#include <QPointer>
#include <QQmlComponent>
#include <QColor>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>

#include "appmanager.h"
#include "appscreen.h"
#include "bridge.h"
#include "logging.h"
#include "logmanager.h"

namespace pennaro::test {
namespace {

// The log manager the program's own singleton holds; the lines added by the tests and the lists
// the viewer shows both come from it.
LogManager *Logs()
{
    return AppManager::GetInstance()->GetLogManager();
}

// Each top-level window named as a log viewer, in the order Qt lists them; the cast yields null
// for a window of that name that is not a QQuickWindow.
QList<QQuickWindow *> OpenViewers()
{
    QList<QQuickWindow *> viewers;
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (window->objectName() == "window_client_log_viewer")
            viewers << qobject_cast<QQuickWindow *>(window);
    }
    return viewers;
}

class LogViewerTest : public testing::Test
{
protected:
    // The host is an empty test window; it only receives the Ctrl+F12 that makes a viewer.
    void SetUp() override
    {
        // Lines reach the in-app list as in the program.
        InstallLogMessageHandler();
        host = app.loadInTestWindow("");
        ASSERT_TRUE(host) << app.errorText().toStdString();
    }

    void TearDown() override
    {
        // The wrapper goes before the windows it wraps are deleted, so it is not left holding a
        // deleted window.
        viewer.reset();
        for (QQuickWindow *window : OpenViewers())
            delete window;
        // Any warning the screen recorded during the test fails it here, after the windows are
        // gone.
        EXPECT_TRUE(app.warnings().isEmpty()) << app.errorText().toStdString();
    }

    // Ctrl+F12 in the host window; the viewer it made, shown.
    ScreenWindow *open()
    {
        // The viewers open before the key press; a window not among them is the new one, which
        // lets the second-viewer test tell it from the first.
        const QList<QQuickWindow *> before = OpenViewers();
        host->keyClick(Qt::Key_F12, Qt::ControlModifier);
        QQuickWindow *made = nullptr;
        const bool opened = QTest::qWaitFor(
            [&] {
                for (QQuickWindow *window : OpenViewers()) {
                    if (!before.contains(window))
                        made = window;
                }
                return made != nullptr;
            },
            10000);
        if (!opened)
            return nullptr;
        // Replacing the wrapper drops the one of an earlier viewer, but that window stays open.
        viewer = std::make_unique<ScreenWindow>(made);
        // Clicks give the keyboard focus only in the active window; a
        // loaded machine may take a while to activate it.
        if (!viewer->ok() || !QTest::qWaitForWindowActive(made, 30000))
            return nullptr;
        return viewer.get();
    }

    QQuickItem *page() const { return viewer->find("log_page"); }
    QQuickItem *list() const { return viewer->find("log_list"); }
    int rows() const { return list()->property("count").toInt(); }

    // Reads the row's "content" field through the list model's get(), so the text is the model's,
    // not what a row delegate draws.
    QString row(int index) const
    {
        QObject *model = list()->property("model").value<QObject *>();
        QJSValue value;
        QMetaObject::invokeMethod(model, "get", Q_RETURN_ARG(QJSValue, value), Q_ARG(int, index));
        return value.property("content").toString();
    }

    // Waits until the list holds what the manager hands out for the
    // page's boxes and filter; false when it never does.
    bool settled() const
    {
        // Only the row count is compared with the manager's filtered list for the page's current
        // type mask and filter text, so a list of the right length but other lines still counts as
        // settled.
        return QTest::qWaitFor(
            [this] {
                const int types = page()->property("types").toInt();
                const QString filter = viewer->find("log_filter_field")->property("text").toString();
                return rows() == Logs()->getLogsWithFilter(types, filter).size();
            },
            10000);
    }

    AppScreen app;
    ScreenWindow *host = nullptr;
    std::unique_ptr<ScreenWindow> viewer;
};

TEST_F(LogViewerTest, TheBoxesChooseTheTypesAsked)
{
    // One line for each type bit: Debug 1, Info 2, Warning 4, Error 8, which together make the
    // starting mask of 15.
    for (int type : { 1, 2, 4, 8 })
        Logs()->addLog(type, QStringLiteral("[LogViewerTest] type %1").arg(type));
    ASSERT_TRUE(open());
    EXPECT_EQ(viewer->window()->title(), "LogViewer");
    EXPECT_EQ(page()->property("types").toInt(), 15);
    ASSERT_TRUE(settled());
    EXPECT_GE(rows(), 4);

    struct Case
    {
        const char *box;
        int types;
    };
    // Unchecked one by one down to none, then "Error" alone, then all.
    for (const Case &c : { Case { "Debug", 14 }, Case { "Info", 12 }, Case { "Warning", 8 },
             Case { "Error", 0 }, Case { "Error", 8 }, Case { "Warning", 12 }, Case { "Info", 14 },
             Case { "Debug", 15 } }) {
        // Each click flips one bit: from 15, unchecking Debug gives 14, Info 12, Warning 8, Error
        // 0; checking them back in reverse order gives 8, 12, 14, 15.
        ASSERT_TRUE(viewer->click(QStringLiteral("log_check_") + c.box)) << c.box;
        EXPECT_EQ(page()->property("types").toInt(), c.types) << c.box;
        ASSERT_TRUE(settled()) << c.types;
        if (c.types == 0) {
            EXPECT_EQ(rows(), 0);
        }
        for (int i = 0; i < rows(); ++i) {
            const QString line = row(i);
            // An error line is recognised by the type tag the log handler writes after its leading
            // field.
            const bool error = line.contains("] [error] ");
            EXPECT_TRUE(c.types != 8 || error) << line.toStdString();
        }
        if (c.types == 8) {
            // With only Error checked, the list holds exactly the manager's error lines, whatever
            // their text.
            EXPECT_EQ(rows(), Logs()->getLogsWithFilter(8, "").size());
            QTest::qWait(100);
            viewer->screenshot("log_viewer_errors_only");
        }
    }
    // Each box change is logged.
    EXPECT_EQ(Logs()->getLogsWithFilter(1, "check Debug false").size(), 1);
}

// The typed text has 21 letters, so a field that holds 20 keeps "abcdefghijklmnopqrst" and drops
// the "u".
TEST_F(LogViewerTest, FilterAndConsoleHoldTwentyCharacters)
{
    ASSERT_TRUE(open());
    const QString typed = "abcdefghijklmnopqrstu";
    for (const char *field : { "log_filter_field", "log_console_field" }) {
        ASSERT_TRUE(viewer->type(field, typed)) << field;
        EXPECT_EQ(viewer->find(field)->property("text").toString(), typed.left(20)) << field;
    }
    // The filter picks lines in any letter case.
    Logs()->addLog(2, "ABCDEFGHIJKLMNOPQRST in capitals");
    // The filter still holds the lower-case 20 letters; the capitalised line must appear, and as
    // the newest row, last.
    ASSERT_TRUE(settled());
    ASSERT_GE(rows(), 1);
    EXPECT_TRUE(row(rows() - 1).endsWith("ABCDEFGHIJKLMNOPQRST in capitals"));

    // Return runs the console line, logs it and empties the field.
    app.clearEvents();
    // The console field still holds the 20 letters typed above; it is emptied so that only "pwd"
    // is run.
    viewer->find("log_console_field")->setProperty("text", "");
    ASSERT_TRUE(viewer->type("log_console_field", "pwd"));
    viewer->keyClick(Qt::Key_Return);
    EXPECT_EQ(viewer->find("log_console_field")->property("text").toString(), "");
    EXPECT_TRUE(app.events().contains("log={\n    \"content\": \"pwd\"\n}"));
    // The command's output line arrives later than the key press, hence the wait; the echo of the
    // entered line is checked after it.
    EXPECT_TRUE(QTest::qWaitFor([] { return Logs()->getLogsWithFilter(1, "current dir:").size() == 1; }, 10000));
    EXPECT_EQ(Logs()->getLogsWithFilter(1, "enter: pwd").size(), 1);
}

TEST_F(LogViewerTest, ANewLineIsAppendedAndShownAtTheEnd)
{
    // Enough lines that the list scrolls, so being at its end or at its top can be told apart.
    for (int i = 0; i < 300; ++i)
        Logs()->addLog(2, QStringLiteral("[LogViewerTest] early %1").arg(i));
    ASSERT_TRUE(open());
    ASSERT_TRUE(settled());
    ASSERT_TRUE(QTest::qWaitFor([this] { return list()->property("atYEnd").toBool(); }, 10000));

    // A row clicked shows its whole text below.
    QMetaObject::invokeMethod(list(), "positionViewAtBeginning");
    ASSERT_TRUE(QTest::qWaitFor([this] { return viewer->find("log_row_0") != nullptr; }, 10000));
    ASSERT_TRUE(viewer->click("log_row_0"));
    const QString chosen = row(0);
    EXPECT_EQ(viewer->find("log_detail")->property("text").toString(), chosen);
    EXPECT_EQ(list()->property("currentIndex").toInt(), 0);
    EXPECT_FALSE(list()->property("atYEnd").toBool());

    // Both counters are taken after the click so that only the five new lines can change them.
    const int rebuilds = page()->property("rebuildCount").toInt();
    const int before = rows();
    for (int i = 0; i < 5; ++i)
        Logs()->addLog(8, QStringLiteral("[LogViewerTest] late %1").arg(i));
    ASSERT_TRUE(settled());
    // At least five more rows, since other log lines may arrive in the same time.
    EXPECT_GE(rows(), before + 5);
    int last_late = -1;
    for (int i = 0; i < rows(); ++i) {
        if (row(i).contains("[LogViewerTest] late 4"))
            last_late = i;
    }
    // The fifth new line lies past every row there was before, so the lines were added at the end,
    // and the view followed them down although it had been scrolled to the top.
    EXPECT_GE(last_late, before + 4);
    EXPECT_TRUE(QTest::qWaitFor([this] { return list()->property("atYEnd").toBool(); }, 10000));
    // Appended, not rebuilt: the chosen row and its text stay.
    EXPECT_EQ(page()->property("rebuildCount").toInt(), rebuilds);
    EXPECT_EQ(row(0), chosen);
    EXPECT_EQ(list()->property("currentIndex").toInt(), 0);
    EXPECT_EQ(viewer->find("log_detail")->property("text").toString(), chosen);
    QTest::qWait(100);
    viewer->screenshot("log_viewer_log");
}

TEST_F(LogViewerTest, AWarningLoggedDuringARebuildDoesNotLoop)
{
    ASSERT_TRUE(open());
    ASSERT_TRUE(settled());
    // Every rebuild warns, as a faulty binding in a row would.
    QQmlComponent component(app.engine());
    // A Connections object on the page warns at each rebuild; the given URL is the component's
    // own, and the warner lives until the test ends.
    component.setData("import QtQuick 2.15\n"
                      "Connections { function onRebuilt() { console.warn(\"[LogViewerTest] warned while rebuilding\") } }\n",
        QUrl("qrc:/qml/log/LogViewerTestWarner.qml"));
    std::unique_ptr<QObject> warner(
        component.createWithInitialProperties({ { "target", QVariant::fromValue<QObject *>(page()) } }));
    ASSERT_TRUE(warner) << component.errorString().toStdString();

    const int rebuilds = page()->property("rebuildCount").toInt();
    // A new filter text forces one rebuild; its warning becomes a log line that the filter lets
    // through as the only row.
    viewer->find("log_filter_field")->setProperty("text", "warned while");
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return rows() == 1 && row(0).contains("] [warn] [LogViewerTest] warned while rebuilding"); },
        10000));
    // The warning's line was appended; nothing rebuilt the list again.
    const int appends = page()->property("appendCount").toInt();
    QTest::qWait(1000);
    // Exactly one rebuild after a second of waiting: the warning's line was appended and did not
    // start another rebuild, which would have warned again.
    EXPECT_EQ(page()->property("rebuildCount").toInt(), rebuilds + 1);
    EXPECT_LE(page()->property("appendCount").toInt(), appends + 2);
    EXPECT_EQ(Logs()->getLogsWithFilter(4, "warned while rebuilding").size(), 1);
}

TEST_F(LogViewerTest, ClosingTheSecondViewerLeavesTheFirstAndCtrlF12MakesAFreshOne)
{
    ASSERT_TRUE(open());
    // QPointers turn null when a closed viewer is deleted, which the waits below rely on.
    QPointer<QQuickWindow> first = viewer->window();
    ASSERT_TRUE(viewer->type("log_filter_field", "first"));
    ASSERT_TRUE(open());
    QPointer<QQuickWindow> second = viewer->window();
    ASSERT_NE(first, second);
    ASSERT_EQ(OpenViewers().size(), 2);

    // The wrapper of the second viewer is dropped before that window is closed and deleted.
    viewer.reset();
    second->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.isNull(); }, 10000));
    QTest::qWait(200);
    ASSERT_FALSE(first.isNull());
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(OpenViewers(), QList<QQuickWindow *> { first.data() });

    first->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, 10000));
    ASSERT_TRUE(open());
    EXPECT_TRUE(viewer->window()->isVisible());
    // An empty filter shows the fresh viewer does not take over the closed first one's typed
    // "first".
    EXPECT_EQ(viewer->find("log_filter_field")->property("text").toString(), "");
    EXPECT_EQ(OpenViewers().size(), 1);
}

TEST_F(LogViewerTest, TheShellAndPerformanceTabs)
{
    ASSERT_TRUE(open());
    ASSERT_TRUE(viewer->click("log_viewer_tab_shell"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return viewer->find("log_shell_area_0")->isVisible(); }, 10000));
    ASSERT_TRUE(viewer->click("log_shell_tab_Green"));
    EXPECT_TRUE(QTest::qWaitFor([this] { return viewer->find("log_shell_area_2")->isVisible(); }, 10000));
    // The colour is compared as the "#rrggbb" name of the area's colour property.
    EXPECT_EQ(viewer->find("log_shell_area_2")->property("color").value<QColor>().name(), "#cccccc");
    viewer->screenshot("log_viewer_shell");

    ASSERT_TRUE(viewer->click("log_viewer_tab_performance"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return viewer->find("log_performance_page") != nullptr; }, 10000));
    QQuickItem *counters = viewer->find("log_performance_page");
    // The timer is looked up as a plain QObject because it is not an item.
    QObject *timer = viewer->find<QObject>("log_performance_timer");
    ASSERT_TRUE(timer);
    EXPECT_EQ(timer->property("interval").toInt(), 1000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return timer->property("running").toBool(); }, 10000));
    // Read at creation, before the viewer joined the program's windows:
    // its own rectangles come with the next reading, a second later.
    EXPECT_GT(viewer->find("log_performance_qml_nodes")->property("text").toInt(), 0);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return viewer->find("log_performance_rectangles")->property("text").toInt() > 0; }, 5000));
    EXPECT_GE(viewer->find("log_performance_osg_nodes")->property("text").toInt(), 0);
    QTest::qWait(100);
    viewer->screenshot("log_viewer_performance");

    // A press reads them again.
    timer->setProperty("running", false);
    for (const char *name : { "rectangleCount", "qmlNodeCount", "osgNodeCount" })
        counters->setProperty(name, -1);
    // The "-1" shown at once proves the text follows the page's counter, so the later positive
    // text can only come from the click's new reading.
    EXPECT_EQ(viewer->find("log_performance_qml_nodes")->property("text").toString(), "-1");
    ASSERT_TRUE(viewer->click("log_performance_area"));
    Bridge *bridge = AppManager::GetInstance()->GetBridge();
    EXPECT_GT(counters->property("rectangleCount").toInt(), 0);
    EXPECT_GT(counters->property("qmlNodeCount").toInt(), 0);
    // The OSG count may be zero, so it is matched against the bridge's own value rather than
    // checked for being positive.
    EXPECT_EQ(counters->property("osgNodeCount").toInt(), bridge->getOsgNodeCount());
    EXPECT_GT(viewer->find("log_performance_qml_nodes")->property("text").toInt(), 0);
}

} // namespace
} // namespace pennaro::test
