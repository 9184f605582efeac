import QtQuick 2.15
import QtQuick.Controls 2.15

TextField {
    id: control

    property color background_color: "white"
    property color placeholder_color: "#5570737a"
    property color textColor: "black"

    width: parent ? parent.width - Theme.pixelRelative(20) : implicitWidth
    x: parent ? (parent.width - width) / 2 : 0
    color: textColor
    placeholderTextColor: placeholder_color
    selectByMouse: true
    selectedTextColor: "white"
    font.pixelSize: Theme.fontSize(11)
    renderType: Theme.scale() === 1 ? Text.NativeRendering : Text.QtRendering

    background: Rectangle {
        radius: Theme.pixelRelative(2)
        color: control.background_color
    }

    // A caret of the text colour, scaled with the display, blinking at the
    // platform's rate and shown again whenever it moves.
    cursorDelegate: Rectangle {
        id: caret
        objectName: "base_text_input_caret"
        width: Theme.scale() * control.cursorRectangle.width
        color: control.textColor
        visible: control.activeFocus && control.selectedText.length === 0 && blink.shown

        QtObject {
            id: blink
            property bool shown: true
        }
        Timer {
            id: blinkTimer
            interval: Math.max(1, Qt.styleHints.cursorFlashTime / 2)
            repeat: true
            running: control.activeFocus && Qt.styleHints.cursorFlashTime > 0
            onTriggered: blink.shown = !blink.shown
            onRunningChanged: blink.shown = true
        }
        Connections {
            target: control
            function onCursorPositionChanged() {
                blink.shown = true
                blinkTimer.restart()
            }
        }
    }
}
