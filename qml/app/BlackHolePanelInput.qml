import QtQuick 2.15

// The quick-input panel's search line: what is typed goes to extensions as
// script events; Tab takes the completion they offer.
Item {
    id: blackhole_search_input
    objectName: "blackhole_search_input"

    signal hideRequested()

    Text {
        id: glyph
        x: Theme.pixelRelative(10)
        anchors.verticalCenter: parent.verticalCenter
        width: Theme.pixelRelative(40)
        height: Theme.pixelRelative(40)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: "\uF002"
        color: "#b7b9c5"
        font.family: "Font Awesome 5 Pro Light"
        font.pixelSize: Theme.fontPixelSize(20)
        textFormat: Text.PlainText
    }

    BlackHoleTextField {
        id: input_blackhole
        objectName: "input_blackhole"
        anchors.left: glyph.right
        anchors.right: parent.right
        anchors.rightMargin: Theme.pixelRelative(20)
        anchors.verticalCenter: parent.verticalCenter
        height: Theme.pixelRelative(40)

        onVisibleChanged: {
            if (visible)
                forceActiveFocus()
        }
        onTextChanged: bridge.sendEvent("blackhole.edit.text_changed", text)
        Keys.onReturnPressed: bridge.sendEvent("blackhole.edit.finish", text)
        Keys.onEnterPressed: bridge.sendEvent("blackhole.edit.finish", text)
        Keys.onEscapePressed: blackhole_search_input.hideRequested()
        // Taken without a completion too, so the focus stays in the field.
        Keys.onTabPressed: {
            if (completeText.length > 0) {
                text = completeText
                completeText = ""
            }
        }
    }
}
