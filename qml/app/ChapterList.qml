import QtQuick 2.15
import QtQml.Models 2.15
import "../base"

// The sections of the open notebook; rows are reordered by dragging.
BaseListView {
    id: chapter_list
    objectName: "chapter_list"

    property int course_id: -1
    // Lies above the rows, so a held row stays visible over its neighbours.
    property Item drag_layer: null

    model: DelegateModel {
        id: visual_model
        model: ListModel { id: chapter_model }
        delegate: DragRow {
            id: row
            objectName: "chapter_item" + model.id
            rows_model: visual_model
            model_index: index
            drag_parent: chapter_list.drag_layer
            readonly property bool selected: chapter_list.currentIndex === index
            readonly property color text_color: selected ? Th.colorMainSectionTitleSelect : Th.colorFieldValue

            onLeftClicked: {
                chapter_list.currentIndex = index
                main_window_view.openChapter(chapter_list.course_id, model.id)
            }
            onDoubleClickedRow: chapter_list.rename(model.id)
            onRightClicked: chapter_list.openMenu(model.id, model.name)
            onDropped: chapter_list.moveRow(visual_index)

            Rectangle {
                width: row.width
                height: Theme.pixelRelative(52)
                color: row.containsMouse ? Th.colorMainChapterHoverBg : Th.colorMainDeep

                Text {
                    id: folder
                    anchors.verticalCenter: parent.verticalCenter
                    x: Theme.pixelRelative(15)
                    text: "\uf07b"
                    font.family: "Font Awesome 5 Pro Light"
                    font.pixelSize: Theme.fontPixelSize(14)
                    color: row.text_color
                    textFormat: Text.PlainText
                }
                Text {
                    objectName: "name"
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.left: folder.right
                    anchors.leftMargin: Theme.pixelRelative(10)
                    anchors.right: count_text.left
                    anchors.rightMargin: Theme.pixelRelative(6)
                    text: model.name
                    elide: Text.ElideRight
                    font.pixelSize: Theme.fontPixelSize(14)
                    color: row.text_color
                    textFormat: Text.PlainText
                }
                Text {
                    id: count_text
                    objectName: "count"
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.right: parent.right
                    anchors.rightMargin: Theme.pixelRelative(15)
                    text: model.section_count
                    font.pixelSize: Theme.fontPixelSize(12)
                    color: row.text_color
                    textFormat: Text.PlainText
                }
                Rectangle {
                    anchors.right: parent.right
                    width: 2
                    height: parent.height
                    visible: row.selected
                    color: Th.colorMainChapterSide
                }
            }
        }
    }

    Component {
        id: menu_component
        ListRowMenu {}
    }

    function rowOf(chapter_id) {
        for (var i = 0; i < chapter_model.count; ++i) {
            if (chapter_model.get(i).id === chapter_id)
                return i
        }
        return -1
    }

    // The id shown at a display position, 0 outside the list.
    function shownIdAt(visual_index) {
        if (visual_index < 0 || visual_index >= visual_model.items.count)
            return 0
        return visual_model.items.get(visual_index).model.id
    }

    function refreshChapterList(course_id, chapter_id) {
        console.log("[profile] refreshChapterList:", course_id, chapter_id)
        if (course_id === chapter_list.course_id)
            return
        var start = new Date().getTime()
        fill(course_id, chapter_id)
        console.log("[profile] refreshChapterList time:", new Date().getTime() - start)
    }

    function fill(course_id, chapter_id) {
        chapter_list.course_id = course_id
        chapter_model.clear()
        var chapters = bridge.getChapters(course_id)
        for (var i = 0; i < chapters.length; ++i) {
            chapter_model.append({ "id": chapters[i].id, "name": chapters[i].name,
                                   "section_count": chapters[i].section_count })
        }
        currentIndex = rowOf(chapter_id)
    }

    // A new section goes to the top, selected and open, so that the next
    // page added goes into it.
    function insertChapter(chapter) {
        chapter_model.insert(0, { "id": chapter.id, "name": chapter.name,
                                  "section_count": chapter.section_count })
        currentIndex = 0
        main_window_view.openChapter(course_id, chapter.id)
    }

    // Names and page counts as the notebook holds them now.
    function refreshCounts() {
        var chapters = bridge.getChapters(course_id)
        for (var i = 0; i < chapters.length; ++i) {
            var row = rowOf(chapters[i].id)
            if (row < 0)
                continue
            chapter_model.setProperty(row, "name", chapters[i].name)
            chapter_model.setProperty(row, "section_count", chapters[i].section_count)
        }
    }

    Connections {
        target: bridge
        function onNotebooksChanged() {
            chapter_list.refreshCounts()
        }
    }

    function moveRow(visual_index) {
        var moved = shownIdAt(visual_index)
        var up = shownIdAt(visual_index - 1)
        var down = shownIdAt(visual_index + 1)
        console.log("[ChapterList] move:", moved, up, down)
        bridge.moveChapter(moved, up, down)
        // The data takes the order shown, and the selection stays on its row.
        var selected = currentIndex >= 0 ? chapter_model.get(currentIndex).id : 0
        fill(course_id, selected)
    }

    function rename(chapter_id) {
        var new_name = bridge.renameChapter(chapter_id)
        var row = rowOf(chapter_id)
        if (new_name.length > 0 && row >= 0)
            chapter_model.setProperty(row, "name", new_name)
    }

    function openMenu(chapter_id, name) {
        var menu = menu_component.createObject(chapter_list, {
            "delete_title": qsTr("删除分区"),
            "row_name": name,
            "owner": chapter_list,
            "may_delete": function() { return bridge.mayDeleteChapter(chapter_id) },
            "on_delete": function() {
                if (!bridge.deleteChapter(chapter_id))
                    return
                var row = rowOf(chapter_id)
                if (row >= 0)
                    chapter_model.remove(row)
            },
            "on_rename": function() { chapter_list.rename(chapter_id) }
        })
        menu.popup()
    }
}
