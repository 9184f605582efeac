import QtQuick 2.15
import "../base"

// The one top-level window before and after sign-in: the login view, then
// the sync progress view, then the main view, each in the same loader.
BaseWindow {
    id: login_window
    objectName: "login_window"

    // A window made on a new engine (after a logout) brings the theme
    // singleton to life.
    property var theme: Th
    // "login", "sync" or "main".
    property string phase: ""
    // The first sync run ended, perhaps before the asynchronously loaded
    // progress view was there to hear it.
    property bool sync_over: false

    width: Theme.pixelRelative(750)
    height: Theme.pixelRelative(520)
    // The login view's own size: the main view still fits at it.
    minimumWidth: Theme.pixelRelative(750)
    minimumHeight: Theme.pixelRelative(520)
    resizable: false
    moveHeight: Theme.pixelRelative(40)
    is_max_show: false
    is_option_show: false
    window_radius: Theme.pixelRelative(4)

    function startLoginWindow() {
        phase = "login"
        is_option_show = false
        view_loader.source = "LoginWindowLoader.qml"
        // Brought to the front once, without staying there.
        flags |= Qt.WindowStaysOnTopHint
        flags &= ~Qt.WindowStaysOnTopHint
    }

    function startTcpSync() {
        phase = "sync"
        is_option_show = false
        view_loader.source = "LoadingTcpSync.qml"
    }

    function startMainWindow() {
        phase = "main"
        is_option_show = true
        resizable = true
        is_max_show = true
        view_loader.source = "MainWindow.qml"
    }

    Item {
        id: inner
        objectName: "login_window_inner"
        width: login_window.innerWidth
        height: login_window.innerHeight
        anchors.centerIn: parent

        Loader {
            id: view_loader
            objectName: "login_window_view_loader"
            anchors.fill: parent
            anchors.margins: Theme.pixelRelative(12)
            clip: true
            asynchronous: true
        }
    }

    Connections {
        target: bridge
        function onDoNetSyncOver() {
            login_window.sync_over = true
        }
    }

    Loader {
        id: setting_loader
        objectName: "setting_window_loader"
    }

    Timer {
        id: start_timer
        interval: 30
        onTriggered: login_window.startLoginWindow()
    }

    onClickClose: {
        if (phase !== "main") {
            // Once the click that asked for it is handled.
            Qt.callLater(Qt.quit)
            return
        }
        if (Option.isCloseToTray)
            bridge.saveDocument()
        else
            bridge.exit()
    }

    onClickOptions: {
        if (phase !== "main")
            return
        // A second opening replaces the window shown.
        setting_loader.source = ""
        setting_loader.source = "SettingWindow.qml"
        console.log("loaded:", setting_loader.source)
        if (setting_loader.item)
            setting_loader.item.loader = setting_loader
    }

    onMouseMoved: {
        if (phase !== "main")
            return
        NetWatcher.onMouseMove()
        NoteContext.onGlobalMouseMove()
    }

    onKeyboardPressed: {
        if (phase === "main")
            NetWatcher.onKeyboard()
    }

    Component.onCompleted: {
        console.log("login window onCompleted")
        start_timer.start()
    }

    Component.onDestruction: console.log("login window destroyed")
}
