import QtQuick 2.15
import QtQuick.Controls 2.15

Button {
    id: control

    property color color: "#5eb901"
    property color border_color: "#ccc"
    property int border_width: 0
    property real radius: Theme.pixelRelative(4)
    property color text_color: "#fff"
    property color text_down_color: "#eee"
    property int text_align: Text.AlignHCenter
    property real font_size: Theme.fontSize(11)

    // At least the usual width; wider where a translation would not fit.
    implicitWidth: Math.max(Theme.pixelRelative(80),
                            contentItem.implicitWidth + leftPadding + rightPadding)
    implicitHeight: Theme.pixelRelative(36)
    font.bold: true
    font.family: Theme.defaultFontFamily()
    font.pixelSize: font_size
    opacity: enabled ? 1 : 0.5

    contentItem: Text {
        text: control.text
        font: control.font
        color: control.down ? control.text_down_color : control.text_color
        horizontalAlignment: control.text_align
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        textFormat: Text.PlainText
        renderType: Theme.scale() === 1 ? Text.NativeRendering : Text.QtRendering
    }

    background: Rectangle {
        color: control.color
        radius: control.radius
        border.color: control.border_color
        border.width: control.border_width
    }

    // Only the cursor: presses go on to the button underneath.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        cursorShape: Qt.PointingHandCursor
    }
}
