import QtQuick 2.15
import "../base"

// What a setting does, and the line that ends its row.
Column {
    property alias text: desc.text

    width: parent ? parent.width : Theme.pixelRelative(400)
    spacing: Theme.pixelRelative(20)

    BaseText {
        id: desc
        width: parent.width
        wrapMode: Text.Wrap
        elide: Text.ElideNone
        font.pixelSize: Th.fontFieldValue
        color: Th.colorFieldValue
    }

    Rectangle {
        width: parent.width
        height: 1
        color: "#ebebec"
    }
}
