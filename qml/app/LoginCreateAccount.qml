import QtQuick 2.15
import "../base"
import "../js/accountapi.js" as AccountApi

// Creating an account: phone, text-message code, password and nickname.
Item {
    id: create_form
    objectName: "login_create_account"

    // Set by the login view.
    property int timeout_ms: AccountApi.defaultTimeoutMs
    property alias countdown_seconds: countdown.seconds
    property bool in_progress: false
    // "idle", "waiting" (for the code request's reply) or "counting".
    property string code_state: "idle"

    signal tokenReceived(string token, string phone, string password, string nickname)

    width: Theme.pixelRelative(450)
    height: Theme.pixelRelative(520)

    function restoreCodeButton() {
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
        AccountApi.smscode(create_form, phone.text, function(code) {
            if (code !== 0) {
                tip.show(AccountApi.smsFailureText(code), false)
                restoreCodeButton()
                return
            }
            tip.show(qsTr("发送成功"), true)
            code_state = "counting"
            countdown.begin()
        }, function(kind) {
            tip.show(AccountApi.failureText(kind), false)
            restoreCodeButton()
        }, timeout_ms)
    }

    function fail(message) {
        tip.show(message, false)
        in_progress = false
    }

    // The first check a typed value fails, as its message; "" when all pass.
    function refusal() {
        if (!AccountApi.isPhone(phone.text))
            return qsTr("手机号不正确")
        if (!AccountApi.isSmsCode(code.text))
            return qsTr("验证码不正确")
        if (!AccountApi.isNewPassword(password.text))
            return qsTr("密码必须6-30位，且只包含大小写和数字以及!@#$%^&*符号")
        if (nickname.text.length === 0)
            return qsTr("昵称不能为空")
        return ""
    }

    function create() {
        if (in_progress)
            return
        in_progress = true
        var refused = refusal()
        if (refused.length > 0)
            return fail(refused)
        var typed = { phone: phone.text, password: password.text, nickname: nickname.text }
        AccountApi.register(create_form, typed.phone, typed.password, code.text, function(result, msg) {
            var token = AccountApi.tokenOf(msg)
            if (result === 0 && token.length > 0)
                create_form.tokenReceived(token, typed.phone, typed.password, typed.nickname)
            else if (result === 0)
                fail(qsTr("注册失败"))
            else if (result === 1003)
                fail(qsTr("注册失败，手机号已经被注册"))
            else if (result === 1001 || result === 1002)
                fail(qsTr("注册失败，验证码错误"))
            else
                fail(qsTr("注册失败，错误号：") + result)
        }, function(kind) {
            fail(kind === "body" ? qsTr("注册失败") : AccountApi.failureText(kind))
        }, timeout_ms)
    }

    SmsCountdown {
        id: countdown
        onFinished: create_form.code_state = "idle"
    }

    BaseText {
        id: title
        anchors.horizontalCenter: parent.horizontalCenter
        y: Theme.pixelRelative(30)
        wrapMode: Text.NoWrap
        text: qsTr("创建一个账号")
        font.pixelSize: Theme.fontSize(18)
        color: "#333"
    }

    Column {
        anchors.top: title.bottom
        anchors.topMargin: Theme.pixelRelative(20)
        anchors.horizontalCenter: parent.horizontalCenter
        width: Theme.pixelRelative(340)
        spacing: Theme.pixelRelative(6)

        LoginFieldLabel { text: qsTr("手机号") }
        Row {
            spacing: Theme.pixelRelative(10)
            LoginInputBox {
                id: phone
                objectName: "create_phone"
                width: Theme.pixelRelative(300)
                tab_next: code
            }
            BaseButton {
                objectName: "create_code_button"
                anchors.verticalCenter: parent.verticalCenter
                width: Theme.pixelRelative(60)
                height: Theme.pixelRelative(40)
                enabled: create_form.code_state === "idle"
                text: create_form.code_state === "counting" ? countdown.remaining + qsTr("秒") : qsTr("验证码")
                font_size: Theme.fontSize(8.5)
                color: "white"
                border_width: 1
                border_color: "#7289da"
                text_color: "#333"
                onClicked: create_form.sendCode()
            }
        }

        LoginFieldLabel { text: qsTr("验证码") }
        LoginInputBox {
            id: code
            objectName: "create_code"
            width: Theme.pixelRelative(300)
            tab_next: password
        }

        LoginFieldLabel { text: qsTr("密码") }
        Row {
            spacing: Theme.pixelRelative(10)
            LoginInputBox {
                id: password
                objectName: "create_password"
                width: Theme.pixelRelative(300)
                masked: !show_password.checked
                tab_next: nickname
            }
            BaseCheckBox {
                id: show_password
                objectName: "create_show_password"
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("显示")
                checked: false
                font_size: 8
                bg_color: "white"
                border_color: Th.loginInputBorder
                text_color: "#70737a"
                indicator_color: "#7289da"
            }
        }

        LoginFieldLabel { text: qsTr("昵称") }
        LoginInputBox {
            id: nickname
            objectName: "create_nickname"
            width: Theme.pixelRelative(300)
            tab_next: phone
            onAccepted: create_form.create()
        }

        Item { width: 1; height: Theme.pixelRelative(10) }

        BaseButton {
            objectName: "create_button"
            width: Theme.pixelRelative(300)
            height: Theme.pixelRelative(40)
            color: "#7289da"
            text: create_form.in_progress ? "" : qsTr("创建")
            onClicked: create_form.create()
        }
    }

    BaseErrorTip {
        id: tip
        objectName: "create_tip"
        target: create_form
    }
}
