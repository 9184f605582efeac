import QtQuick 2.15
import QtQml.Models 2.15

// A row of a list that the user reorders by pressing, holding and dragging
// (the section and page lists). While held the row leaves the list and
// follows the pointer; entering another row moves it to that place in the
// display order. Its look is its `content`.
MouseArea {
    id: drag_row

    // The list's DelegateModel and the row's places in it.
    property var rows_model: null
    property int visualIndex: DelegateModel.itemsIndex
    property int model_index: -1
    property bool held: false
    default property alias content: body.data
    // The item the held row is moved into while it follows the pointer.
    property Item drag_parent: null

    signal leftClicked()
    signal doubleClickedRow()
    signal rightClicked()
    // The drag ended away from its place: its display position and where it
    // sits in the list's data.
    signal dropped(int visual_index, int model_index)

    width: ListView.view ? ListView.view.width : 0
    height: body.height
    acceptedButtons: Qt.LeftButton | Qt.RightButton
    hoverEnabled: true
    drag.target: held ? body : undefined
    drag.axis: Drag.YAxis

    onClicked: {
        if (mouse.button === Qt.RightButton)
            rightClicked()
        else
            leftClicked()
    }
    onDoubleClicked: {
        if (mouse.button === Qt.LeftButton)
            doubleClickedRow()
    }
    onPressAndHold: {
        if (mouse.button !== Qt.LeftButton)
            return
        leftClicked()
        held = true
    }
    onReleased: {
        if (!held)
            return
        held = false
        if (visualIndex !== model_index)
            dropped(visualIndex, model_index)
    }

    Item {
        id: body
        width: drag_row.width
        height: childrenRect.height
        opacity: drag_row.held ? 0.8 : 1

        Drag.active: drag_row.held
        Drag.source: drag_row
        Drag.hotSpot.x: width / 2
        Drag.hotSpot.y: height / 2

        states: State {
            when: drag_row.held
            ParentChange { target: body; parent: drag_row.drag_parent }
            AnchorChanges { target: body; anchors.verticalCenter: undefined }
        }
    }

    DropArea {
        anchors.fill: parent
        onEntered: {
            var from = drag.source.visualIndex
            if (from !== drag_row.visualIndex)
                drag_row.rows_model.items.move(from, drag_row.visualIndex)
        }
    }
}
