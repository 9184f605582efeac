// The account service, the one place that calls it. Every call is a GET of
// the configured base address, a fixed path and a query whose values are
// percent-encoded. The handlers:
//   onReply(code, msg)  a 200 reply whose body is a JSON object with a
//                       numeric "code"
//   onFailure(kind)     anything else, once: "setup" (no usable base
//                       address), "network", "status", "body" or "timeout"
// Neither the address, the query nor the body is ever logged: they carry
// phone numbers and passwords.
//
// Imported without ".pragma library", so it reads the importing screen's
// context object `Option` for the base address.

var defaultTimeoutMs = 15000

// The message a form shows for a failure kind.
function failureText(kind) {
    switch (kind) {
    case "setup": return qsTr("账号服务尚未设置")
    case "timeout": return qsTr("请求超时，请稍后重试")
    case "status": return qsTr("服务器错误，请稍后重试")
    case "body": return qsTr("服务器回复无法识别")
    default: return qsTr("网络错误，请检查网络连接")
    }
}

// The token of a successful sign-in reply; "" when there is none.
function tokenOf(msg) {
    return msg !== null && typeof msg === "object" && typeof msg.token === "string" ? msg.token : ""
}

// The message for a refused "/user/smscode".
function smsFailureText(code) {
    return code === 1000 ? qsTr("请求验证码太频繁，请稍后重试") : qsTr("获取验证码失败")
}

// "https://…" anywhere, "http://…" only to this machine (either may carry a
// path prefix); "" otherwise.
function usableBase(base) {
    var text = String(base || "").trim()
    var match = /^(https?):\/\/(\[[^\]]*\]|[^\/:?#@]+)(:\d+)?(\/[^?#]*)?$/i.exec(text)
    if (!match)
        return ""
    var scheme = match[1].toLowerCase()
    var host = match[2].toLowerCase()
    var loopback = host === "127.0.0.1" || host === "localhost" || host === "[::1]"
    if (scheme !== "https" && !loopback)
        return ""
    return text.replace(/\/$/, "")
}

function query(params) {
    var parts = []
    for (var key in params)
        parts.push(key + "=" + encodeURIComponent(String(params[key])))
    return parts.join("&")
}

// A JSON object with a numeric "code", or null.
function parseReply(text) {
    try {
        var reply = JSON.parse(text)
        if (reply !== null && typeof reply === "object" && !Array.isArray(reply)
                && typeof reply.code === "number")
            return reply
    } catch (e) {
    }
    return null
}

// Calls `path` with `params`. `owner` is the item the time-out timer lives
// in; `timeoutMs` (defaultTimeoutMs when not given) ends a call that has not
// answered by then.
function call(owner, path, params, onReply, onFailure, timeoutMs) {
    var finished = false
    function finish(handler, a, b) {
        if (finished)
            return
        finished = true
        if (timer)
            timer.destroy()
        handler(a, b)
    }
    function fail(kind) {
        console.log("[accountapi]", path, "failed:", kind)
        finish(onFailure, kind)
    }

    var timer = null
    var base = usableBase(Option.accountApiBase)
    if (base.length === 0) {
        fail("setup")
        return
    }
    var xhr = new XMLHttpRequest()
    timer = Qt.createQmlObject("import QtQuick 2.15; Timer {}", owner, "accountapi.js")
    timer.interval = timeoutMs > 0 ? timeoutMs : defaultTimeoutMs
    timer.triggered.connect(function() {
        fail("timeout")
        xhr.abort()
    })
    xhr.onreadystatechange = function() {
        if (xhr.readyState !== XMLHttpRequest.DONE || finished)
            return
        if (xhr.status === 0) {
            fail("network")
        } else if (xhr.status !== 200) {
            fail("status")
        } else {
            var reply = parseReply(xhr.responseText)
            if (reply === null)
                fail("body")
            else
                finish(onReply, reply.code, reply.msg)
        }
    }
    xhr.open("GET", base + path + "?" + query(params))
    xhr.send()
    timer.start()
}

// The calls of the account and version service.
function login(owner, phone, password, onReply, onFailure, timeoutMs) {
    call(owner, "/user/login", { phone: phone, password: password }, onReply, onFailure, timeoutMs)
}

function smscode(owner, phone, onReply, onFailure, timeoutMs) {
    call(owner, "/user/smscode", { phone: phone }, onReply, onFailure, timeoutMs)
}

function register(owner, phone, password, sms_code, onReply, onFailure, timeoutMs) {
    call(owner, "/user/register", { phone: phone, password: password, sms_code: sms_code },
         onReply, onFailure, timeoutMs)
}

function changePassword(owner, phone, password, sms_code, onReply, onFailure, timeoutMs) {
    call(owner, "/user/change_password", { phone: phone, password: password, sms_code: sms_code },
         onReply, onFailure, timeoutMs)
}

function versions(owner, version, onReply, onFailure, timeoutMs) {
    call(owner, "/versions", { version: version }, onReply, onFailure, timeoutMs)
}

// The checks made before a call.
function isPhone(text) {
    return /^\d{11}$/.test(text)
}

function isSmsCode(text) {
    return /^[0-9]{6}$/.test(text)
}

function isNewPassword(text) {
    return /^[a-zA-Z0-9!@#$%^&*]{6,30}$/.test(text)
}
