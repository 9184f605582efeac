import QtQuick 2.15
import QtQuick.Controls 2.15
import com.corvane 1.0

// A list that the wheel scrolls kinetically and the mouse does not drag.
ListView {
    id: list

    interactive: false
    clip: true

    ScrollBar.vertical: ScrollBar {
        width: Theme.pixelRelative(10)
        policy: ScrollBar.AsNeeded
    }

    // Under the delegates, so the wheel events they leave reach it.
    ScrollAnimation {
        id: scroll
        parent: list
        anchors.fill: parent
        z: -1
        target: list
        FpsAnimation {
            onFrameChanged: scroll.updateScroll(time)
        }
    }

    Component.onCompleted: {
        maximumFlickVelocity *= 3
        flickDeceleration *= 3
    }
}
