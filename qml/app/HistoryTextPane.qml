import QtQuick 2.15
import QtQuick.Controls 2.15
import "../base"

// A plain text of the history window that scrolls over its own text and
// keeps the caret in view. Typing in it changes nothing stored.
Flickable {
    id: pane

    property alias text: edit.text

    clip: true
    contentWidth: width
    contentHeight: edit.height
    boundsBehavior: Flickable.StopAtBounds

    // A new text, shown from its top.
    function show(text) {
        edit.text = text
        edit.cursorPosition = 0
        contentY = 0
    }

    function ensureVisible(rect) {
        if (contentY >= rect.y)
            contentY = rect.y
        else if (contentY + height <= rect.y + rect.height)
            contentY = rect.y + rect.height - height
    }

    TextEdit {
        id: edit
        width: pane.width
        padding: 10
        textFormat: TextEdit.PlainText
        wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
        selectByMouse: true
        font.family: Theme.defaultFontFamily()
        font.pixelSize: Theme.fontSize(10)
        color: "#333"
        selectionColor: "#add6ff"
        selectedTextColor: "black"
        onCursorRectangleChanged: pane.ensureVisible(cursorRectangle)
    }

    ScrollBar.vertical: ScrollBar {
        width: Theme.pixelRelative(10)
        policy: ScrollBar.AsNeeded
    }
}
