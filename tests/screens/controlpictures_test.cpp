// Pictures of every base control for people to look at, at the display
// scale this process runs with (the build runs it at 1 and at 1.5): one
// gallery of the normal, checked and disabled states, and a picture of each
// control hovered and pressed. Sizes follow the scale.
#include <QQuickItem>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>

#include "appscreen.h"

namespace pennaro::test {
namespace {

// One row per control: as it comes, checked or on (where it has a state),
// and disabled. Object names are "<control>_<state>".
constexpr const char *kGallery = R"(
import QtQuick 2.15
import QtQuick.Window 2.15
import QtQuick.Controls 2.15
import "../base"
import "../component"
Window {
    objectName: "gallery"
    color: "white"
    width: grid.width + 40; height: grid.height + 40
    property real scale: Theme.scale()
    ButtonGroup { id: rows }
    Grid {
        id: grid
        x: 20; y: 20
        columns: 3; spacing: Theme.pixelRelative(12)
        verticalItemAlignment: Grid.AlignVCenter

        BaseButton { objectName: "BaseButton_normal"; text: "保存" }
        BaseButton { objectName: "BaseButton_checked"; text: "Save"; checkable: true; checked: true }
        BaseButton { objectName: "BaseButton_disabled"; text: "Save"; enabled: false }

        BaseCheckBox { objectName: "BaseCheckBox_normal"; checked: false; text_color: "#333" }
        BaseCheckBox { objectName: "BaseCheckBox_checked"; text_color: "#333" }
        BaseCheckBox { objectName: "BaseCheckBox_disabled"; text_color: "#333"; enabled: false }

        BaseStandardCheckBox { objectName: "BaseStandardCheckBox_normal"; text: "同步" }
        BaseStandardCheckBox { objectName: "BaseStandardCheckBox_checked"; text: "Sync"; checked: true }
        BaseStandardCheckBox { objectName: "BaseStandardCheckBox_disabled"; text: "Sync"; tristate: true
                               checkState: Qt.PartiallyChecked; enabled: false }

        BaseListCheckBox { objectName: "BaseListCheckBox_normal"; text: "浅色"; group: rows }
        BaseListCheckBox { objectName: "BaseListCheckBox_checked"; text: "Dark"; group: rows; checked: true }
        BaseListCheckBox { objectName: "BaseListCheckBox_disabled"; text: "System"; enabled: false }

        BaseNormalCheckBox { objectName: "BaseNormalCheckBox_normal"; text: "Plain" }
        BaseNormalCheckBox { objectName: "BaseNormalCheckBox_checked"; text: "Plain"; checked: true }
        BaseNormalCheckBox { objectName: "BaseNormalCheckBox_disabled"; text: "Plain"; enabled: false }

        BaseSwitch { objectName: "BaseSwitch_normal"; text: "开机启动" }
        BaseSwitch { objectName: "BaseSwitch_checked"; text: "On"; checked: true }
        BaseSwitch { objectName: "BaseSwitch_disabled"; text: "Off"; enabled: false }

        BaseSlider { objectName: "BaseSlider_normal"; value: 0.3; text_value: "30" }
        BaseSlider { objectName: "BaseSlider_checked"; value: 0.8 }
        BaseSlider { objectName: "BaseSlider_disabled"; value: 0.5; enabled: false }

        BaseComboBox { objectName: "BaseComboBox_normal"
            Component.onCompleted: { model_standard_font.append({ _language: "简体中文" })
                                     model_standard_font.append({ _language: "English" }); currentIndex = 0 } }
        BaseComboBox { objectName: "BaseComboBox_checked"
            Component.onCompleted: { model_standard_font.append({ _language: "English" }); currentIndex = 0 } }
        BaseComboBox { objectName: "BaseComboBox_disabled"; enabled: false
            Component.onCompleted: { model_standard_font.append({ _language: "English" }); currentIndex = 0 } }

        BaseTextField { objectName: "BaseTextField_normal"; width: Theme.pixelRelative(160); text: "笔记本" }
        BaseTextField { objectName: "BaseTextField_checked"; width: Theme.pixelRelative(160); placeholderText: "Name" }
        BaseTextField { objectName: "BaseTextField_disabled"; width: Theme.pixelRelative(160); text: "Name"; enabled: false }

        Rectangle { width: Theme.pixelRelative(200); height: Theme.pixelRelative(40); color: "#f2f3f5"
            BaseTextInput { objectName: "BaseTextInput_normal"; anchors.verticalCenter: parent.verticalCenter; text: "手机号" } }
        Rectangle { width: Theme.pixelRelative(200); height: Theme.pixelRelative(40); color: "#f2f3f5"
            BaseTextInput { objectName: "BaseTextInput_checked"; anchors.verticalCenter: parent.verticalCenter; placeholderText: "Phone" } }
        Rectangle { width: Theme.pixelRelative(200); height: Theme.pixelRelative(40); color: "#f2f3f5"
            BaseTextInput { objectName: "BaseTextInput_disabled"; anchors.verticalCenter: parent.verticalCenter; text: "Phone"; enabled: false } }

        FlexButton { objectName: "FlexButton_normal"; width: Theme.pixelRelative(34); height: Theme.pixelRelative(27); title: "\uf2fa" }
        FlexButton { objectName: "FlexButton_checked"; width: Theme.pixelRelative(34); height: Theme.pixelRelative(27); title: "\uf00d"
                     normalBgColor: "#e81123"; textColor: "#fff" }
        FlexButton { objectName: "FlexButton_disabled"; width: Theme.pixelRelative(34); height: Theme.pixelRelative(27); title: "\uf068"; enabled: false }

        Item { width: Theme.pixelRelative(60); height: Theme.pixelRelative(60)
            ButtonEditLeft { objectName: "ButtonEditLeft_normal"; text: "\uf348" } }
        Item { width: Theme.pixelRelative(60); height: Theme.pixelRelative(60)
            ButtonEditLeft { objectName: "ButtonEditLeft_checked"; text: "\uf347"; checkable: true; checked: true } }
        Item { width: Theme.pixelRelative(60); height: Theme.pixelRelative(60)
            ButtonEditLeft { objectName: "ButtonEditLeft_disabled"; text: "\uf40f"; enabled: false } }

        BaseText { objectName: "BaseText_normal"; width: Theme.pixelRelative(160); text: "第一章 Notes" }
        BaseRichText { objectName: "BaseRichText_normal"; width: Theme.pixelRelative(160); text: "<b>粗体</b> " + escaped("<i>") }
        BaseText { objectName: "BaseText_debug"; width: Theme.pixelRelative(160); text: "debug"; is_debug: true }

        GlowRectangle { width: Theme.pixelRelative(80); height: Theme.pixelRelative(40); color: "#fff"
                        glowColor: "#666"; glowRadius: Theme.pixelRelative(6); radius: Theme.pixelRelative(4) }
        GradientBorder { width: Theme.pixelRelative(80); height: Theme.pixelRelative(40); borderWidth: Theme.pixelRelative(2) }
        Image { source: "qrc:/qml/logo.svg"; sourceSize: Qt.size(Theme.pixelRelative(48), Theme.pixelRelative(48)) }

        BaseListView { width: Theme.pixelRelative(160); height: Theme.pixelRelative(80); model: 30
                       delegate: BaseText { text: "Page " + index; height: Theme.pixelRelative(20) } }
        Item { width: Theme.pixelRelative(220); height: Theme.pixelRelative(50)
            BaseErrorTip { id: tip_ok; duration: 600000 } }
        Item { width: Theme.pixelRelative(220); height: Theme.pixelRelative(50)
            BaseErrorTip { id: tip_failed; duration: 600000 } }
    }
    Component.onCompleted: { tip_ok.show("已保存", true); tip_failed.show("Network error", false) }
}
)";

// The menu pops up as soon as the window completes, so it is open for the picture without any
// click. The first item sets no text and shows whatever a BaseMenuItem has by default.
constexpr const char *kMenu = R"(
import QtQuick 2.15
import QtQuick.Window 2.15
import "../base"
Window {
    objectName: "menu_window"
    color: "#f5f5f5"
    width: Theme.pixelRelative(300); height: Theme.pixelRelative(160)
    BaseMenu {
        id: menu
        BaseMenuItem { objectName: "BaseMenuItem_normal" }
        BaseMenuItem { objectName: "BaseMenuItem_hovered"; text: "Copy link" }
        BaseMenuItem { objectName: "BaseMenuItem_disabled"; text: "粘贴"; enabled: false }
    }
    Component.onCompleted: menu.popup(Theme.pixelRelative(20), Theme.pixelRelative(10))
}
)";

