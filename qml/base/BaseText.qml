import QtQuick 2.15

// The screens' text: plain text only, so a name or reply holding markup is
// shown as typed and never fetches anything. `is_debug` shows its box.
Text {
    property bool is_debug: false
    property color debug_color: "#999"

    font.pixelSize: Theme.fontSize(11)
    font.family: Theme.defaultFontFamily()
    color: "#565656"
    textFormat: Text.PlainText
    wrapMode: Text.WrapAnywhere
    elide: Text.ElideRight
    renderType: Theme.scale() === 1 ? Text.NativeRendering : Text.QtRendering

    Rectangle {
        anchors.fill: parent
        z: -1
        visible: is_debug
        color: debug_color
    }
}
