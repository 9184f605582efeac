import QtQuick 2.15
import QtQuick.Controls 2.15

// A menu entry. Every trigger is told to extensions as "menu.trigger" with
// the item's object name; a screen's own onTriggered runs as well.
MenuItem {
    id: item

    text: qsTr("复制")
    font.pixelSize: Theme.fontSize(9)
    font.weight: Font.Normal
    font.family: Theme.defaultFontFamily()
    height: visible ? Theme.pixelRelative(26) : 0
    implicitHeight: visible ? Theme.pixelRelative(26) : 0
    opacity: enabled ? 1 : 0.5

    contentItem: Text {
        leftPadding: Theme.pixelRelative(25)
        text: item.text
        font: item.font
        color: "#333"
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        textFormat: Text.PlainText
        renderType: Theme.scale() === 1 ? Text.NativeRendering : Text.QtRendering
    }

    background: Rectangle {
        color: item.hovered || item.pressed ? "#e6e6e6" : "transparent"
    }

    onTriggered: bridge.sendEvent("menu.trigger", objectName)
}
