import QtQuick 2.15
import "../base"

// Asks before signing out.
BaseWindow {
    id: logout_dialog
    objectName: "logout_confirm_dialog"

    width: Theme.pixelRelative(500)
    height: Theme.pixelRelative(210)
    resizable: false
    is_buttons_show: false
    title: qsTr("登出")

    function dismiss() {
        bridge.deleteObject(logout_dialog)
    }

    onClickClose: dismiss()

    Item {
        anchors.centerIn: parent
        width: logout_dialog.innerWidth
        height: logout_dialog.innerHeight

        Column {
            x: Theme.pixelRelative(30)
            y: Theme.pixelRelative(30)
            spacing: Theme.pixelRelative(20)

            BaseText {
                wrapMode: Text.NoWrap
                text: qsTr("登出")
                font.bold: true
                font.pixelSize: Th.fontNormalTitle
                color: Th.colorNormalTitle
            }
            BaseText {
                wrapMode: Text.NoWrap
                text: qsTr("您确定要退出登录吗？")
                font.pixelSize: Th.fontFieldValue
                color: Th.colorFieldValue
            }
        }

        Row {
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: Theme.pixelRelative(20)
            spacing: Theme.pixelRelative(10)

            BaseButton {
                objectName: "logout_cancel"
                width: Theme.pixelRelative(80)
                height: Theme.pixelRelative(40)
                text: qsTr("取消")
                color: "transparent"
                text_color: Th.colorFieldKey
                font.bold: false
                onClicked: logout_dialog.dismiss()
            }
            BaseButton {
                objectName: "logout_confirm"
                width: Theme.pixelRelative(100)
                height: Theme.pixelRelative(40)
                text: qsTr("登出")
                color: Th.colorDanger
                onClicked: {
                    logout_dialog.dismiss()
                    bridge.logout()
                }
            }
        }
    }
}
