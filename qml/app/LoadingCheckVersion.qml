import QtQuick 2.15
import "../base"
import "../js/accountapi.js" as AccountApi

// Asks the version service for a newer version and offers it. Only the
// Windows build asks: elsewhere the window goes straight to "正在启动".
BaseWindow {
    id: check_version
    objectName: "loading_check_version"

    property string device_type: bridge.getDeviceType()
    // The newest entry of the list, once one is offered.
    property var offered: null

    // Wide enough for the offer's buttons with a margin, in any language.
    width: Math.max(Theme.pixelRelative(400), buttons.implicitWidth + Theme.pixelRelative(60))
    height: Theme.pixelRelative(300)
    resizable: false
    moveHeight: height
    is_max_show: false
    title: qsTr("检测更新")

    // What a "/versions" reply leads to: "exit" (refused), "close"
    // (nothing newer), "ignored" (the user skipped it), "download"
    // (mandatory) or "offer".
    function decide(code, list) {
        if (code !== 0)
            return "exit"
        if (!Array.isArray(list) || list.length === 0)
            return "close"
        var entry = list[0]
        if (Option.isVersionIgnored(String(entry.version_number)))
            return "ignored"
        if (String(entry.is_must) === "1")
            return "download"
        return "offer"
    }

    function onVersions(code, list) {
        var action = decide(code, list)
        if (action === "exit") {
            console.log("version check failed, code:", code)
            bridge.exit()
        } else if (action === "close" || action === "ignored") {
            buttons.visible = false
            closeSequence()
        } else {
            offered = list[0]
            if (action === "download")
                download()
            else
                buttons.visible = true
        }
    }

    // No answer at all lets the program start: an unreachable service must
    // not keep anyone from their notes.
    function onFailure(kind) {
        console.log("version check failed:", kind)
        buttons.visible = false
        closeSequence()
    }

    function developmentCheck() {
        AccountApi.versions(check_version, "1.0.0", function(code, list) {
            if (code !== 0)
                bridge.exit()
            else if (Array.isArray(list) && list.length > 0)
                bridge.checkVersionWithDev(String(list[0].version_number))
        }, function(kind) {
            console.log("development version check failed:", kind)
        })
    }

    function start() {
        if (device_type !== "windows") {
            buttons.visible = false
            closeSequence()
            return
        }
        developmentCheck()
        AccountApi.versions(check_version, bridge.getAppVersion(), onVersions, onFailure)
    }

    function download() {
        buttons.visible = false
        status.text = qsTr("正在下载0%")
        bridge.downloadVersion(status, String(offered.download_link), String(offered.md5_value),
                               Number(offered.file_size))
    }

    function skip() {
        Option.ignoreVersion(String(offered.version_number))
        buttons.visible = false
        closeSequence()
    }

    function later() {
        buttons.visible = false
        closeSequence()
    }

    function closeSequence() {
        if (Option.isLaunchMinimal) {
            // Also when the frame's own completion runs after this one.
            is_launch_visible = false
            check_version.hide()
        }
        closing_sequence.restart()
    }

    onClickClose: bridge.exit()

    SequentialAnimation {
        id: closing_sequence
        PauseAnimation { duration: 500 }
        ScriptAction { script: status.text = qsTr("正在启动") }
        PauseAnimation { duration: 1000 }
        ScriptAction { script: check_version.hide() }
    }

    Rectangle {
        anchors.centerIn: parent
        width: check_version.innerWidth
        height: check_version.innerHeight
        color: "#282b30"

        Column {
            anchors.centerIn: parent
            spacing: Theme.pixelRelative(15)

            LogoWhite {
                anchors.horizontalCenter: parent.horizontalCenter
            }

            BaseText {
                id: status
                objectName: "check_version_status"
                anchors.horizontalCenter: parent.horizontalCenter
                wrapMode: Text.NoWrap
                text: qsTr("正在检测更新")
                color: "#8a8e94"
            }

            Row {
                id: buttons
                objectName: "check_version_buttons"
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 10
                visible: false

                BaseButton {
                    objectName: "check_version_download"
                    width: Math.max(100, implicitWidth)
                    height: 30
                    color: "#0366d6"
                    text: qsTr("下载更新")
                    onClicked: check_version.download()
                }
                BaseButton {
                    objectName: "check_version_skip"
                    width: Math.max(100, implicitWidth)
                    height: 30
                    color: "#fafbfc"
                    text_color: "#333"
                    text: qsTr("跳过该版本")
                    onClicked: check_version.skip()
                }
                BaseButton {
                    objectName: "check_version_later"
                    width: Math.max(100, implicitWidth)
                    height: 30
                    color: "#fafbfc"
                    text_color: "#333"
                    text: qsTr("下次更新")
                    onClicked: check_version.later()
                }
            }
        }
    }

    Component.onCompleted: start()
}
