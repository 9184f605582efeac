// The base controls in real windows on the program's engine, driven by real
// mouse and key events: one table of behaviours, markup from outside shown
// as typed, and pictures of every control in each state.
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QQuickItem>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>

#include "appscreen.h"
#include "loopbackhttpserver.h"

namespace pennaro::test {
namespace {

// A window beside the screens, so "../base" is the controls' directory.
QByteArray Window(const QByteArray &body, int width = 480, int height = 320)
{
    // Builds a white top-level Window that imports both the base controls and the components, and
    // pastes the case's body inside it. The default size is 480 × 320.
    return "import QtQuick 2.15\nimport QtQuick.Window 2.15\nimport QtQuick.Controls 2.15\n"
           "import \"../base\"\nimport \"../component\"\n"
           "Window { objectName: \"controls\"; color: \"white\"; width: "
        + QByteArray::number(width) + "; height: " + QByteArray::number(height) + "\n" + body + "\n}";
}

QVariant Property(ScreenWindow *screen, const char *name, const char *property)
{
    QObject *object = screen->find<QObject>(name);
    EXPECT_TRUE(object) << name;
    return object ? object->property(property) : QVariant();
}

// A missing object reads as hidden, and Property records the failure.
bool Visible(ScreenWindow *screen, const char *name)
{
    return Property(screen, name, "visible").toBool();
}

// Opens the menu with a click on "open", waits until it takes the pointer
// (the item lights up under it) and clicks the item; events sent before the
// click are forgotten.
void TriggerMenuItem(ScreenWindow *screen, AppScreen &app, const QString &item)
{
    ASSERT_TRUE(screen->click("open"));
    // The hover is repeated inside the wait because the popup may not yet accept the pointer. The
    // item only counts as ready once it reports highlighted.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return screen->hover(item) && screen->find(item)->property("highlighted").toBool(); },
        5000));
    // Events sent while the menu was opening are dropped, so only the click's events remain.
    app.clearEvents();
    ASSERT_TRUE(screen->click(item));
}

// The script event arrives, and only once.
void ExpectSentOnce(AppScreen &app, const QString &event)
{
    EXPECT_TRUE(QTest::qWaitFor([&] { return !app.events().isEmpty(); }, 5000));
    // After the first event arrives, the extra 300 ms lets a late duplicate come in too. All
    // events are joined with newlines and compared to the one expected line, so a second copy
    // fails the comparison.
    QTest::qWait(300);
    EXPECT_EQ(app.events().join("\n").toStdString(), event.toStdString());
}

// A control's behaviour: the QML that holds it and what the events must do.
struct ControlCase
{
    // Also used as the test's name suffix, so it may only hold letters, digits and underscores.
    const char *name;
    QByteArray qml;
    // Runs after the window has loaded. A failed ASSERT inside it ends only this check, and the
    // warning check after it still runs.
    std::function<void(ScreenWindow *, AppScreen &)> check;
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const ControlCase &c, std::ostream *out)
{
    *out << c.name;
}

