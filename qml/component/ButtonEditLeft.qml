import QtQuick 2.15
import QtQuick.Controls 2.15

// A glyph button in its parent's bottom-left corner. Set ToolTip.text for
// a tool tip; it shows after a second of hovering.
Button {
    id: control

    anchors.left: parent.left
    anchors.bottom: parent.bottom
    anchors.margins: Theme.pixelRelative(15)
    font.family: "Font Awesome 5 Pro Light"
    font.pixelSize: Theme.fontSize(14)
    hoverEnabled: true
    ToolTip.delay: 1000
    ToolTip.visible: hovered && ToolTip.text.length > 0

    background: Item {}

    contentItem: Text {
        text: control.text
        font: control.font
        color: control.pressed ? "#439eff" : control.hovered ? "#333" : "#b6b6b6"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        textFormat: Text.PlainText
    }
}
