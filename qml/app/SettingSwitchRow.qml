import QtQuick 2.15
import "../base"

// A setting that is on or off: title, switch at the right, description and
// a line under it. `value` is what the setting reads; a flip of the switch
// emits switched(enable), and the switch then shows the setting read back (a
// setting may refuse the change).
Item {
    id: row

    property string title: ""
    property string description: ""
    property bool value: false
    // Reads the setting again after a change.
    property var readBack: null

    signal switched(bool enable)

    width: parent ? parent.width : Theme.pixelRelative(400)
    height: desc.y + desc.height

    BaseText {
        id: name
        anchors.left: parent.left
        anchors.right: toggle.left
        anchors.verticalCenter: toggle.verticalCenter
        wrapMode: Text.NoWrap
        text: row.title
        font.pixelSize: Th.fontSwitchTitle
        color: Th.colorSwitchTitle
    }

    BaseSwitch {
        id: toggle
        objectName: row.objectName + "_switch"
        anchors.right: parent.right
        checked: row.value
        onToggled: {
            row.switched(checked)
            if (row.readBack)
                checked = row.readBack()
        }
    }

    SettingDescription {
        id: desc
        anchors.top: toggle.bottom
        anchors.topMargin: Theme.pixelRelative(4)
        text: row.description
    }
}
