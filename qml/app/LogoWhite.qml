import QtQuick 2.15

// The program's mark in a small square, for white backgrounds.
Item {
    width: Theme.pixelRelative(30)
    height: Theme.pixelRelative(30)

    Image {
        anchors.centerIn: parent
        height: parent.height
        width: parent.height
        sourceSize.height: parent.height
        fillMode: Image.PreserveAspectFit
        source: "../logo.svg"
    }
}
