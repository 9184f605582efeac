import QtQuick 2.15
import QtQuick.Controls 2.15
import com.corvane 1.0
import "../base"

// The page of a standalone window: its editor "standalone_edit_markdown"
// with the wrap keys (Ctrl+B bold, Ctrl+S strike through, Ctrl+I italic,
// Ctrl+Shift+I picture). Ctrl+S only wraps: the page is saved through the
// page controller's save path, as the main editor's is.
Item {
    id: standalone_markdown
    objectName: "standalone_markdown"

    signal escapePressed()

    // Puts `open` before and `close` after the selection (or at the caret)
    // and keeps what was selected selected.
    function wrap(open, close) {
        var start = page_edit.selectionStart
        var end = page_edit.selectionEnd
        page_edit.insert(end, close)
        page_edit.insert(start, open)
        page_edit.select(start + open.length, start + open.length + end - start)
    }

    // The tokens of each wrap key, by key and whether Shift is held.
    function tokensFor(key, shift) {
        if (key === Qt.Key_B && !shift)
            return ["**", "**"]
        if (key === Qt.Key_S && !shift)
            return ["~~", "~~"]
        if (key === Qt.Key_I)
            return shift ? ["![image](", ")"] : ["*", "*"]
        return null
    }

    function handleKey(event) {
        if (event.key === Qt.Key_Escape) {
            event.accepted = true
            escapePressed()
            return
        }
        if (!(event.modifiers & Qt.ControlModifier))
            return
        var tokens = tokensFor(event.key, (event.modifiers & Qt.ShiftModifier) !== 0)
        if (tokens) {
            wrap(tokens[0], tokens[1])
            event.accepted = true
        } else if (event.key === Qt.Key_D) {
            event.accepted = true
        }
    }

    Item {
        id: column
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, MTheme.pixelRelative(700))
        height: parent.height - MTheme.pixelRelative(2)
        clip: true

        ScrollAnimation {
            id: scroll_animation
            anchors.fill: flickable
            target: flickable
            FpsAnimation {
                onFrameChanged: scroll_animation.updateScroll(time)
            }
        }

        EditorFlickable {
            id: flickable
            objectName: "standalone_flickable"
            anchors.fill: parent
            edit: page_edit
            maximumFlickVelocity: 3000
            flickDeceleration: 2000
            contentWidth: page_edit.width
            contentHeight: page_edit.height
            ScrollBar.vertical: vbar

            PageTextEdit {
                id: page_edit
                objectName: "standalone_edit_markdown"
                width: flickable.width
                renderType: MTheme.scale() === 1 ? TextEdit.NativeRendering : TextEdit.QtRendering
                color: "#313135"
                caretWidth: MTheme.pixelRelative(2)
                leftPadding: MTheme.pixelRelative(10)
                rightPadding: MTheme.pixelRelative(10)
                selectByMouse: true
                font.family: MTheme.defaultFontFamily()
                font.pixelSize: MTheme.fontSize(12)
                onCursorRectangleChanged: flickable.ensureVisible(cursorRectangle)
                Keys.onPressed: standalone_markdown.handleKey(event)
            }
        }

        // A right click keeps the caret and the selection; no menu is
        // defined here.
        MouseArea {
            anchors.fill: flickable
            acceptedButtons: Qt.RightButton
        }

        PageNotStoredNotice {
            edit: page_edit
        }
    }

    EditorScrollBar {
        id: vbar
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
    }

    WordCount {
        count: page_edit.length
    }
}
