import QtQuick 2.15
import QtQuick.Controls 2.15
import com.corvane 1.0
import "../base"
import "../../qmls"

// The editor page of the content panel. The page controller finds the
// editor "edit_markdown" below "markdown_root_object" and loads, saves and
// marks pages through it; the editor places its popups by their names.
Rectangle {
    id: markdown_root
    objectName: "markdown_root_object"

    // The edit column's widest extent; Ctrl+= and Ctrl+- move it by 10, and
    // it never goes below 200, or the editor would vanish.
    property real maxWidth: Theme.pixelRelative(700)
    readonly property real minWidth: Theme.pixelRelative(200)
    readonly property real widthStep: Theme.pixelRelative(10)
    readonly property alias edit: edit_markdown

    color: Th.colorMainEditor

    // The editor has the keyboard at start.
    Component.onCompleted: edit_markdown.forceActiveFocus()

    function widen(step) {
        maxWidth = Math.max(minWidth, maxWidth + step)
    }

    DropArea {
        anchors.fill: parent
        onEntered: bridge.sendEvent("drop.area.entered", "")
        onExited: bridge.sendEvent("drop.area.exited", "")
        onDropped: bridge.sendEvent("drop.area.dropped", drop.text)
    }

    EditLeftStrip {
        anchors.left: parent.left
        width: edit_panel.x
        anchors.top: parent.top
        anchors.bottom: parent.bottom
    }

    Item {
        id: edit_container
        objectName: "edit_container"
        anchors.fill: parent

        Item {
            id: edit_panel
            objectName: "edit_panel"
            anchors.horizontalCenter: parent.horizontalCenter
            width: markdown_root.width - Theme.pixelRelative(100) > markdown_root.maxWidth
                   ? markdown_root.maxWidth : markdown_root.width - Theme.pixelRelative(140)
            height: markdown_root.height - 1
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
                objectName: "markdown_flickable"
                anchors.fill: parent
                edit: edit_markdown
                // The last line can be scrolled up to the top quarter.
                contentWidth: edit_markdown.width
                contentHeight: edit_markdown.height + height * 3 / 4
                ScrollBar.vertical: vbar

                MouseArea {
                    objectName: "markdown_end_area"
                    width: flickable.contentWidth
                    height: flickable.contentHeight
                    onClicked: {
                        edit_markdown.cursorPosition = edit_markdown.length
                        edit_markdown.forceActiveFocus()
                    }
                }

                MarkdownEditor {
                    id: edit_markdown
                    width: flickable.width
                    // Typing with no page open would reach no page.
                    enabled: NoteContext ? NoteContext.section_open : false
                    onCursorRectangleChanged: flickable.ensureVisible(cursorRectangle)
                    onCursorPositionChanged: {
                        qmlSignal_onCursorPositionChanged(cursorPosition)
                        NoteContext.pushUpdate()
                    }
                    onActiveFocusChanged: {
                        if (!activeFocus && Option.isLoseFocusAutoSave)
                            bridge.saveDocument()
                    }
                    Keys.onPressed: markdown_root.handleKey(event)

                    MBasePopup {
                        objectName: "popup_text"
                        x: -10000
                        y: -10000
                    }
                    MMathPopup {
                        objectName: "popup_math"
                        visible: false
                        onUpdateClicked: edit_markdown.onMathUpdate(text)
                    }
                    PopupCode {
                        objectName: "popup_code"
                        edit: edit_markdown
                    }
                    MImagePopup {
                        objectName: "popup_image"
                    }
                }
            }

            MouseArea {
                objectName: "markdown_right_area"
                anchors.fill: flickable
                acceptedButtons: Qt.RightButton
                hoverEnabled: true
                onPositionChanged: {
                    var p = mapToItem(edit_markdown, mouse.x, mouse.y)
                    edit_markdown.onMousePositionChanged(p.x, p.y)
                }
                onClicked: {
                    context_menu.start_x = mouse.x
                    context_menu.start_y = mouse.y
                    bridge.sendEvent("markdown.click.right", mouse.x + "#" + mouse.y)
                }
                EditorContextMenu {
                    id: context_menu
                    edit: edit_markdown
                }
            }

            MarkdownSearch {
                anchors.fill: parent
            }

            PageNotStoredNotice {
                edit: edit_markdown
            }
        }
    }

    EditorScrollBar {
        id: vbar
        objectName: "markdown_vbar"
        parent: markdown_root
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
    }

    WordCount {
        count: edit_markdown.length
    }

    // Escape, the width keys, find and save; every key is then announced.
    function handleKey(event) {
        var ctrl = (event.modifiers & Qt.ControlModifier) !== 0
        if (event.key === Qt.Key_Escape) {
            var search = bridge.getQmlObject("panel_search")
            if (search && search.visible) {
                search.visible = false
                edit_markdown.forceActiveFocus()
            } else {
                bridge.makeEditorEnterRead()
            }
            event.accepted = true
        } else if (ctrl && event.key === Qt.Key_Equal) {
            widen(widthStep)
            console.log("add width:", maxWidth)
            event.accepted = true
        } else if (ctrl && event.key === Qt.Key_Minus) {
            widen(-widthStep)
            console.log("sub width:", maxWidth)
            event.accepted = true
        } else if (ctrl && event.key === Qt.Key_F) {
            var panel = bridge.getQmlObject("panel_search")
            if (panel)
                panel.showPanelSearch()
            event.accepted = true
        } else if (ctrl && event.key === Qt.Key_S) {
            bridge.saveDocument()
            event.accepted = true
        }
        edit_markdown.qmlSignal_onKeyPressed(event, event.key, event.modifiers)
    }
}
