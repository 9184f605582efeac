import QtQuick 2.15
import "../base"

// One action and its key combination. A click on the combination starts
// recording: each key pressed is named and shown; a combination another
// action uses, or one the editor refuses, shows in the danger colour and is
// not stored; any other is stored at once.
Row {
    id: row

    property string name: ""
    property string action_key: ""
    // The combination last pressed, or the stored one.
    property string shown: bridge.getShortcut(action_key)
    property bool refused: false

    height: Theme.pixelRelative(50)
    spacing: Theme.pixelRelative(10)

    Rectangle {
        width: Theme.pixelRelative(150)
        height: parent.height
        color: Th.colorCheckboxNormal
        border.color: Th.colorCheckboxBorder
        radius: Theme.pixelRelative(4)
        BaseText {
            anchors.centerIn: parent
            wrapMode: Text.NoWrap
            text: row.name
            font.pixelSize: Th.fontFieldValue
            color: Th.colorFieldValue
        }
    }

    FocusScope {
        id: box
        objectName: "shortcut_box_" + row.action_key
        width: Theme.pixelRelative(300)
        height: parent.height

        Rectangle {
            anchors.fill: parent
            color: Th.colorCheckboxNormal
            radius: Theme.pixelRelative(4)
            border.color: box.activeFocus ? Th.colorDanger
                        : hover.containsMouse ? "#f2bfc0" : Th.colorCheckboxBorder
        }

        BaseText {
            objectName: "shortcut_text_" + row.action_key
            anchors.left: parent.left
            anchors.leftMargin: Theme.pixelRelative(12)
            anchors.verticalCenter: parent.verticalCenter
            wrapMode: Text.NoWrap
            text: row.shown.toUpperCase()
            font.pixelSize: Th.fontHeader6
            color: row.refused && box.activeFocus ? Th.colorDanger : Th.colorHeader6
        }

        MouseArea {
            id: hover
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: box.forceActiveFocus()
        }

        BaseButton {
            objectName: "shortcut_stop_" + row.action_key
            anchors.right: parent.right
            anchors.rightMargin: Theme.pixelRelative(10)
            anchors.verticalCenter: parent.verticalCenter
            width: Theme.pixelRelative(130)
            height: Theme.pixelRelative(30)
            visible: box.activeFocus
            focusPolicy: Qt.NoFocus
            text: qsTr("停止录制")
            color: "white"
            border_width: 1
            border_color: Th.colorCheckboxBorder
            text_color: Th.colorDanger
            onClicked: box.focus = false
        }

        Keys.onPressed: {
            event.accepted = true
            var pressed = bridge.getKeysName(event)
            row.shown = pressed
            row.refused = bridge.isShortcutExist(pressed)
                          || !bridge.updateShortcut(row.action_key, pressed)
        }

        onActiveFocusChanged: {
            if (!activeFocus) {
                row.refused = false
                row.shown = bridge.getShortcut(row.action_key)
            }
        }
    }
}
