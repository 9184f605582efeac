import QtQuick 2.15
import "../base"

// The main page editor "edit_markdown": the page controller sets
// `modified` while the page has unsaved changes.
PageTextEdit {
    objectName: "edit_markdown"

    property bool modified: false

    signal qmlSignal_onCursorPositionChanged(int pos)
    signal qmlSignal_onKeyPressed(QtObject e, int key, int mod)

    renderType: Theme.scale() === 1 ? TextEdit.NativeRendering : TextEdit.QtRendering
    color: Th.colorEditorCaret
    caretColor: Th.colorEditorCaret
    leftPadding: Theme.pixelRelative(10)
    rightPadding: Theme.pixelRelative(10)
    selectByMouse: true
    font.pixelSize: Theme.fontPixelSize(Option.markdownFontSize)
    font.family: Option.markdownFontFamily
    font.letterSpacing: 0
}
