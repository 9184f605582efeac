import QtQuick 2.15
import "../base"

// The bar at the bottom of a list that adds a row: a plus and its text.
Rectangle {
    id: add_bar

    property string text: ""
    signal pressed()

    width: parent ? parent.width : 0
    height: Theme.pixelRelative(41)
    color: add_mouse.containsMouse ? Th.colorMainChapterHoverBg : Th.colorMainDeep

    Rectangle {
        width: parent.width
        height: 1
        color: Th.colorMainSeparate
    }

    Row {
        anchors.centerIn: parent
        spacing: Theme.pixelRelative(8)
        Text {
            text: "\uf067"
            font.family: "Font Awesome 5 Pro Light"
            font.pixelSize: Theme.fontPixelSize(13)
            color: Th.colorFieldValue
            textFormat: Text.PlainText
        }
        Text {
            text: add_bar.text
            font.pixelSize: Theme.fontPixelSize(13)
            color: Th.colorFieldValue
            textFormat: Text.PlainText
        }
    }

    MouseArea {
        id: add_mouse
        anchors.fill: parent
        hoverEnabled: true
        onPressed: add_bar.pressed()
    }
}
