import QtQuick 2.15
import QtQuick.Controls 2.15

// A flat button showing a glyph (or a short text) that lights up under the
// mouse; its tool tip, when it has one, comes after half a second.
Rectangle {
    id: button

    property color hoverBgColor: "#888888"
    property color normalBgColor: "transparent"
    property color textColor: "#a0a0a0"
    property string title: ""
    property real font_size: Theme.fontPixelSize(14)
    property string font_family: "Font Awesome 5 Pro Light"
    property color hoverTextColor: "#fff"
    property string tooltip_text: ""
    readonly property bool hovered: mouse.containsMouse

    signal clicked()
    signal pressAndHold()
    signal pressed()
    signal released()

    color: hovered ? hoverBgColor : normalBgColor
    opacity: enabled ? 1 : 0.5

    Text {
        anchors.centerIn: parent
        text: button.title
        color: button.hovered ? button.hoverTextColor : button.textColor
        font.family: button.font_family
        font.pixelSize: button.font_size
        textFormat: Text.PlainText
        renderType: Theme.scale() === 1 ? Text.NativeRendering : Text.QtRendering
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: {
            bridge.vibrate(1)
            button.clicked()
        }
        onPressAndHold: button.pressAndHold()
        onPressed: button.pressed()
        onReleased: button.released()
    }

    ToolTip {
        objectName: "flex_button_tooltip"
        delay: 500
        visible: button.tooltip_text.length > 0 && mouse.containsMouse
        text: button.tooltip_text
        contentItem: Text {
            text: button.tooltip_text
            color: "#fff"
            font.family: Theme.defaultFontFamily()
            font.pixelSize: Theme.fontSize(9)
            textFormat: Text.PlainText
        }
        background: Rectangle { color: "#2f3136"; radius: 3 }
    }
}
