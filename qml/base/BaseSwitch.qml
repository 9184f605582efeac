import QtQuick 2.15
import QtQuick.Controls 2.15
import QtGraphicalEffects 1.15

Switch {
    id: control

    opacity: enabled ? 1 : 0.5

    indicator: Rectangle {
        implicitWidth: Theme.pixelRelative(48)
        implicitHeight: Theme.pixelRelative(24)
        x: control.leftPadding
        y: (control.height - height) / 2
        radius: Theme.pixelRelative(13)
        color: control.checked ? "#7289da" : "#72767d"

        Rectangle {
            id: knob
            readonly property real inset: Theme.pixelRelative(3)
            width: parent.height - 2 * inset
            height: width
            radius: width / 2
            x: control.checked ? parent.width - width - inset : inset
            y: inset
            color: "white"
            layer.enabled: true
            layer.effect: DropShadow {
                radius: Theme.pixelRelative(4)
                samples: 2 * radius + 1
                color: "#55000000"
                verticalOffset: Theme.pixelRelative(1)
                transparentBorder: true
            }
            Behavior on x { NumberAnimation { duration: 100 } }
        }
    }

    contentItem: Text {
        leftPadding: control.indicator.width + control.spacing
        text: control.text
        font: control.font
        color: Th.colorSwitchTitle
        verticalAlignment: Text.AlignVCenter
        textFormat: Text.PlainText
        renderType: Theme.scale() === 1 ? Text.NativeRendering : Text.QtRendering
    }
}
