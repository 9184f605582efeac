import QtQuick 2.15
import "../base"

// The content panel: the open page's name (with "*" while it has unsaved
// changes) above the editor page.
Rectangle {
    id: content
    objectName: "content_panel"

    // Follows the page controller's sectionNameChanged; a logout takes the
    // controller from these screens before they go.
    readonly property string section_name: NoteContext ? NoteContext.section_name : ""

    color: Th.colorMainEditor

    Rectangle {
        id: title_bar
        objectName: "content_title_bar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: Qt.platform.os === "osx" ? Theme.pixelRelative(50) : Theme.pixelRelative(45)
        color: Th.colorMainEditor

        Text {
            objectName: "content_title"
            anchors.fill: parent
            leftPadding: Theme.pixelRelative(20)
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            color: Th.colorNormalTitle
            font.pixelSize: Theme.fontSize(12)
            textFormat: Text.PlainText
            // Whatever the save settings: a page saved when idle still
            // has unsaved typing until then.
            text: content.section_name + (page.edit.modified ? "*" : "")
        }
    }

    Markdown {
        id: page
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: title_bar.bottom
        anchors.bottom: parent.bottom
    }

    Component.onDestruction: console.log("destroy content")
}
