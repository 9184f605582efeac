import QtQuick 2.15
import com.corvane 1.0

// What every page editor shares: plain text, the selection colours, 10 px
// side padding, wrapping, the blinking caret and tab stops four spaces
// wide.
MarkdownTextEdit {
    id: edit

    property color caretColor: "black"
    property real caretWidth: Theme.pixelRelative(2)
    // Set by the page's save path: the UTF-8 size of a text too large to
    // store (0 while none was refused), and the most a page may hold.
    property int notStoredBytes: 0
    property int storeLimitBytes: 0

    textFormat: TextEdit.PlainText
    selectionColor: "#add6ff"
    selectedTextColor: "black"
    padding: 0
    wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
    focus: true

    cursorDelegate: Component {
        EditorCaret { color: edit.caretColor; width: edit.caretWidth }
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
