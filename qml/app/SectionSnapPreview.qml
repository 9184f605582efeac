import QtQuick 2.15
import QtQuick.Controls 2.15
import "../base"

// One snapshot's text, read-only: selectable, copied from a right-click
// menu. Closing it destroys it.
BaseDialog {
    id: preview_dialog
    objectName: "section_snap_preview"

    property string preview_content: ""

    // Several previews stay open side by side, and the list stays usable.
    modality: Qt.NonModal

    width: Theme.pixelRelative(800)
    height: Theme.pixelRelative(600)
    title: qsTr("历史快照")

    onClosing: preview_dialog.destroy()

    Flickable {
        id: scroller
        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: preview_text.height + Theme.pixelRelative(600)
        boundsBehavior: Flickable.StopAtBounds

        ScrollBar.vertical: ScrollBar {
            width: Theme.pixelRelative(10)
            policy: ScrollBar.AsNeeded
        }

        // A click below the text puts the caret at its end.
        MouseArea {
            y: preview_text.height
            width: parent.width
            height: scroller.contentHeight - y
            onClicked: {
                preview_text.forceActiveFocus()
                preview_text.cursorPosition = preview_text.length
            }
        }

        TextEdit {
            id: preview_text
            objectName: "section_snap_preview_text"
            width: scroller.width
            topPadding: Theme.pixelRelative(10)
            leftPadding: Theme.pixelRelative(10)
            rightPadding: Theme.pixelRelative(10)
            readOnly: true
            selectByMouse: true
            persistentSelection: true
            cursorVisible: activeFocus
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
            text: preview_dialog.preview_content
            color: "#333"
            selectionColor: "#add6ff"
            selectedTextColor: "black"
            font.family: Theme.defaultFontFamily()
            font.pixelSize: Theme.fontSize(11)

            cursorDelegate: Component {
                EditorCaret { color: "black" }
            }

            onCursorPositionChanged: {
                for (var i = 0; i < children.length; ++i) {
                    if (children[i].objectName === "cursorInstance")
                        children[i].restart()
                }
            }

            // The caret's line while the text has the keyboard.
            Rectangle {
                visible: preview_text.activeFocus
                x: 0
                y: preview_text.cursorRectangle.y
                width: preview_text.width
                height: preview_text.cursorRectangle.height
                color: "transparent"
                border.width: Theme.pixelRelative(1)
                border.color: "#eee"
            }

            // A right click keeps the caret and the selection.
            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.RightButton
                onClicked: copy_menu.popup()
            }

            FontMetrics {
                id: metrics
                font: preview_text.font
            }

            Component.onCompleted: tabStopDistance = 4 * metrics.advanceWidth(" ")
        }
    }

    BaseMenu {
        id: copy_menu
        objectName: "section_snap_preview_menu"
        BaseMenuItem {
            objectName: "section_snap_preview_copy"
            text: qsTr("复制")
            onTriggered: preview_text.copy()
        }
    }

    Component.onDestruction: console.log("onDestruction userinfo_setting_dialog")
}
