import QtQuick 2.15
import "../base"

// Places the find panel at the top right of the edit column, above the
// editor.
Item {
    z: 10

    LiveLoader {
        anchors.fill: undefined
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: Theme.pixelRelative(10)
        width: Theme.pixelRelative(344)
        height: Theme.pixelRelative(49)
        origin: "../app/MarkdownSearchLoader.qml"
    }
}
