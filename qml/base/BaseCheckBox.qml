import QtQuick 2.15
import QtQuick.Controls 2.15

CheckBox {
    id: control

    property color text_color: "#fff"
    property int font_size: 11
    property color bg_color: "#70737a"
    property color border_color: "#272a2e"
    property color indicator_color: "#fff"

    text: qsTr("CheckBox")
    checked: true
    font.pixelSize: Theme.fontSize(font_size)
    font.family: Theme.defaultFontFamily()
    opacity: enabled ? 1 : 0.5

    indicator: Rectangle {
        implicitWidth: Theme.pixelRelative(2 * control.font_size)
        implicitHeight: implicitWidth
        x: control.leftPadding
        y: (control.height - height) / 2
        radius: Theme.pixelRelative(4)
        color: control.bg_color
        border.color: control.border_color

        Text {
            anchors.centerIn: parent
            text: "\uf00c"
            visible: control.checked
            color: control.indicator_color
            font.family: "Font Awesome 5 Pro"
            font.pixelSize: parent.height * 0.6
            textFormat: Text.PlainText
        }
    }

    contentItem: Text {
        leftPadding: control.indicator.width + control.spacing
        text: control.text
        font: control.font
        color: control.text_color
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        textFormat: Text.PlainText
        renderType: Theme.scale() === 1 ? Text.NativeRendering : Text.QtRendering
    }
}
