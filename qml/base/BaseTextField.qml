import QtQuick 2.15
import QtQuick.Controls 2.15

TextField {
    id: control

    property color text_color: "black"

    maximumLength: 20
    verticalAlignment: TextInput.AlignVCenter
    height: Theme.pixelRelative(30)
    color: text_color
    selectByMouse: true
    font.pixelSize: Theme.fontSize(11)
    renderType: Theme.scale() === 1 ? Text.NativeRendering : Text.QtRendering

    background: Rectangle {
        radius: Theme.pixelRelative(2)
        border.color: "#f0f0f0"
        border.width: Theme.pixelRelative(1)
        color: "#fcfbfc"
    }
}
