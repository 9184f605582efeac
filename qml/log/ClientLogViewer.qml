import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import QtQuick.Window 2.15

// The log viewer (Ctrl+F12 in a program window): the in-app log list with
// its filters and console, a placeholder shell tab, and scene counters.
// Each Ctrl+F12 makes a new one.
Window {
    id: viewer
    objectName: "window_client_log_viewer"
    title: "LogViewer"
    width: Theme.pixelRelative(800)
    height: Theme.pixelRelative(600)
    visible: true

    // Closing releases this very window: looked up by its object name, a
    // second viewer would close the first.
    onVisibleChanged: {
        if (!visible)
            bridge.deleteObject(viewer)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TabBar {
            id: tabs
            objectName: "log_viewer_tabs"
            Layout.fillWidth: true

            TabButton { objectName: "log_viewer_tab_log"; text: "Log" }
            TabButton { objectName: "log_viewer_tab_shell"; text: "Shell" }
            TabButton { objectName: "log_viewer_tab_performance"; text: "Performance" }
        }

        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: tabs.currentIndex

            ClientLogViewerPageLog {}
            ClientLogViewerPageShell {}
            ClientLogViewerPagePerformance {}
        }
    }
}
