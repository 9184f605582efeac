import QtQuick 2.15
import QtQuick.Controls 2.15

Slider {
    id: control

    // Shown as the handle's tool tip while hovered, when not empty.
    property string text_value: ""

    opacity: enabled ? 1 : 0.5

    background: Rectangle {
        x: control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        implicitWidth: Theme.pixelRelative(200)
        implicitHeight: Theme.pixelRelative(8)
        width: control.availableWidth
        height: implicitHeight
        radius: height / 2
        color: "#7289da"
    }

    handle: Rectangle {
        x: control.leftPadding + control.visualPosition * (control.availableWidth - width)
        y: control.topPadding + (control.availableHeight - height) / 2
        implicitWidth: Theme.pixelRelative(12)
        implicitHeight: Theme.pixelRelative(24)
        radius: Theme.pixelRelative(3)
        color: control.pressed ? "#f0f0f0" : "#fff"
        border.color: "#b9bbbe"

        ToolTip {
            objectName: "slider_tooltip"
            visible: control.hovered && control.text_value.length > 0
            text: control.text_value
            contentItem: Text {
                text: control.text_value
                font: control.font
                color: "#fff"
                textFormat: Text.PlainText
            }
            background: Rectangle { color: "#2f3136"; radius: 3 }
        }
    }
}
