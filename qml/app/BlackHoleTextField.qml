import QtQuick 2.15
import QtQuick.Templates 2.15 as T

// The quick-input field: over the typed text it shows the placeholder
// while empty, else the completion an extension offers (faint, behind the
// text) and its description at the right.
T.TextField {
    id: control

    // What Tab accepts, and what it means; both set by extensions.
    property string completeText: ""
    property string completeDescText: ""

    readonly property color faintColor: Qt.rgba(color.r, color.g, color.b, 0.3)
    readonly property bool showsPlaceholder: length === 0 && preeditText.length === 0

    implicitWidth: Theme.pixelRelative(200)
    implicitHeight: Theme.pixelRelative(40)
    padding: Theme.pixelRelative(6)
    leftPadding: Theme.pixelRelative(10)
    font.family: Theme.defaultFontFamily()
    font.pixelSize: Theme.fontPixelSize(20)
    color: "#333"
    selectionColor: "#aecbfa"
    selectedTextColor: color
    selectByMouse: true
    placeholderText: qsTr("Search for anything")
    verticalAlignment: TextInput.AlignVCenter

    Text {
        objectName: "input_blackhole_placeholder"
        x: control.leftPadding
        y: control.topPadding
        width: control.width - control.leftPadding - control.rightPadding
        height: control.height - control.topPadding - control.bottomPadding
        visible: control.showsPlaceholder
        text: control.placeholderText
        font: control.font
        color: control.faintColor
        verticalAlignment: control.verticalAlignment
        elide: Text.ElideRight
        textFormat: Text.PlainText
    }

    Text {
        objectName: "input_blackhole_complete"
        x: control.leftPadding
        y: control.topPadding
        width: control.width - control.leftPadding - control.rightPadding
        height: control.height - control.topPadding - control.bottomPadding
        visible: !control.showsPlaceholder
        text: control.completeText
        font: control.font
        color: control.faintColor
        verticalAlignment: control.verticalAlignment
        elide: Text.ElideRight
        textFormat: Text.PlainText
    }

    Text {
        objectName: "input_blackhole_desc"
        anchors.right: parent.right
        anchors.rightMargin: Theme.pixelRelative(10)
        anchors.verticalCenter: parent.verticalCenter
        visible: !control.showsPlaceholder
        text: control.completeDescText
        font.family: control.font.family
        font.pixelSize: Theme.fontPixelSize(14)
        color: "#333"
        textFormat: Text.PlainText
    }

    background: Rectangle {
        radius: Theme.pixelRelative(4)
        color: "white"
        border.width: control.activeFocus ? 2 : 1
        border.color: control.activeFocus ? control.palette.highlight : control.palette.mid
    }
}
