// The login window from the program's root screen: the guest button leads
// to the sync progress view, which follows the sync's progress and then
// gives way to the main view, in the same window.
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "appmanager.h"
#include "appscreen.h"
#include "bridge.h"

namespace pennaro::test {
namespace {

TEST(LoginWindow, GuestButtonThenSyncProgressThenTheMainView)
{
    AppScreen app;
    ScreenWindow *screen = app.load(QUrl("qrc:/qml/main.qml"));
    ASSERT_TRUE(screen) << app.errorText().toStdString();
    QQuickWindow *window = screen->window();
    EXPECT_EQ(window->objectName(), "login_window");
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->find("login_guest_button") != nullptr; }, 10000));
    EXPECT_EQ(window->property("phase").toString(), "login");
    EXPECT_FALSE(window->property("is_option_show").toBool());
    EXPECT_FALSE(window->property("resizable").toBool());
    EXPECT_TRUE(app.events().contains("login.window.create="));
    QTest::qWait(200);
    screen->screenshot("login");

    ASSERT_TRUE(screen->click("login_guest_button"));
    EXPECT_TRUE(AppManager::GetInstance()->IsGuest());
    EXPECT_EQ(window->property("phase").toString(), "sync");
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->find("sync_progress_text") != nullptr; }, 10000));
    QQuickItem *progress = screen->find("sync_progress_text");
    // Told now, before the guest's sync run ends.
    Bridge *bridge = AppManager::GetInstance()->GetBridge();
    struct Case
    {
        uint current;
        uint max;
        const char *shown;
    };
    for (const Case &c : { Case { 3, 7, "42%" }, Case { 0, 0, "0%" }, Case { 7, 7, "100%" }, Case { 3, 7, "42%" } }) {
        emit bridge->doNetSyncProgress(c.current, c.max);
        EXPECT_EQ(progress->property("text").toString(), c.shown) << c.current << "/" << c.max;
    }
    screen->screenshot("sync");

    // The guest's run ends by itself; the main view follows in this window.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->find("main_window_view") != nullptr; }, 10000));
    EXPECT_EQ(window->property("phase").toString(), "main");
    EXPECT_TRUE(window->property("is_option_show").toBool());
    EXPECT_TRUE(window->property("resizable").toBool());
    EXPECT_TRUE(window->property("is_max_show").toBool());
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.events().contains("main_window.load.completed="); }, 10000));
    // The first notebook's first page is open.
    EXPECT_NE(screen->find("main_window_view")->property("current_section_id").toInt(), 0);
    QTest::qWait(200);
    screen->screenshot("main_view");
}

} // namespace
} // namespace pennaro::test
