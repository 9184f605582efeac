import QtQuick 2.15
import "../base"

// Tells that the connection to the sync server is gone: connect again, or
// sign out.
BaseWindow {
    id: disconnect_dialog
    objectName: "net_disconnect_dialog"

    width: Theme.pixelRelative(500)
    height: Theme.pixelRelative(210)
    resizable: false
    is_buttons_show: false
    title: qsTr("网络断开连接")

    function dismiss() {
        bridge.deleteObject(disconnect_dialog)
    }

    Item {
        anchors.centerIn: parent
        width: disconnect_dialog.innerWidth
        height: disconnect_dialog.innerHeight

        Column {
            x: Theme.pixelRelative(30)
            y: Theme.pixelRelative(30)
            width: parent.width - 2 * x
            spacing: Theme.pixelRelative(20)

            BaseText {
                wrapMode: Text.NoWrap
                text: qsTr("网络断开连接")
                font.bold: true
                font.pixelSize: Th.fontNormalTitle
                color: Th.colorNormalTitle
            }
            BaseText {
                width: parent.width
                wrapMode: Text.Wrap
                text: qsTr("网络已断开连接，请确保网络能够连接网络，注意，目前只能在一个设备上登录哦。")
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
                objectName: "net_disconnect_logout"
                width: Theme.pixelRelative(80)
                height: Theme.pixelRelative(40)
                text: qsTr("登出")
                color: "transparent"
                text_color: Th.colorFieldKey
                font.bold: false
                onClicked: {
                    disconnect_dialog.dismiss()
                    bridge.logout()
                }
            }
            BaseButton {
                objectName: "net_disconnect_reconnect"
                width: Theme.pixelRelative(100)
                height: Theme.pixelRelative(40)
                text: qsTr("重新连接")
                color: Th.colorSafe
                onClicked: {
                    bridge.reconnect()
                    disconnect_dialog.dismiss()
                }
            }
        }
    }
}
