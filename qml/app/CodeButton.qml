import QtQuick 2.15

// A round glyph button of the code popup.
Rectangle {
    id: button

    property string glyph: ""
    signal clicked()

    width: MTheme.pixelRelative(25)
    height: width
    radius: 4
    color: mouse.containsMouse ? "#d0d0d0" : "#e0e0e0"

    Text {
        anchors.centerIn: parent
        text: button.glyph
        font.family: "Font Awesome 5 Pro Light"
        font.pixelSize: MTheme.fontSize(10)
        color: "#626365"
        textFormat: Text.PlainText
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.clicked()
    }
}
