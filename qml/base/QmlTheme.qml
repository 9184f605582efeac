pragma Singleton
import QtQuick 2.15

// The screens' colours and font sizes, as one object that extensions may
// rewrite at run time; the screens follow through their bindings. It tells
// the application manager when it exists so extensions can reach it, and
// again when it goes, so that a rebuilt engine's theme stays the registered one.
QtObject {
    id: app_theme
    objectName: "app_theme"

    property var loginInputBorder: "#e5e5e5"

    property var colorMainScrollBg: "#fff"
    property var colorMainScroll: "#eaebed"
    property var colorMainScrollHover: "#ced3d4"
    property var colorMainScrollPress: "#b3bbba"

    property var colorMainSectionSide: "#f03d2b"
    property var colorMainChapterSide: "#f03d2b"
    property var colorMainSectionTitleNormal: "#111"
    property var colorMainSectionTitleSelect: "#e83623"
    property var colorMainSectionDateNormal: "#666"
    property var colorMainSectionDateSelect: "#666"
    property var colorMainSectionDescNormal: "#666"
    property var colorMainSectionDescSelect: "#666"
    property var colorMainSectionNormal: "#fff"

    property var colorMainChapterSelectBg: "#fff"
    property var colorMainSectionSelectBg: "#fef9f8"
    property var colorMainChapterHoverBg: "#fef9f8"
    property var colorMainSectionHoverBg: "#fef9f8"

    property var colorEditorCaret: "#282b2e"
    property var colorEditorLineRect: "#eee"
    property var colorEditboxBg: "#f5f5f5"
    property var colorEditboxText: "#747f8d"

    property var colorMainSeparate: "#eeeeee"
    property var colorMainDeep: "#fff"
    property var colorMainLight: "#fff"
    property var colorMainEditor: "#fff"
    property var colorSectionDesc: "#9f9f9f"

    property var colorSettingHoveredText: "#2e3338"
    property var colorSettingSelectedText: "#060607"
    property var colorSettingHoveredBg: "#e8eaec"
    property var colorSettingSelectedBg: "#d4d7dc"

    property var colorCheckboxBorder: "#b9bbbe"
    property var colorCheckboxNormal: "#f9f9fa"
    property var colorCheckboxSelect: "#7289da"

    property var colorSettingLeft: "#f2f3f5"
    property var colorSettingRight: "#ffffff"
    property var colorSeparateLine: "#ebebec"
    property var colorBlockBorder: "#e3e5e8"

    // Unscaled pixel sizes the screens use as they are.
    property var fontSwitchTitle: 12
    property var colorSwitchTitle: "#060607"
    property var fontNormalTitle: 12
    property var colorNormalTitle: "#060607"
    property var fontFieldKey: 12
    property var colorFieldKey: "#6a7480"
    property var fontFieldValue: 12
    property var colorFieldValue: "#2e2f32"
    property var fontHeader1: 12
    property var colorHeader1: "#4f545c"
    property var fontHeader3: 12
    property var colorHeader3: "#4f545c"
    property var fontHeader6: 12
    property var colorHeader6: "#060607"

    property var colorRand: "#fff"
    property var colorSafe: "#43b581"
    property var colorWarning: "#faa61a"
    property var colorDanger: "#f04747"
    property var colorNormalButton: "#7289da"

    property var mainWindowSize: Qt.size(150, 50)

    Component.onCompleted: {
        bridge.onQmlThemeCreate(app_theme)
        bridge.sendEvent("qml_theme.component.completed", "")
    }
    Component.onDestruction: bridge.onQmlThemeDestroy(app_theme)
}
