import QtQuick 2.15
import QtQuick.Controls 2.15

// A selectable row. A click anywhere on it checks it and emits clicked(),
// also when it was checked already; rows given one `group` are exclusive.
Rectangle {
    id: row

    property alias text: label.text
    property alias checked: box.checked
    property alias checkable: box.checkable
    property ButtonGroup group: null

    signal clicked()

    width: Theme.pixelRelative(200)
    height: Theme.pixelRelative(50)
    color: checked ? Th.colorCheckboxSelect : Th.colorCheckboxNormal
    border.color: Th.colorBlockBorder
    opacity: enabled ? 1 : 0.5

    BaseStandardCheckBox {
        id: box
        objectName: "list_check_box"
        anchors.left: parent.left
        anchors.leftMargin: Theme.pixelRelative(12)
        anchors.verticalCenter: parent.verticalCenter
        ButtonGroup.group: row.group
    }

    BaseText {
        id: label
        anchors.left: box.right
        anchors.leftMargin: Theme.pixelRelative(8)
        anchors.right: parent.right
        anchors.rightMargin: Theme.pixelRelative(8)
        anchors.verticalCenter: parent.verticalCenter
        wrapMode: Text.NoWrap
        color: row.checked ? "#fff" : Th.colorNormalTitle
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            if (box.checkable)
                box.checked = true
            row.clicked()
        }
    }
}
