import QtQuick 2.15
import "../base"

// A choice from a list (font families, or numbers as texts) with a preview.
// The list shows the stored value selected; a stored value that is not in
// the list (a family not installed here) shows first, so opening the page
// changes nothing. Only what the user picks is emitted, as picked(text).
Item {
    id: row

    property string title: ""
    property var entries: []
    property string current: ""
    // Whether a text may become the value; numbers rows check theirs.
    property var accepts: function(text) { return text.length > 0 }
    property alias preview: sample
    readonly property string value: combo.currentText

    signal picked(string text)

    width: parent ? parent.width : Theme.pixelRelative(600)
    height: Theme.pixelRelative(80)

    BaseText {
        id: name
        wrapMode: Text.NoWrap
        text: row.title
        color: "#5f6368"
    }

    BaseComboBox {
        id: combo
        objectName: row.objectName + "_combo"
        anchors.top: name.bottom
        anchors.topMargin: Theme.pixelRelative(10)
        onActivated: {
            var text = textAt(index)
            if (row.accepts(text))
                row.picked(text)
        }
    }

    Rectangle {
        anchors.right: parent.right
        width: Theme.pixelRelative(300)
        height: Theme.pixelRelative(90)
        color: Th.colorSettingRight
        radius: Theme.pixelRelative(4)
        clip: true

        Text {
            id: sample
            objectName: row.objectName + "_preview"
            anchors.fill: parent
            anchors.margins: Theme.pixelRelative(8)
            text: "The quick brown fox jumps over the lazy dog.敏捷的棕色狐狸跨过懒狗。"
            wrapMode: Text.WrapAnywhere
            textFormat: Text.PlainText
            color: "#333"
        }
    }

    Component.onCompleted: {
        var list = row.entries.slice()
        if (row.current.length > 0 && list.indexOf(row.current) < 0)
            list.unshift(row.current)
        for (var i = 0; i < list.length; ++i)
            combo.model_standard_font.append({ _language: list[i] })
        combo.currentIndex = Math.max(0, list.indexOf(row.current))
    }
}