// The scale this run was started for: the build sets QT_FONT_DPI for 1.5.
double ExpectedScale()
{
    // qEnvironmentVariableIntValue gives 0 when QT_FONT_DPI is unset or not a number, so any run
    // other than one at 144 expects scale 1.
    return qEnvironmentVariableIntValue("QT_FONT_DPI") == 144 ? 1.5 : 1.0;
}

QString Suffix()
{
    return ExpectedScale() == 1.5 ? QStringLiteral("@1.5") : QStringLiteral("@1");
}

// Controls that get hover and press pictures. Each needs a "<name>_normal" item in kGallery, or
// its hover assertion fails. Text, rich text, the glow, the border, the list view and the tips
// appear only in the gallery picture.
const char *kInteractive[] = { "BaseButton", "BaseCheckBox", "BaseStandardCheckBox",
    "BaseListCheckBox", "BaseNormalCheckBox", "BaseSwitch", "BaseSlider", "BaseComboBox",
    "BaseTextField", "FlexButton", "ButtonEditLeft" };

// The gallery picture is taken first. Later presses and releases may toggle checkable controls,
// but that cannot change a picture already written.
TEST(ControlPictures, EveryControlInEachStateAtTheRunsScale)
{
    AppScreen app;
    ScreenWindow *screen = app.loadWrapper(kGallery);
    ASSERT_TRUE(screen) << app.errorText().toStdString();
    // Every size expectation below assumes the theme's scale matches the environment, so a
    // mismatch stops the test here instead of producing a cascade of size failures.
    ASSERT_DOUBLE_EQ(screen->window()->property("scale").toDouble(), ExpectedScale());
    // Relative sizes follow the scale.
    EXPECT_DOUBLE_EQ(screen->find("BaseButton_normal")->height(), 36 * ExpectedScale());
    EXPECT_DOUBLE_EQ(screen->find("BaseListCheckBox_normal")->width(), 200 * ExpectedScale());
    // The two tips have slid in.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // Each of the two BaseErrorTip items holds one panel with this name. A panel is fully
            // in once its y reaches 0, as it slides down from above.
            const auto panels = screen->window()->findChildren<QQuickItem *>("error_tip_panel");
            return panels.size() == 2
                && std::all_of(panels.begin(), panels.end(), [](QQuickItem *p) { return p->y() == 0; });
        },
        5000));
    // Like the other short waits before pictures, this gives the window time to paint the last
    // change.
    QTest::qWait(100);
    EXPECT_FALSE(screen->screenshot("controls" + Suffix()).isEmpty());

    // For each control: hover and take a picture, press at its centre and take a picture while the
    // button is still held, then release, press Escape and move the pointer away.
    for (const char *control : kInteractive) {
        const QString name = QString::fromLatin1(control) + "_normal";
        ASSERT_TRUE(screen->hover(name)) << control;
        QTest::qWait(100);
        EXPECT_FALSE(screen->screenshot(QString::fromLatin1(control) + "_hovered" + Suffix()).isEmpty());
        QPoint centre;
        ASSERT_TRUE(screen->centreOf(name, &centre));
        // Only a press is sent, so the picture catches the pressed look before any release turns
        // it into a click.
        QTest::mousePress(screen->window(), Qt::LeftButton, Qt::NoModifier, centre);
        QTest::qWait(100);
        EXPECT_FALSE(screen->screenshot(QString::fromLatin1(control) + "_pressed" + Suffix()).isEmpty());
        // The release goes to the same point, so the press and release pair up on the same
        // control.
        QTest::mouseRelease(screen->window(), Qt::LeftButton, Qt::NoModifier, centre);
        // A combo box opens its list on the press: close it again.
        screen->keyClick(Qt::Key_Escape);
        // The point (1, 1) lies in the 20-pixel margin before the grid starts, so it is on no
        // control. The next hover then starts from an unhovered state.
        screen->moveTo({ 1, 1 });
    }
    // This covers warnings from loading the gallery and from every hover, press and key above.
    EXPECT_TRUE(app.warnings().isEmpty()) << app.errorText().toStdString();
}

TEST(ControlPictures, MenuWithAHoveredAndADisabledItem)
{
    AppScreen app;
    // Popping up is a side effect of loading, so no click is needed before the checks below.
    ScreenWindow *screen = app.loadWrapper(kMenu);
    ASSERT_TRUE(screen) << app.errorText().toStdString();
    // The popup opens after loading returns. QTRY_VERIFY polls until the item both exists and is
    // visible, so that hover can find it.
    QTRY_VERIFY(screen->find("BaseMenuItem_hovered") && screen->find("BaseMenuItem_hovered")->isVisible());
    ASSERT_TRUE(screen->hover("BaseMenuItem_hovered"));
    // This wait is longer than the controls' 100 ms and gives the item's highlight time to show in
    // the picture.
    QTest::qWait(200);
    EXPECT_FALSE(screen->screenshot("BaseMenu" + Suffix()).isEmpty());
    // 26 is an item's height at scale 1. At 1.5 it becomes 39.
    EXPECT_DOUBLE_EQ(screen->find("BaseMenuItem_normal")->height(), 26 * ExpectedScale());
    EXPECT_TRUE(app.warnings().isEmpty()) << app.errorText().toStdString();
}

} // namespace
} // namespace pennaro::test
