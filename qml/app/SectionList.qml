import QtQuick 2.15
import QtQml.Models 2.15
import "../base"

// The pages of the open section, loaded five at a time so that a long
// section shows at once; rows are reordered by dragging.
BaseListView {
    id: section_list
    objectName: "section_list"

    property int course_id: 0
    property int chapter_id: 0
    property int section_id: 0
    // Pages still to be shown, in order.
    property var queue: []
    // After a reload the row of this page goes back to the top of the view.
    property int keep_top_id: 0
    property Item drag_layer: null
    readonly property int batch: 5

    model: DelegateModel {
        id: visual_model
        model: ListModel { id: section_model }
        delegate: DragRow {
            id: row
            objectName: "section_row" + model.id
            rows_model: visual_model
            model_index: index
            drag_parent: section_list.drag_layer

            onLeftClicked: section_list.openRow(index)
            onDoubleClickedRow: section_list.rename(model.id)
            onRightClicked: section_list.openMenu(model.id, model.name)
            onDropped: section_list.moveRow(visual_index)

            SectionListItem {
                width: row.width
                page_id: model.id
                name: model.name
                desc: model.desc
                date: model.date
                current: section_list.currentIndex === index
                hovered: row.containsMouse
            }
        }
    }

    Timer {
        id: load_timer
        objectName: "section_list_load_timer"
        interval: 1
        repeat: true
        onTriggered: section_list.loadBatch()
    }

    Component {
        id: menu_component
        ListRowMenu {}
    }

    function rowOf(page_id) {
        for (var i = 0; i < section_model.count; ++i) {
            if (section_model.get(i).id === page_id)
                return i
        }
        return -1
    }

    function shownIdAt(visual_index) {
        if (visual_index < 0 || visual_index >= visual_model.items.count)
            return 0
        return visual_model.items.get(visual_index).model.id
    }

    function refreshSectionList(course_id, chapter_id, section_id) {
        console.log("[profile] refreshSectionList:", course_id, chapter_id, section_id)
        var start = new Date().getTime()
        load_timer.stop()
        section_model.clear()
        // No row is current until the remembered page's row arrives.
        currentIndex = -1
        queue = bridge.getSections(course_id, chapter_id)
        section_list.course_id = course_id
        section_list.chapter_id = chapter_id
        section_list.section_id = section_id
        loadBatch()
        positionViewAtBeginning()
        if (queue.length > 0)
            load_timer.start()
        console.log("[profile] refreshSectionList time:", new Date().getTime() - start)
    }

    function loadBatch() {
        var end = Math.min(queue.length, section_model.count + batch)
        for (var i = section_model.count; i < end; ++i)
            appendPage(queue[i])
        if (section_model.count >= queue.length) {
            load_timer.stop()
            queue = []
        }
    }

    function rowOfPage(page) {
        return { "id": page.id, "name": page.name,
                 "desc": bridge.markdownToPlainText(page.desc),
                 "date": Qt.formatDateTime(new Date(page.date), "yy/MM/dd") }
    }

    function appendPage(page) {
        section_model.append(rowOfPage(page))
        var row = section_model.count - 1
        if (page.id === section_id)
            currentIndex = row
        if (keep_top_id !== 0 && page.id === keep_top_id) {
            positionViewAtIndex(row, ListView.Beginning)
            keep_top_id = 0
        }
    }

    // The page opened is there to be written in: the next keys go into it,
    // not to the list.
    function openRow(row) {
        currentIndex = row
        section_id = section_model.get(row).id
        bridge.onSectionChange(course_id, chapter_id, section_id)
        var edit = bridge.getQmlObject("edit_markdown")
        if (edit)
            edit.forceActiveFocus()
    }

    // A new page goes to the top, current and open.
    function insertPage(page) {
        load_timer.stop()
        section_model.insert(0, rowOfPage(page))
        // While rows are still coming the queue stays aligned with the model.
        if (queue.length > 0)
            queue.unshift(page)
        openRow(0)
    }

    // The open page at `row` was deleted: the page that takes its place, or
    // the one above it, opens; none when the section is empty now.
    function openInstead(row) {
        var pages = bridge.getSections(course_id, chapter_id)
        var next = pages.length === 0 ? 0 : pages[Math.max(0, Math.min(row, pages.length - 1))].id
        main_window_view.openSection(course_id, chapter_id, next)
    }

    function moveRow(visual_index) {
        var moved = shownIdAt(visual_index)
        var up = shownIdAt(visual_index - 1)
        var down = shownIdAt(visual_index + 1)
        console.log("[SectionList] move:", moved, up, down)
        bridge.moveSection(moved, up, down)
        var top = shownIdAt(indexAt(0, contentY))
        refreshSectionList(course_id, chapter_id, section_id)
        var row = rowOf(top)
        if (row >= 0)
            positionViewAtIndex(row, ListView.Beginning)
        else
            keep_top_id = top
    }

    function rename(page_id) {
        var new_name = bridge.renameSection(page_id)
        var row = rowOf(page_id)
        if (new_name.length > 0 && row >= 0)
            section_model.setProperty(row, "name", new_name)
    }

    function openMenu(page_id, name) {
        var menu = menu_component.createObject(section_list, {
            "delete_title": qsTr("删除页面"),
            "row_name": name,
            "owner": section_list,
            "on_delete": function() {
                var was_open = page_id === NoteContext.getCurrentSectionId()
                var deleted = bridge.deleteSection(page_id)
                var row = rowOf(page_id)
                console.log("remove section:", row)
                if (!deleted)
                    return
                if (was_open)
                    section_list.openInstead(row)
                else if (row >= 0)
                    section_model.remove(row)
            },
            "on_rename": function() { section_list.rename(page_id) }
        })
        menu.popup()
    }

    Connections {
        target: NoteContext
        ignoreUnknownSignals: true
        function onDocumentTextChanged(content) {
            if (section_list.currentIndex < 0 || section_list.currentIndex >= section_model.count)
                return
            section_model.setProperty(section_list.currentIndex, "desc",
                                      bridge.markdownToPlainText(content.substring(0, 100)))
        }
        function onSectionNewName(section_id, section_name) {
            var row = section_list.rowOf(Number(section_id))
            if (row >= 0)
                section_model.setProperty(row, "name", section_name)
        }
    }
}
