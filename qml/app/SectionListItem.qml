import QtQuick 2.15
import QtQuick.Controls 2.15
import "../base"

// The look of one page row: name with a slow tool tip, date, two lines of
// description, the current row's side bar and the line under every row.
Rectangle {
    id: section_item

    property int page_id: 0
    property string name: ""
    property string desc: ""
    property string date: ""
    property bool current: false
    property bool hovered: false

    objectName: "section_item" + page_id
    height: Theme.pixelRelative(85)
    color: current ? Th.colorMainSectionSelectBg
                   : (hovered ? Th.colorMainSectionHoverBg : Th.colorMainSectionNormal)

    Text {
        id: name_text
        objectName: "name"
        x: Theme.pixelRelative(12)
        y: Theme.pixelRelative(12)
        width: parent.width - date_text.width - Theme.pixelRelative(36)
        text: section_item.name
        elide: Text.ElideRight
        maximumLineCount: 1
        font.pixelSize: Theme.fontPixelSize(14)
        color: section_item.current ? Th.colorMainSectionTitleSelect : Th.colorMainSectionTitleNormal
        textFormat: Text.PlainText

        // Its own tip: the shared one renders markup, and a name synced
        // from elsewhere is shown as the text it is.
        ToolTip {
            id: name_tip
            objectName: "name_tip"
            visible: section_item.hovered && name_hover.containsMouse
            delay: 1000
            text: section_item.name
            contentItem: Text {
                text: name_tip.text
                font: name_tip.font
                wrapMode: Text.Wrap
                color: name_tip.palette.toolTipText
                textFormat: Text.PlainText
            }
        }

        MouseArea {
            id: name_hover
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.NoButton
        }
    }

    Text {
        id: date_text
        objectName: "date"
        anchors.right: parent.right
        anchors.rightMargin: Theme.pixelRelative(12)
        anchors.verticalCenter: name_text.verticalCenter
        text: section_item.date
        font.pixelSize: Theme.fontPixelSize(12)
        color: section_item.current ? Th.colorMainSectionDateSelect : Th.colorMainSectionDateNormal
        textFormat: Text.PlainText
    }

    Text {
        objectName: "desc"
        anchors.top: name_text.bottom
        anchors.topMargin: Theme.pixelRelative(8)
        x: Theme.pixelRelative(12)
        width: parent.width - Theme.pixelRelative(24)
        text: section_item.desc
        wrapMode: Text.WrapAnywhere
        maximumLineCount: 2
        elide: Text.ElideRight
        lineHeight: 1.3
        font.pixelSize: Theme.fontPixelSize(12)
        color: section_item.current ? Th.colorMainSectionDescSelect : Th.colorMainSectionDescNormal
        textFormat: Text.PlainText
    }

    Rectangle {
        anchors.right: parent.right
        width: Theme.pixelRelative(2)
        height: parent.height
        visible: section_item.current
        color: Th.colorMainSectionSide
    }

    Rectangle {
        objectName: "line"
        anchors.bottom: parent.bottom
        x: Theme.pixelRelative(12)
        width: parent.width - x
        height: 1
        color: "#eee"
    }
}
