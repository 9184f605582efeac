import QtQuick 2.15
import "../base"

// A window showing one page on its own; the standalone window manager fills
// its title and editor. Closing it, or Escape, deletes it: the manager
// saves what it holds on the way out, and opening the page again makes a
// new window.
BaseWindow {
    id: standalone_window
    objectName: "standalone_window"

    property int unique_id: 0

    width: Theme.pixelRelative(800)
    height: Theme.pixelRelative(800)
    // The title, the caption buttons and a readable text column.
    minimumWidth: Theme.pixelRelative(400)
    minimumHeight: Theme.pixelRelative(300)
    resizable: true
    moveHeight: Theme.pixelRelative(40)
    is_max_show: true
    window_radius: Theme.pixelRelative(4)
    title: title_text.text.length > 0 ? title_text.text : "Pennaro"

    function dismiss() {
        bridge.deleteObject(standalone_window)
    }

    onClickClose: dismiss()

    Item {
        anchors.centerIn: parent
        width: standalone_window.innerWidth
        height: standalone_window.innerHeight

        Text {
            id: title_text
            objectName: "standalone_title"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: bridge.isMac() ? Theme.pixelRelative(50) : Theme.pixelRelative(45)
            leftPadding: Theme.pixelRelative(20)
            rightPadding: Theme.pixelRelative(160)
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            color: Th.colorNormalTitle
            font.pixelSize: Theme.fontSize(12)
            textFormat: Text.PlainText
        }

        StandaloneMarkdown {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: title_text.bottom
            anchors.bottom: parent.bottom
            onEscapePressed: {
                console.log("press esc")
                standalone_window.dismiss()
            }
        }
    }
}
