import QtQuick 2.15

// Shown from sign-in until the first sync run ends, then the main view.
Rectangle {
    id: loading_tcp_sync
    objectName: "loading_tcp_sync"
    color: "white"

    // The integer percentage of a run's progress; "0%" for an empty run.
    function percentText(current, max) {
        if (max <= 0)
            return "0%"
        return Math.floor(current / max * 100) + "%"
    }

    Column {
        anchors.centerIn: parent
        spacing: Theme.pixelRelative(12)

        LogoWhite {
            anchors.horizontalCenter: parent.horizontalCenter
        }

        Text {
            id: progress_text
            objectName: "sync_progress_text"
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("0%")
            color: "#8a8e94"
            font.pixelSize: Theme.fontSize(12)
            textFormat: Text.PlainText
        }

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("正在同步数据")
            color: "#8a8e94"
            font.pixelSize: Theme.fontSize(10)
            textFormat: Text.PlainText
        }
    }

    Timer {
        id: over_timer
        interval: 100
        onTriggered: login_window.startMainWindow()
    }

    Connections {
        target: bridge
        function onDoNetSyncProgress(current, max) {
            console.log("[LoadingTcpSync] onDoNetSyncProgress", current, max)
            progress_text.text = loading_tcp_sync.percentText(current, max)
        }
        function onDoNetSyncOver() {
            console.log("[LoadingTcpSync] sync over")
            over_timer.start()
        }
    }

    Component.onCompleted: {
        if (login_window.sync_over)
            over_timer.start()
    }
}
