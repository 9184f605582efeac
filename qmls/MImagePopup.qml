import QtQuick 2.15

// A transparent layer over the picture under the mouse, above the text. The
// editor sets its place, `visible` and `cursor_shape`; a click while it is
// shown emits clickImage, which opens the picture.
Rectangle {
    id: root

    property int cursor_shape: Qt.IBeamCursor

    signal clickImage()

    color: "transparent"
    z: 100
    visible: false

    MouseArea {
        anchors.fill: parent
        cursorShape: root.cursor_shape
        onClicked: {
            if (root.visible)
                root.clickImage()
        }
    }
}
