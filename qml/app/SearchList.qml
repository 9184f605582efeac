import QtQuick 2.15
import "../base"

// The hits of the search box: notebooks, sections, pages by name and pages
// by text; a row shows its title.
BaseListView {
    id: search_list
    objectName: "search_list"

    signal opened(int course_id, int chapter_id, int section_id, int kind)

    model: ListModel { id: search_model }

    function search(text) {
        search_model.clear()
        var hits = bridge.getSearchs(text)
        for (var i = 0; i < hits.length; ++i) {
            search_model.append({ "course_id": hits[i].course_id, "chapter_id": hits[i].chapter_id,
                                  "section_id": Number(hits[i].section_id), "title": hits[i].title,
                                  "kind": hits[i].type, "content": hits[i].content })
        }
        currentIndex = search_model.count > 0 ? 0 : -1
    }

    function moveCurrent(step) {
        if (search_model.count === 0)
            return
        currentIndex = Math.max(0, Math.min(search_model.count - 1, currentIndex + step))
    }

    function openCurrent() {
        if (currentIndex < 0 || currentIndex >= search_model.count)
            return
        var hit = search_model.get(currentIndex)
        opened(hit.course_id, hit.chapter_id, hit.section_id, hit.kind)
    }

    delegate: Rectangle {
        id: hit_row
        objectName: "search_item" + index
        readonly property int kind: model.kind
        width: search_list.width
        height: Theme.pixelRelative(40)
        color: ListView.isCurrentItem ? Th.colorMainSectionSelectBg
                                      : (hit_mouse.containsMouse ? Th.colorMainSectionHoverBg
                                                                 : Th.colorMainSectionNormal)
        Text {
            objectName: "title"
            anchors.verticalCenter: parent.verticalCenter
            x: Theme.pixelRelative(12)
            width: parent.width - Theme.pixelRelative(24)
            text: model.title
            elide: Text.ElideRight
            font.pixelSize: Theme.fontPixelSize(13)
            color: Th.colorMainSectionTitleNormal
            textFormat: Text.PlainText
        }
        Rectangle {
            anchors.bottom: parent.bottom
            x: Theme.pixelRelative(12)
            width: parent.width - x
            height: 1
            color: "#eee"
        }
        MouseArea {
            id: hit_mouse
            anchors.fill: parent
            hoverEnabled: true
            onClicked: {
                search_list.currentIndex = index
                search_list.openCurrent()
            }
        }
    }
}
