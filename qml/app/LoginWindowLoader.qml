import QtQuick 2.15
import "../base"
import "../js/accountapi.js" as AccountApi

// The login view: a row of the login form, a welcome block and the account
// creation form that slides so that two of them show at a time. A token
// from the account service is handed to the sync client, which signs in.
Item {
    id: login_view
    objectName: "login_view"

    // How long a call to the account service may take, and the wait after
    // a text-message code was sent (tests shorten both).
    property int request_timeout_ms: AccountApi.defaultTimeoutMs
    property int sms_countdown_seconds: 60
    property bool in_progress: false
    property bool showing_creation: false
    readonly property bool service_set_up: AccountApi.usableBase(Option.accountApiBase).length > 0

    clip: true

    // The token goes to the sync client; the pair is kept for the next
    // start (the password in the secret service only).
    function handOver(token, is_register, phone, password, nickname) {
        bridge.sendLogin(token, is_register, is_register ? phone : "", is_register ? nickname : "")
        bridge.setUserPassword(phone, password)
        login_window.startTcpSync()
    }

    function stopProgress(field, message) {
        if (field)
            field.focusInput()
        tip.show(message, false)
        in_progress = false
    }

    function login() {
        if (in_progress)
            return
        in_progress = true
        if (phone.text.length === 0)
            return stopProgress(phone, qsTr("请输入手机号"))
        if (password.text.length === 0)
            return stopProgress(password, qsTr("请输入密码"))
        var typed = { phone: phone.text, password: password.text }
        AccountApi.login(login_view, typed.phone, typed.password, function(code, msg) {
            var token = AccountApi.tokenOf(msg)
            if (code === 0 && token.length > 0)
                handOver(token, 0, typed.phone, typed.password, "")
            else
                stopProgress(null, code === 0 ? AccountApi.failureText("body")
                                              : qsTr("登录验证失败，请检查账号或者密码"))
        }, function(kind) {
            stopProgress(null, AccountApi.failureText(kind))
        }, request_timeout_ms)
    }

    function openSmsLogin() {
        sms_loader.source = "LoginWithSms.qml"
    }

    Row {
        id: blocks
        objectName: "login_blocks"
        height: parent.height
        x: login_view.showing_creation ? -login_form.width : 0

        Behavior on x { NumberAnimation { duration: 200 } }

        Item {
            id: login_form
            objectName: "login_form"
            width: Theme.pixelRelative(450)
            height: parent.height
            clip: true

            LogoTitle {
                x: Theme.pixelRelative(5)
                y: Theme.pixelRelative(5)
            }

            Column {
                anchors.centerIn: parent
                width: Theme.pixelRelative(330)
                spacing: Theme.pixelRelative(8)

                BaseText {
                    anchors.horizontalCenter: parent.horizontalCenter
                    wrapMode: Text.NoWrap
                    text: qsTr("欢迎回来！")
                    color: "#333"
                    font.pixelSize: Theme.fontSize(18)
                }
                BaseText {
                    anchors.horizontalCenter: parent.horizontalCenter
                    wrapMode: Text.NoWrap
                    text: qsTr("很高兴再次见到您！")
                    color: "#70737a"
                    font.pixelSize: Theme.fontSize(12)
                }
                BaseText {
                    objectName: "account_service_hint"
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: !login_view.service_set_up
                    wrapMode: Text.NoWrap
                    text: AccountApi.failureText("setup")
                    color: "#e6455f"
                    font.pixelSize: Theme.fontSize(9)
                }

                LoginFieldLabel { text: qsTr("手机号") }
                LoginInputBox {
                    id: phone
                    objectName: "login_phone"
                    tab_next: password
                    onAccepted: login_view.login()
                }

                LoginFieldLabel { text: qsTr("密码") }
                LoginInputBox {
                    id: password
                    objectName: "login_password"
                    masked: true
                    tab_next: phone
                    onAccepted: login_view.login()
                }

                BaseText {
                    objectName: "login_sms_link"
                    wrapMode: Text.NoWrap
                    text: qsTr("忘记密码？验证码登录")
                    font.pixelSize: Theme.fontSize(10)
                    font.underline: true
                    color: "#7289da"
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: login_view.openSmsLogin()
                    }
                }

                BaseButton {
                    objectName: "login_button"
                    width: parent.width
                    height: Theme.pixelRelative(40)
                    color: "#738bd7"
                    text: qsTr("登录")
                    onClicked: login_view.login()
                }

                BaseButton {
                    id: guest_button
                    objectName: "login_guest_button"
                    width: parent.width
                    height: Theme.pixelRelative(30)
                    text: qsTr("离线登录")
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

            BaseErrorTip {
                id: tip
                objectName: "login_tip"
                target: login_form
            }

            Loader {
                id: sms_loader
                objectName: "login_sms_loader"
                onLoaded: {
                    item.timeout_ms = Qt.binding(function() { return login_view.request_timeout_ms })
                    item.countdown_seconds = Qt.binding(function() { return login_view.sms_countdown_seconds })
                }
                Connections {
                    target: sms_loader.item
                    function onTokenReceived(token, phone, password) {
                        login_view.handOver(token, 0, phone, password, "")
                    }
                    function onClosed() {
                        sms_loader.source = ""
                    }
                }
            }
        }

        Item {
            id: welcome
            objectName: "login_welcome"
            width: Theme.pixelRelative(300)
            height: parent.height

            Column {
                anchors.centerIn: parent
                spacing: Theme.pixelRelative(16)

                BaseText {
                    anchors.horizontalCenter: parent.horizontalCenter
                    wrapMode: Text.NoWrap
                    text: qsTr("Hello,Friend")
                    font.bold: true
                    font.pixelSize: Theme.fontSize(14)
                    color: "#444"
                }
                BaseText {
                    anchors.horizontalCenter: parent.horizontalCenter
                    wrapMode: Text.NoWrap
                    text: qsTr("和我们一起开始旅程吧")
                    font.pixelSize: Theme.fontSize(12)
                }
                BaseButton {
                    objectName: "login_switch_button"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Theme.pixelRelative(145)
                    height: Theme.pixelRelative(40)
                    color: "white"
                    border_width: 1
                    border_color: "#738bd7"
                    text_color: "#444"
                    text_down_color: "#666"
                    text: login_view.showing_creation ? qsTr("登录") : qsTr("注册")
                    onClicked: login_view.showing_creation = !login_view.showing_creation
                }
            }
        }

        LoginCreateAccount {
            id: create_form
            height: parent.height
            timeout_ms: login_view.request_timeout_ms
            countdown_seconds: login_view.sms_countdown_seconds
            onTokenReceived: login_view.handOver(token, 1, phone, password, nickname)
        }
    }

    // Once per view: another view's request answers here too.
    property bool saved_filled: false

    // The secret service may take a moment: the view shows first, and the
    // fields fill when the saved password is known.
    function fillSaved() {
        if (saved_filled)
            return
        saved_filled = true
        var saved = bridge.getUserPassword()
        if (saved.length > 0) {
            var cut = saved.indexOf("\n")
            phone.text = cut < 0 ? saved : saved.substring(0, cut)
            password.text = cut < 0 ? "" : saved.substring(cut + 1)
        }
        if (Option.isLaunchMinimal)
            login()
    }

    Connections {
        target: bridge
        function onUserPasswordLoaded() { login_view.fillSaved() }
    }

    Component.onCompleted: {
        bridge.loadUserPassword()
        bridge.sendEvent("login.window.create", "")
    }
}
