import QtQuick 2.15
import com.corvane 1.0
import "../base"

// The main page editor "edit_markdown": the page controller sets
// `modified` while the page has unsaved changes.
MarkdownTextEdit {
    id: edit
    objectName: "edit_markdown"

    property bool modified: false

    signal qmlSignal_onCursorPositionChanged(int pos)
    signal qmlSignal_onKeyPressed(QtObject e, int key, int mod)

    textFormat: TextEdit.PlainText
    renderType: Theme.scale() === 1 ? TextEdit.NativeRendering : TextEdit.QtRendering
    color: Th.colorEditorCaret
    selectionColor: "#add6ff"
    selectedTextColor: "black"
    padding: 0
    leftPadding: Theme.pixelRelative(10)
    rightPadding: Theme.pixelRelative(10)
    wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
    selectByMouse: true
    focus: true
    font.pixelSize: Theme.fontPixelSize(Option.markdownFontSize)
    font.family: Option.markdownFontFamily
    font.letterSpacing: 0

    cursorDelegate: Component {
        EditorCaret { color: Th.colorEditorCaret }
    }

    FontMetrics {
        id: metrics
        font: edit.font
    }

    // Every caret move starts the blinking again from "on".
    onCursorPositionChanged: {
        for (var i = 0; i < children.length; ++i) {
            if (children[i].objectName === "cursorInstance")
                children[i].restart()
        }
    }

    Component.onCompleted: tabStopDistance = 4 * metrics.advanceWidth(" ")
}