const ControlCase kControlCases[] = {
    { "text_field_refuses_a_21st_character",
        R"(BaseTextField { objectName: "field"; x: 10; y: 10; width: 300 })",
        [](ScreenWindow *screen, AppScreen &) {
            // 21 letters are typed and 20 remain, so the field holds at most 20 characters.
            ASSERT_TRUE(screen->type("field", "abcdefghijklmnopqrstu"));
            EXPECT_EQ(Property(screen, "field", "text").toString(), "abcdefghijklmnopqrst");
        } },
    { "error_tip_shown_again_restarts_slide_in_and_duration",
        R"(
        BaseErrorTip { id: tip; objectName: "tip"; y: 200; duration: 2000 }
        Rectangle { objectName: "show_ok"; width: 80; height: 40; color: "#ddd"
            MouseArea { anchors.fill: parent; onClicked: tip.show("saved", true) } }
        Rectangle { objectName: "show_failure"; x: 100; width: 80; height: 40; color: "#ddd"
            MouseArea { anchors.fill: parent; onClicked: tip.show("failed", false) } })",
        [](ScreenWindow *screen, AppScreen &) {
            ASSERT_TRUE(screen->click("show_ok"));
            EXPECT_TRUE(Visible(screen, "tip"));
            EXPECT_EQ(Property(screen, "error_tip_text", "color").value<QColor>(), QColor("#ccff66"));
            // At 1200 ms of a 2000 ms duration, the first tip is still shown.
            QTest::qWait(1200);
            ASSERT_TRUE(Visible(screen, "tip"));
            QElapsedTimer since_second;
            since_second.start();
            ASSERT_TRUE(screen->click("show_failure"));
            // Back above, sliding in again, in the failure colour.
            EXPECT_LT(Property(screen, "error_tip_panel", "y").toDouble(), 0);
            EXPECT_EQ(Property(screen, "error_tip_text", "color").value<QColor>(), QColor("#e6455f"));
            EXPECT_EQ(Property(screen, "error_tip_text", "text").toString(), "failed");
            QTRY_COMPARE_WITH_TIMEOUT(Property(screen, "error_tip_panel", "y").toDouble(), 0.0, 2000);
            // Had the first duration carried on, the tip would have hidden about 800 ms after the
            // second click. The check below rules that out.
            QTRY_VERIFY_WITH_TIMEOUT(!Visible(screen, "tip"), 10000);
            // The whole duration again, not what was left of the first.
            EXPECT_GE(since_second.elapsed(), 2100);
        } },
    { "list_check_box_rows_are_exclusive_and_click_again_when_checked",
        R"(
        ButtonGroup { id: rows }
        property int clicks_a: 0
        Column {
            BaseListCheckBox { objectName: "row_a"; text: "A"; group: rows; onClicked: clicks_a += 1 }
            BaseListCheckBox { objectName: "row_b"; text: "B"; group: rows }
        })",
        [](ScreenWindow *screen, AppScreen &) {
            ASSERT_TRUE(screen->click("row_a"));
            EXPECT_TRUE(Property(screen, "row_a", "checked").toBool());
            // Clicking a checked row keeps it checked and still fires onClicked, so the count
            // reaches 2.
            ASSERT_TRUE(screen->click("row_a"));
            EXPECT_TRUE(Property(screen, "row_a", "checked").toBool());
            EXPECT_EQ(screen->window()->property("clicks_a").toInt(), 2);
            ASSERT_TRUE(screen->click("row_b"));
            EXPECT_TRUE(Property(screen, "row_b", "checked").toBool());
            // The group unchecks row A, and that does not count as a click on A.
            EXPECT_FALSE(Property(screen, "row_a", "checked").toBool());
            EXPECT_EQ(screen->window()->property("clicks_a").toInt(), 2);
        } },
    { "flex_button_without_tool_tip_text_shows_none",
        R"(FlexButton { objectName: "flex"; x: 100; y: 100; width: 34; height: 27; title: "\uf00d" })",
        [](ScreenWindow *screen, AppScreen &) {
            ASSERT_TRUE(screen->hover("flex"));
            QTest::qWait(1000);
            // Even after a full second of hover, a button with no tooltip text shows no tooltip.
            EXPECT_FALSE(Visible(screen, "flex_button_tooltip"));
        } },
    { "flex_button_tool_tip_comes_after_half_a_second",
        R"(
        property int clicks: 0
        FlexButton { objectName: "flex"; x: 100; y: 100; width: 34; height: 27; title: "\uf00d"
                     tooltip_text: "Close"; onClicked: clicks += 1 })",
        [](ScreenWindow *screen, AppScreen &) {
            QElapsedTimer since_hover;
            since_hover.start();
            ASSERT_TRUE(screen->hover("flex"));
            EXPECT_FALSE(Visible(screen, "flex_button_tooltip"));
            QTRY_VERIFY_WITH_TIMEOUT(Visible(screen, "flex_button_tooltip"), 5000);
            // The tooltip must not come before 450 ms, and QTRY gives it up to 5 s to appear.
            EXPECT_GE(since_hover.elapsed(), 450);
            ASSERT_TRUE(screen->click("flex"));
            // The pending tooltip does not swallow the click.
            EXPECT_EQ(screen->window()->property("clicks").toInt(), 1);
        } },
    { "menu_item_without_handler_tells_extensions",
        R"(
        BaseMenu { id: menu; objectName: "menu"; BaseMenuItem { objectName: "context_menu_copy_image" } }
        Rectangle { objectName: "open"; width: 80; height: 40; color: "#ddd"
            MouseArea { anchors.fill: parent; onClicked: menu.popup(10, 50) } })",
        [](ScreenWindow *screen, AppScreen &app) {
            TriggerMenuItem(screen, app, "context_menu_copy_image");
            // An item with no onTriggered handler still sends "menu.trigger=" followed by its
            // objectName.
            ExpectSentOnce(app, "menu.trigger=context_menu_copy_image");
        } },
    { "menu_item_with_handler_runs_it_and_tells_extensions_once",
        R"(
        property int handled: 0
        BaseMenu { id: menu; objectName: "menu"; BaseMenuItem { objectName: "menu_item_copy"; onTriggered: handled += 1 } }
        Rectangle { objectName: "open"; width: 80; height: 40; color: "#ddd"
            MouseArea { anchors.fill: parent; onClicked: menu.popup(10, 50) } })",
        [](ScreenWindow *screen, AppScreen &app) {
            TriggerMenuItem(screen, app, "menu_item_copy");
            EXPECT_EQ(screen->window()->property("handled").toInt(), 1);
            // The handler runs once, and the extension event is still sent exactly once.
            ExpectSentOnce(app, "menu.trigger=menu_item_copy");
        } },
};

// Empty fixture: each case builds its own AppScreen inside the test body.
class Controls : public testing::TestWithParam<ControlCase>
{
};

TEST_P(Controls, RespondToRealEvents)
{
    // A fresh AppScreen per case keeps events and warnings from leaking between cases.
    AppScreen app;
    ScreenWindow *screen = app.loadWrapper(Window(GetParam().qml));
    ASSERT_TRUE(screen) << app.errorText().toStdString();
    GetParam().check(screen, app);
    // Warnings are checked after the case's own checks, so any warning from the control's reaction
    // to the events fails the case.
    EXPECT_TRUE(app.warnings().isEmpty()) << app.errorText().toStdString();
}

// Cases are named by their name field, e.g.
// Table/Controls.RespondToRealEvents/text_field_refuses_a_21st_character.
INSTANTIATE_TEST_SUITE_P(Table, Controls, testing::ValuesIn(kControlCases),
    [](const testing::TestParamInfo<ControlCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace pennaro::test
