import QtQuick 2.15
import "../base"
import "../js/accountapi.js" as AccountApi

// Signing in with a text-message code while setting a new password. It
// slides in from above over the login form; "返回" slides it out and the
// loader that holds it unloads it.
Rectangle {
    id: sms_form
    objectName: "login_with_sms"

    // Set by the login view.
    property int timeout_ms: AccountApi.defaultTimeoutMs
    property alias countdown_seconds: countdown.seconds
    property bool in_progress: false
    // "idle", "waiting" (for the code request's reply) or "counting".
    property string code_state: "idle"

    signal tokenReceived(string token, string phone, string password)
    signal closed()

    width: Theme.pixelRelative(450)
    height: Theme.pixelRelative(485)
    y: -height
    color: "white"

    function slideOut() {
        slide_out.start()
    }

    function restoreLink() {
        countdown.stop()
        code_state = "idle"
    }

    function sendCode() {
        if (code_state !== "idle")
            return
        if (!AccountApi.isPhone(phone.text)) {
            tip.show(qsTr("手机号不正确"), false)
            return
        }
        code_state = "waiting"
        AccountApi.smscode(sms_form, phone.text, function(code) {
            if (code !== 0) {
                tip.show(AccountApi.smsFailureText(code), false)
                restoreLink()
                return
            }
            tip.show(qsTr("发送成功"), true)
            code_state = "counting"
            countdown.begin()
        }, function(kind) {
            tip.show(AccountApi.failureText(kind), false)
            restoreLink()
        }, timeout_ms)
    }

    function stopProgress(field, message) {
        if (field)
            field.focusInput()
        tip.show(message, false)
        in_progress = false
    }

    function codeLogin() {
        if (in_progress)
            return
        in_progress = true
        if (phone.text.length === 0)
            return stopProgress(phone, qsTr("请输入手机号"))
        if (code.text.length === 0)
            return stopProgress(code, qsTr("请输入验证码"))
        if (password.text.length === 0)
            return stopProgress(password, qsTr("请输入新的密码"))
        var typed = { phone: phone.text, password: password.text }
        AccountApi.changePassword(sms_form, typed.phone, typed.password, code.text, function(result, msg) {
            var token = AccountApi.tokenOf(msg)
            if (result === 0 && token.length > 0)
                sms_form.tokenReceived(token, typed.phone, typed.password)
            else
                stopProgress(null, result === 0 ? AccountApi.failureText("body")
                                                 : qsTr("修改密码失败，请检查手机号或者验证码是否正确"))
        }, function(kind) {
            stopProgress(null, AccountApi.failureText(kind))
        }, timeout_ms)
    }

    SmsCountdown {
        id: countdown
        onFinished: sms_form.code_state = "idle"
    }

    BaseText {
        id: title
        anchors.horizontalCenter: parent.horizontalCenter
        y: Theme.pixelRelative(40)
        wrapMode: Text.NoWrap
        text: qsTr("修改密码，验证码登录")
        font.pixelSize: Theme.fontSize(18)
        color: "#333"
    }

    Column {
        anchors.top: title.bottom
        anchors.topMargin: Theme.pixelRelative(25)
        anchors.horizontalCenter: parent.horizontalCenter
        width: Theme.pixelRelative(330)
        spacing: Theme.pixelRelative(8)

        LoginFieldLabel { text: qsTr("手机号") }
        LoginInputBox {
            id: phone
            objectName: "sms_phone"
            tab_next: code
        }

        BaseText {
            id: send_link
            objectName: "sms_send_code"
            wrapMode: Text.NoWrap
            text: sms_form.code_state === "idle" ? qsTr("发送验证码")
                : sms_form.code_state === "waiting" ? qsTr("已发送")
                : countdown.remaining === 60 ? qsTr("60秒")
                : countdown.remaining + qsTr("秒")
            font.pixelSize: Theme.fontSize(10)
            font.underline: sms_form.code_state === "idle"
            color: sms_form.code_state === "idle" ? "#7289da" : "#70737a"
            MouseArea {
                anchors.fill: parent
                enabled: sms_form.code_state === "idle"
                cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                onClicked: sms_form.sendCode()
            }
        }

        LoginInputBox {
            id: code
            objectName: "sms_code"
            placeholder: qsTr("输入验证码")
            tab_next: password
            onAccepted: sms_form.codeLogin()
        }

        LoginFieldLabel { text: qsTr("新的密码") }
        LoginInputBox {
            id: password
            objectName: "sms_password"
            masked: true
            tab_next: phone
            onAccepted: sms_form.codeLogin()
        }

        Item { width: 1; height: Theme.pixelRelative(8) }

        BaseButton {
            objectName: "sms_login_button"
            width: parent.width
            height: Theme.pixelRelative(40)
            color: "#7289da"
            text: sms_form.in_progress ? "" : qsTr("验证码登录")
            onClicked: sms_form.codeLogin()
        }

        BaseText {
            objectName: "sms_back"
            wrapMode: Text.NoWrap
            text: qsTr("返回")
            font.pixelSize: Theme.fontSize(10)
            font.underline: true
            color: "#7289da"
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: sms_form.slideOut()
            }
        }
    }

    BaseErrorTip {
        id: tip
        objectName: "sms_tip"
        target: sms_form
    }

    NumberAnimation {
        id: slide_in
        target: sms_form
        property: "y"
        to: 0
        duration: 300
    }

    SequentialAnimation {
        id: slide_out
        NumberAnimation { target: sms_form; property: "y"; to: -sms_form.height; duration: 300 }
        ScriptAction { script: sms_form.closed() }
    }

    Component.onCompleted: {
        slide_in.start()
        console.log("login with sms completed")
    }

    Component.onDestruction: {
        countdown.stop()
        console.log("destroy sms")
    }
}
