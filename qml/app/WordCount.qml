import QtQuick 2.15

// The page's length in characters, at the bottom right of the page.
Text {
    objectName: "word_count"
    property int count: 0

    anchors.right: parent.right
    anchors.bottom: parent.bottom
    anchors.rightMargin: Theme.pixelRelative(15)
    anchors.bottomMargin: Theme.pixelRelative(10)
    width: Math.max(Theme.pixelRelative(40), implicitWidth)
    horizontalAlignment: Text.AlignRight
    opacity: 0.5
    color: Qt.rgba(51 / 255, 51 / 255, 51 / 255, 1)
    font.pixelSize: Theme.fontSize(10)
    textFormat: Text.PlainText
    text: count + " 词"
}
