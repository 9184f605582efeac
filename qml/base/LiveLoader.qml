import QtQuick 2.15

// Loads a nested screen; `origin` is a path relative to this directory.
Item {
    id: root

    property string origin: ""

    anchors.fill: parent

    Loader {
        anchors.fill: parent
        source: root.origin.length > 0 ? Qt.resolvedUrl(root.origin) : ""
    }
}
