import QtQuick 2.15
import QtQuick.Controls 2.15

// A separator line of the editor's context menu.
MenuSeparator {
    topPadding: Theme.pixelRelative(3)
    bottomPadding: Theme.pixelRelative(3)
    contentItem: Rectangle {
        implicitHeight: 1
        color: "#e6e6e6"
    }
}
