import QtQuick 2.15
import QtQuick.Window 2.15
import "../base"

// The middle panel: the search box above either the open section's pages
// or, while a search is typed, its hits.
Rectangle {
    id: section_panel
    objectName: "section_panel"
    color: Th.colorMainLight

    readonly property bool searching: search_input.text.length > 0 && search_input.activeFocus

    function openSection(course_id, chapter_id, section_id) {
        section_list.refreshSectionList(course_id, chapter_id, section_id)
    }

    Rectangle {
        id: top_bar
        width: parent.width
        height: Qt.platform.os === "osx" ? Theme.pixelRelative(50) : Theme.pixelRelative(45)
        color: Th.colorMainLight

        Rectangle {
            id: search_box
            objectName: "search_box"
            anchors.verticalCenter: parent.verticalCenter
            x: Theme.pixelRelative(12)
            width: parent.width - Theme.pixelRelative(24)
            height: Theme.pixelRelative(30)
            radius: Theme.pixelRelative(3)
            color: Th.colorEditboxBg

            TextInput {
                id: search_input
                objectName: "search_input"
                anchors.fill: parent
                anchors.leftMargin: Theme.pixelRelative(10)
                anchors.rightMargin: Theme.pixelRelative(10)
                verticalAlignment: TextInput.AlignVCenter
                clip: true
                color: Th.colorEditboxText
                font.pixelSize: Theme.fontPixelSize(13)
                selectByMouse: true

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: search_input.text.length === 0
                    text: qsTr("搜索")
                    color: "#767779"
                    font.pixelSize: Theme.fontPixelSize(13)
                    textFormat: Text.PlainText
                }

                onTextChanged: {
                    if (text.length > 0)
                        search_list.search(text)
                }
                Keys.onPressed: {
                    if (event.key === Qt.Key_Escape) {
                        text = ""
                    } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                        search_list.openCurrent()
                    } else if (event.key === Qt.Key_Up) {
                        search_list.moveCurrent(-1)
                    } else if (event.key === Qt.Key_Down) {
                        search_list.moveCurrent(1)
                    } else {
                        return
                    }
                    event.accepted = true
                }
            }

            // The box lies in the caption band: it takes its own clicks.
            Component.onCompleted: {
                if (Window.window && Window.window.addWindowClientItem)
                    Window.window.addWindowClientItem(search_box)
            }
        }
    }

    SectionList {
        id: section_list
        anchors.top: top_bar.bottom
        anchors.bottom: add_section_bar.top
        width: parent.width
        visible: !section_panel.searching
        drag_layer: section_panel
    }

    AddBar {
        id: add_section_bar
        objectName: "add_section_bar"
        anchors.bottom: parent.bottom
        visible: !section_panel.searching
        text: qsTr("添加页面")
        onPressed: {
            var page = bridge.addSection()
            if (!page)
                return
            section_list.insertPage(page)
        }
    }

    SearchList {
        id: search_list
        anchors.top: top_bar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        visible: section_panel.searching
        onOpened: {
            // The results close as the box loses the focus.
            main_window_view.forceActiveFocus()
            main_window_view.openSearchHit(course_id, chapter_id, section_id, kind)
        }
    }
}
