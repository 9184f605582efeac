import QtQuick 2.15
import "../base"

// The settings window: page names at the left, the chosen page at the
// right. Every page writes its changes at once.
BaseWindow {
    id: setting_window
    objectName: "setting_window"

    // The loader of the window that made this one; emptying it closes and
    // destroys the window.
    property var loader: null
    // The file of the page shown.
    property string selected: pages[0].page
    readonly property var pages: [
        { title: qsTr("我的账号"), page: "SettingRightMyAccount.qml" },
        { title: qsTr("更新日志"), page: "SettingRightUpdateLog.qml" },
        { title: "Markdown", page: "SettingRightMarkdown.qml" },
        { title: qsTr("快捷键"), page: "SettingRightShortcut.qml" },
        { title: qsTr("数据保存"), page: "SettingRightStorage.qml" },
        { title: qsTr("外观"), page: "SettingRightTheme.qml" },
        { title: qsTr("语言"), page: "SettingRightLanguage.qml" },
        { title: bridge.isMac() ? qsTr("Mac设置") : qsTr("Windows设置"),
          page: "SettingRightWindowsSetting.qml" }
    ]

    width: Theme.pixelRelative(890)
    height: Theme.pixelRelative(665)
    resizable: false
    is_min_show: false
    is_max_show: false
    title: qsTr("Pennaro - 设置")

    function select(page) {
        selected = page
    }

    Item {
        id: inner
        width: setting_window.innerWidth
        height: setting_window.innerHeight
        anchors.centerIn: parent
        clip: true

        Rectangle {
            id: left
            objectName: "setting_left"
            width: Theme.pixelRelative(250)
            height: parent.height
            color: Th.colorSettingLeft

            Column {
                x: Theme.pixelRelative(48)
                y: Theme.pixelRelative(45)
                spacing: Theme.pixelRelative(2)

                Repeater {
                    model: setting_window.pages
                    SettingLeftItem {
                        objectName: "setting_item_" + modelData.page.replace(".qml", "")
                        title: modelData.title
                        selected: setting_window.selected === modelData.page
                        onClickItem: setting_window.select(modelData.page)
                    }
                }
            }

            SettingLeftItem {
                objectName: "setting_item_logout"
                x: Theme.pixelRelative(48)
                anchors.bottom: parent.bottom
                anchors.bottomMargin: Theme.pixelRelative(30)
                title: qsTr("登出")
                fixed_color: Th.colorDanger
                onClickItem: bridge.showLogoutDialog()
            }
        }

        Rectangle {
            id: right
            anchors.left: left.right
            anchors.right: parent.right
            height: parent.height
            color: Th.colorSettingRight

            Loader {
                id: page_loader
                objectName: "setting_page_loader"
                anchors.fill: parent
                source: setting_window.selected
            }
        }

        // Shown only while the pointer is over it.
        BaseText {
            objectName: "setting_version"
            x: Theme.pixelRelative(10)
            y: Theme.pixelRelative(8)
            wrapMode: Text.NoWrap
            text: qsTr("当前版本：") + bridge.getAppVersion()
            color: "#999"
            font.pixelSize: MTheme.fontSize(9)
            opacity: version_hover.containsMouse ? 1 : 0

            MouseArea {
                id: version_hover
                anchors.fill: parent
                hoverEnabled: true
                acceptedButtons: Qt.NoButton
            }
        }
    }

    onClickClose: {
        if (loader)
            loader.source = ""
    }

    Component.onDestruction: console.log("setting close")
}
