// The window frame every screen derives from, in the program's own engine
// and driven by real clicks: its caption buttons, its close request, its
// hit test and its shadow margin with and without a compositing manager.
#include <QQmlApplicationEngine>
#include <QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "appmanager.h"
#include "appscreen.h"
#include "framelesswindow.h"
#include "theme.h"

namespace pennaro::test {
namespace {

// Object names of the caption buttons the frame can show. visibleButtons and the hit-test test
// walk this list, so a button left out of it is never checked.
const char *const kButtons[] = { "base_window_options", "base_window_min", "base_window_max",
    "base_window_close" };

// A screen as the screens write one: the frame with a few settings.
QByteArray Frame(const QByteArray &settings, const QByteArray &type = "BaseWindow")
{
    // The settings are pasted verbatim into the frame's body, so they must be QML property
    // assignments, e.g. "is_min_show: false; is_max_show: false". An empty string gives the frame
    // with its defaults. "../base" resolves because loadWrapper places the wrapper beside the
    // screens.
    return "import QtQuick 2.15\nimport \"../base\"\n" + type + " { objectName: \"frame\"\n"
        + settings + "\n}\n";
}

// Converts a design size to the theme's scaled size, so expectations built from it hold at
// whichever scale the run uses.
float Relative(float pixels)
{
    return AppManager::GetInstance()->GetThemeProxy()->pixelRelative(pixels);
}

// Each test gets its own AppScreen. Every frame a test opens, including each case in a loop,
// reports its warnings into that one AppScreen, and TearDown checks them together.
class BaseWindowTest : public ::testing::Test
{
protected:
    // The frame's window once its caption buttons are there.
    ScreenWindow *open(const QByteArray &settings, const QByteArray &type = "BaseWindow")
    {
        // The caption row can appear after loading returns, so open waits up to five seconds for
        // it. A timeout returns null just like a load error, and callers then assert and print
        // errorText.
        ScreenWindow *screen = app_.loadWrapper(Frame(settings, type));
        if (!screen || !QTest::qWaitFor([screen] { return screen->find("base_window_caption"); }, 5000))
            return nullptr;
        return screen;
    }

    // A button that is missing and a button that is hidden are both left out. Cases therefore
    // compare whole sets, and order does not matter.
    std::set<std::string> visibleButtons(ScreenWindow *screen) const
    {
        std::set<std::string> shown;
        for (const char *name : kButtons) {
            QQuickItem *button = screen->find(name);
            if (button && button->isVisible())
                shown.insert(name);
        }
        return shown;
    }

    // Nothing the frame did made the engine complain.
    void TearDown() override { EXPECT_TRUE(app_.warnings().isEmpty()) << app_.errorText().toStdString(); }

