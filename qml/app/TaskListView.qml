import QtQuick 2.15
import "../base"

// The running tasks, at the bottom right of the main view.
Item {
    anchors.fill: parent

    LiveLoader {
        origin: "../app/TaskListViewLoader.qml"
    }
}
