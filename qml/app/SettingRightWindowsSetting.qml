import QtQuick 2.15
import "../base"

// "Windows设置": start at login, sign-in at start, and closing to the tray
// (which reads off where the desktop has no tray).
SettingPage {
    id: page
    objectName: "setting_windows"

    anchors.fill: parent
    heading: bridge.isMac() ? qsTr("MacOs 设置") : qsTr("Windows 设置")

    SettingSwitchRow {
        objectName: "windows_auto_start"
        title: qsTr("开机启动Pennaro")
        description: qsTr("Pennaro帮您省下几次点击，自动为您登录。")
        value: Option.isAutoStart
        readBack: function() { return Option.isAutoStart }
        onSwitched: Option.isAutoStart = enable
    }
    SettingSwitchRow {
        objectName: "windows_launch_minimal"
        title: qsTr("APP启动后自动登录")
        description: qsTr("Pennaro启动后将会自动使用上次的账号密码进行登录。")
        value: Option.isLaunchMinimal
        readBack: function() { return Option.isLaunchMinimal }
        onSwitched: Option.isLaunchMinimal = enable
    }
    SettingSwitchRow {
        objectName: "windows_close_to_tray"
        title: qsTr("最小化到托盘")
        description: qsTr("当您关闭APP时，Pennaro像个好孩子般依偎在您的任务栏中。")
        value: Option.isCloseToTray
        readBack: function() { return Option.isCloseToTray }
        onSwitched: Option.isCloseToTray = enable
    }
}