    // Shared by open, visibleButtons and TearDown.
    AppScreen app_;
};

TEST_F(BaseWindowTest, CaptionButtonsFollowTheFramesSettings)
{
    struct Case
    {
        const char *settings;
        std::set<std::string> shown;
    };
    // Options stay hidden unless is_option_show is set. showButtonMin and is_min_show both hide
    // the minimise button. is_buttons_show: false hides every button, even options that were asked
    // for.
    const std::vector<Case> cases {
        { "", { "base_window_min", "base_window_max", "base_window_close" } },
        { "is_option_show: true",
            { "base_window_options", "base_window_min", "base_window_max", "base_window_close" } },
        { "showButtonMin: false", { "base_window_max", "base_window_close" } },
        { "is_min_show: false; is_max_show: false", { "base_window_close" } },
        { "is_close_show: false", { "base_window_min", "base_window_max" } },
        { "is_option_show: true; is_buttons_show: false", {} },
    };
    // Each case opens a fresh frame from the same AppScreen and closes it at the end, so earlier
    // frames do not linger.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.settings);
        ScreenWindow *screen = open(c.settings);
        ASSERT_TRUE(screen) << app_.errorText().toStdString();
        EXPECT_EQ(visibleButtons(screen), c.shown);
        QQuickItem *row = screen->find("base_window_caption");
        // The row is shown exactly when at least one button is.
        EXPECT_EQ(row->isVisible(), !c.shown.empty());
        // An empty row has no geometry worth checking.
        if (c.shown.empty()) {
            screen->window()->close();
            continue;
        }
        // Each shown button is relative 34 wide, and the row holds just them.
        EXPECT_FLOAT_EQ(row->width(), Relative(34) * c.shown.size());
        // With three buttons the row is 3 × Relative(34) wide. Its height does not depend on the
        // count.
        EXPECT_FLOAT_EQ(row->height(), Relative(27));
        // At the top right, half the shadow offset in.
        const QPointF corner = row->mapToScene(QPointF(row->width(), 0));
        // The division is by 2.0 so that an odd offset keeps its half pixel. With an offset of 10
        // the corner sits at width − 5, y 5. With 0 it sits at the window's own corner.
        const int offset = screen->window()->property("shadowOffset").toInt();
        EXPECT_FLOAT_EQ(corner.x(), screen->window()->width() - offset / 2.0);
        EXPECT_FLOAT_EQ(corner.y(), offset / 2.0);
        screen->window()->close();
    }
}

// The close button and the window's buttonCloseClicked request must both hide the window and emit
// clickClose once each.
TEST_F(BaseWindowTest, CloseButtonAndCloseRequestHideTheWindowAndReportIt)
{
    ScreenWindow *screen = open("");
    ASSERT_TRUE(screen) << app_.errorText().toStdString();
    QQuickWindow *window = screen->window();
    QSignalSpy closes(window, SIGNAL(clickClose()));
    ASSERT_TRUE(screen->click("base_window_close"));
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(closes.count(), 1);

    // The window is shown again and exposed first, otherwise the second request would only hide a
    // window that is already hidden.
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // invokeMethod returns false if the window has no such method, so a rename fails here instead
    // of passing silently.
    ASSERT_TRUE(QMetaObject::invokeMethod(window, "buttonCloseClicked"));
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(closes.count(), 2);
}

TEST_F(BaseWindowTest, MaximiseTogglesOnlyAResizableWindowAndSwitchesItsGlyph)
{
    struct Case
    {
        const char *settings;
        bool maximises;
    };
    // A non-resizable frame still emits clickMax, but its state and glyph stay as they were.
    for (const Case &c : { Case { "", true }, Case { "resizable: false", false } }) {
        SCOPED_TRACE(c.settings);
        ScreenWindow *screen = open(c.settings);
        ASSERT_TRUE(screen) << app_.errorText().toStdString();
        QQuickWindow *window = screen->window();
        QQuickItem *button = screen->find("base_window_max");
        QSignalSpy maxes(window, SIGNAL(clickMax()));
        // Both cases start from the same glyph.
        EXPECT_EQ(button->property("title").toString(), QString(QChar(0xf2fa)));

        ASSERT_TRUE(screen->click("base_window_max"));
        EXPECT_EQ(maxes.count(), 1);
        EXPECT_EQ(window->windowState() == Qt::WindowMaximized, c.maximises);
        EXPECT_EQ(button->property("title").toString(), QString(QChar(c.maximises ? 0xf2d2 : 0xf2fa)));
        if (c.maximises) {
            // Maximised, the window fills up to its corner and stops resizing.
            EXPECT_FALSE(window->property("resizable").toBool());
            EXPECT_EQ(window->property("innerWidth").toReal(), window->width());
            // A second click restores the normal state, resizability and the first glyph.
            ASSERT_TRUE(screen->click("base_window_max"));
            EXPECT_EQ(maxes.count(), 2);
            EXPECT_EQ(window->windowState(), Qt::WindowNoState);
            EXPECT_TRUE(window->property("resizable").toBool());
            EXPECT_EQ(button->property("title").toString(), QString(QChar(0xf2fa)));
        }
        window->close();
    }
}

TEST_F(BaseWindowTest, MinimiseAndOptionsReportTheirClicks)
{
    // Options must be shown for the options button to be clicked. It is clicked before minimise so
    // that the first state check still sees the normal window.
    ScreenWindow *screen = open("is_option_show: true");
    ASSERT_TRUE(screen) << app_.errorText().toStdString();
    QQuickWindow *window = screen->window();
    QSignalSpy options(window, SIGNAL(clickOptions()));
    QSignalSpy mins(window, SIGNAL(clickMin()));
    ASSERT_TRUE(screen->click("base_window_options"));
    EXPECT_EQ(options.count(), 1);
    EXPECT_EQ(window->windowState(), Qt::WindowNoState);
    ASSERT_TRUE(screen->click("base_window_min"));
    EXPECT_EQ(mins.count(), 1);
    EXPECT_EQ(window->windowState(), Qt::WindowMinimized);
}

TEST_F(BaseWindowTest, CaptionButtonsAreClientAreaInTheCaptionBand)
{
    ScreenWindow *screen = open("is_option_show: true");
    ASSERT_TRUE(screen) << app_.errorText().toStdString();
    // hitTest lives on FramelessWindow. The cast yields null if the frame's root is another type.
    auto *window = qobject_cast<FramelessWindow *>(screen->window());
    ASSERT_TRUE(window);
    for (const char *name : kButtons) {
        SCOPED_TRACE(name);
        QPoint centre;
        ASSERT_TRUE(screen->centreOf(name, &centre));
        // Client means a press on the button reaches the button instead of starting a window drag.
        EXPECT_EQ(window->hitTest(centre), WindowRegion::Client);
    }
    // Beside them the band still moves the window.
    QPoint options;
    ASSERT_TRUE(screen->centreOf("base_window_options", &options));
    // A button's centre is Relative(17) from its left edge, so Relative(40) to the left lands
    // beyond the options button, where the band must still report Caption.
    EXPECT_EQ(window->hitTest(options - QPoint(int(Relative(40)), 0)), WindowRegion::Caption);
}

TEST_F(BaseWindowTest, ShadowMarginAndGlowOnlyWithACompositingManager)
{
    struct Case
    {
        bool compositing;
        int offset;
    };
    // No compositing manager means no shadow margin. With one, the margin is Relative(10).
    for (const Case &c : { Case { false, 0 }, Case { true, int(Relative(10)) } }) {
        SCOPED_TRACE(c.compositing);
        // The probe captures the case by reference. That stays valid because every window that
        // reads it is opened and closed within the same iteration.
        SetCompositingProbeForTesting([&c] { return c.compositing; });
        // Both frame types must follow the probe the same way.
        for (const QByteArray type : { "BaseWindow", "BaseNativeWindow" }) {
            SCOPED_TRACE(type.toStdString());
            ScreenWindow *screen = open("", type);
            ASSERT_TRUE(screen) << app_.errorText().toStdString();
            QQuickWindow *window = screen->window();
            EXPECT_EQ(window->property("compositing").toBool(), c.compositing);
            EXPECT_EQ(window->property("shadowOffset").toInt(), c.offset);
            // The offset is taken from each dimension once. With Relative(10), a window 400 wide
            // has an inner width of 400 − Relative(10).
            EXPECT_EQ(window->property("innerWidth").toReal(), window->width() - c.offset);
            EXPECT_EQ(window->property("innerHeight").toReal(), window->height() - c.offset);
            EXPECT_EQ(screen->find("base_window_glow")->isVisible(), c.compositing);
            EXPECT_TRUE(screen->find("base_window_page")->isVisible());
            window->close();
        }
    }
    // Hands back an empty probe in place of the forced one, so later tests in this process do not
    // get the last case's answer.
    SetCompositingProbeForTesting({});
}

} // namespace
} // namespace pennaro::test
