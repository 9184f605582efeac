import QtQuick 2.15
import "../base"

// The frame every settings page shares: content indented from the left and
// the top under a bold heading. Children go into the content column.
Item {
    id: page

    property string heading: ""
    default property alias content: column.data
    property alias column: column

    BaseText {
        id: title
        objectName: "setting_page_heading"
        x: Theme.pixelRelative(40)
        y: Theme.pixelRelative(25)
        width: page.width - 2 * x
        wrapMode: Text.NoWrap
        text: page.heading
        font.bold: true
        font.pixelSize: Th.fontNormalTitle
        color: Th.colorNormalTitle
    }

    Column {
        id: column
        x: title.x
        anchors.top: title.bottom
        anchors.topMargin: Theme.pixelRelative(20)
        width: title.width
        spacing: Theme.pixelRelative(20)
    }
}
