import QtQuick 2.15
import QtQuick.Controls 2.15
import QtGraphicalEffects 1.15
import "../base"

// The find panel "panel_search": typing finds in the open page, Return and
// Shift+Return move between matches, the counter says where the caret is.
Rectangle {
    id: panel_search
    objectName: "panel_search"

    readonly property real shownY: 0

    visible: false
    color: "white"
    radius: Theme.pixelRelative(3)
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    layer.enabled: true
    layer.effect: DropShadow {
        horizontalOffset: -2
        verticalOffset: 2
        radius: 20
        samples: 50
        color: "#80666666"
        transparentBorder: true
    }

    function editor() {
        return bridge.getQmlObject("edit_markdown")
    }

    function updateCounter() {
        var max = bridge.getFinderMaxIndex()
        counter.text = max > 0 ? (bridge.getFinderSelectIndex() + 1) + "/" + max : " "
    }

    function showPanelSearch() {
        visible = true
        slide_in.restart()
    }

    function hidePanelSearch() {
        bridge.onFindTextChanged("")
        visible = false
        input.text = ""
        var edit = editor()
        if (edit)
            edit.forceActiveFocus()
    }

    function move(up) {
        if (up)
            bridge.onFindMoveUp()
        else
            bridge.onFindMoveDown()
        updateCounter()
    }

    NumberAnimation {
        id: slide_in
        target: panel_search
        property: "y"
        from: -panel_search.height
        to: panel_search.shownY
        duration: 100
    }

    SequentialAnimation {
        id: slide_out
        NumberAnimation {
            target: panel_search
            property: "y"
            to: -panel_search.height
            duration: 100
        }
        ScriptAction {
            script: {
                panel_search.visible = false
                panel_search.y = panel_search.shownY
                var edit = panel_search.editor()
                if (edit)
                    edit.forceActiveFocus()
                bridge.onFinderClose()
            }
        }
    }

    Keys.onEscapePressed: hidePanelSearch()

    Row {
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: parent.left
        anchors.leftMargin: Theme.pixelRelative(12)
        spacing: Theme.pixelRelative(6)

        TextInput {
            id: input
            objectName: "search_text_input"
            anchors.verticalCenter: parent.verticalCenter
            width: Theme.pixelRelative(150)
            height: Theme.pixelRelative(25)
            verticalAlignment: TextInput.AlignVCenter
            color: "#333"
            font.pixelSize: Theme.fontPixelSize(15)
            clip: true
            selectByMouse: true
            onTextChanged: {
                bridge.onFindTextChanged(text)
                panel_search.updateCounter()
            }
            Keys.onEscapePressed: panel_search.hidePanelSearch()
            Keys.onReturnPressed: panel_search.move((event.modifiers & Qt.ShiftModifier) !== 0)
            Keys.onEnterPressed: panel_search.move((event.modifiers & Qt.ShiftModifier) !== 0)
            Connections {
                target: panel_search
                function onVisibleChanged() {
                    if (panel_search.visible)
                        input.forceActiveFocus()
                }
            }
        }

        Text {
            id: counter
            objectName: "search_counter"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(Theme.pixelRelative(48), implicitWidth)
            horizontalAlignment: Text.AlignRight
            font.pixelSize: Theme.fontPixelSize(13)
            textFormat: Text.PlainText
            text: " "
        }

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 1
            height: Theme.pixelRelative(25)
            color: "#dbdbdb"
        }

        SearchButton {
            objectName: "search_button_up"
            title: "\uF106"
            tooltip_text: "上一项"
            onClicked: panel_search.move(true)
        }
        SearchButton {
            objectName: "search_button_down"
            title: "\uF107"
            tooltip_text: "下一项"
            onClicked: panel_search.move(false)
        }
        SearchButton {
            objectName: "search_button_close"
            title: "\uF00D"
            tooltip_text: "关闭查找项"
            onClicked: slide_out.restart()
        }
    }
}
