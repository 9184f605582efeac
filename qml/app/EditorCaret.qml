import QtQuick 2.15

// The caret of an editor: on 500 ms, off 500 ms, and on again at every move
// (the editor calls restart()).
Rectangle {
    id: caret

    property var edit: parent

    objectName: "cursorInstance"
    width: Theme.pixelRelative(2)
    visible: edit ? edit.cursorVisible : false

    function restart() {
        opacity = 1
        blink.restart()
    }

    Timer {
        id: blink
        interval: 500
        repeat: true
        running: caret.visible
        onTriggered: caret.opacity = caret.opacity > 0 ? 0 : 1
    }
}
