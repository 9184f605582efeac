// Pictures of the window frame for people to look at, at the scale the test
// runs at (1, or 1.5 with 144 logical dots per inch): as it opens, with the
// pointer on its close button, maximised, and with a compositing manager.
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "appmanager.h"
#include "appscreen.h"
#include "framelesswindow.h"
#include "theme.h"

namespace pennaro::test {
namespace {

QString Scale()
{
    return QString::number(AppManager::GetInstance()->GetThemeProxy()->scale());
}

ScreenWindow *OpenFrame(AppScreen &app)
{
    ScreenWindow *screen = app.loadWrapper(R"(
import QtQuick 2.15
import "../base"
BaseWindow {
    objectName: "frame"
    is_option_show: true
    Text { x: innerWidth / 10; y: innerHeight / 3; text: "BaseWindow"; font.pixelSize: Theme.fontSize(14) }
}
)");
    if (!screen || !QTest::qWaitFor([screen] { return screen->find("base_window_caption"); }, 5000))
        return nullptr;
    return screen;
}

TEST(BaseWindowShots, FrameAtTheTestsScale)
{
    const QByteArray dpi = qgetenv("QT_FONT_DPI");
    AppScreen app;
    EXPECT_EQ(Scale(), dpi == "144" ? "1.5" : "1");
    ScreenWindow *screen = OpenFrame(app);
    ASSERT_TRUE(screen) << app.errorText().toStdString();
    const QString suffix = "_scale" + Scale();
    EXPECT_FALSE(screen->screenshot("basewindow" + suffix).isEmpty());
    ASSERT_TRUE(screen->hover("base_window_close"));
    QTest::qWait(100);
    EXPECT_FALSE(screen->screenshot("basewindow_close_hovered" + suffix).isEmpty());
    ASSERT_TRUE(screen->click("base_window_max"));
    // Without a window manager the size stays; the page fills the window
    // and the glyph turns to "restore".
    EXPECT_FALSE(screen->screenshot("basewindow_maximized" + suffix).isEmpty());

    SetCompositingProbeForTesting([] { return true; });
    ScreenWindow *composed = OpenFrame(app);
    ASSERT_TRUE(composed) << app.errorText().toStdString();
    EXPECT_FALSE(composed->screenshot("basewindow_compositing" + suffix).isEmpty());
    SetCompositingProbeForTesting({});
}

} // namespace
} // namespace pennaro::test
