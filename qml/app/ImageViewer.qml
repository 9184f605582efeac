import QtQuick 2.15
import QtQuick.Window 2.15
import com.corvane 1.0

// A picture of a page over the whole screen. The editor's cache delegate
// creates it and gives "image_viewer_image" the picture. The wheel zooms in
// steps of 0.1 (never below 0.1); pressing the picture lets it be dragged.
// Escape, or leaving the window, closes it.
Window {
    id: viewer
    objectName: "image_viewer"
    title: "图片查看"
    width: Screen.width
    height: Screen.height
    flags: Qt.Window | Qt.FramelessWindowHint
    color: "transparent"

    readonly property real minimumScale: 0.1
    readonly property real scaleStep: 0.1

    // One wheel notch is 120 eighths of a degree.
    function zoomBy(steps) {
        picture.scale = Math.max(minimumScale,
                                 Math.round((picture.scale + steps * scaleStep) * 10) / 10)
    }

    // Shown first: X11 gives the input focus only to a mapped window.
    Component.onCompleted: {
        showMaximized()
        raise()
        requestActivate()
    }
    onActiveChanged: {
        if (!active && visible)
            close()
    }

    Rectangle {
        anchors.fill: parent
        color: "#333"
        opacity: 0.5
    }

    MImageItem {
        id: picture
        objectName: "image_viewer_image"
        anchors.centerIn: parent
        scale: 1.0

        MouseArea {
            anchors.fill: parent
            drag.target: picture
            drag.axis: Drag.XAndYAxis
            onPressed: picture.anchors.centerIn = undefined
        }
    }

    MouseArea {
        anchors.fill: parent
        z: -1
        acceptedButtons: Qt.NoButton
        onWheel: viewer.zoomBy(wheel.angleDelta.y / 120)
    }

    Shortcut {
        sequence: "Esc"
        onActivated: {
            picture.destroy()
            viewer.close()
        }
    }
}
