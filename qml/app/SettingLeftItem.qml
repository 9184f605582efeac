import QtQuick 2.15
import "../base"

// One page name in the settings window's left column.
Rectangle {
    id: item

    property string title: ""
    property bool selected: false
    // A colour of the item's own, kept whatever its state (empty: none).
    property string fixed_color: ""
    readonly property bool hovered: mouse.containsMouse

    signal clickItem()

    width: Theme.pixelRelative(200)
    height: Theme.pixelRelative(33)
    radius: Theme.pixelRelative(4)
    color: selected ? Th.colorSettingSelectedBg
                    : hovered ? Th.colorSettingHoveredBg : Th.colorSettingLeft

    BaseText {
        objectName: "setting_left_item_text"
        anchors.left: parent.left
        anchors.leftMargin: Theme.pixelRelative(20)
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        wrapMode: Text.NoWrap
        text: item.title
        color: item.fixed_color.length > 0 ? item.fixed_color
             : item.selected ? Th.colorSettingSelectedText
             : item.hovered ? Th.colorSettingHoveredText : Th.colorFieldValue
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        acceptedButtons: Qt.LeftButton
        onClicked: item.clickItem()
    }
}
