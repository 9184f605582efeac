import QtQuick 2.15
import "../base"

// The login view. For now it offers the guest sign-in only; the account
// forms come beside it.
Item {
    id: login_view
    objectName: "login_view"

    Column {
        id: login_form
        objectName: "login_form"
        width: Theme.pixelRelative(330)
        anchors.centerIn: parent
        spacing: Theme.pixelRelative(12)

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "欢迎回来！"
            color: "#333"
            font.pixelSize: Theme.fontSize(18)
            textFormat: Text.PlainText
        }

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "很高兴再次见到您！"
            color: "#70737a"
            font.pixelSize: Theme.fontSize(12)
            textFormat: Text.PlainText
        }

        BaseButton {
            id: guest_button
            objectName: "login_guest_button"
            width: parent.width
            height: Theme.pixelRelative(30)
            text: "离线登录"
            color: "white"
            border_width: Theme.pixelRelative(1)
            border_color: Th.loginInputBorder
            text_color: "#666"
            font_size: Theme.fontSize(10)
            onClicked: {
                bridge.guestLogin()
                login_window.startTcpSync()
            }
        }
    }

    Component.onCompleted: bridge.sendEvent("login.window.create", "")
}
