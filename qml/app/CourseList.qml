import QtQuick 2.15
import "../base"

// The notebooks, filled once when the panel is made.
BaseListView {
    id: course_list
    objectName: "course_list"

    model: ListModel { id: course_model }

    // Appends a notebook the facade just made, selected.
    function appendCourse(course) {
        course_model.append({ "id": course.id, "name": course.name })
        currentIndex = course_model.count - 1
    }

    function selectCourse(course_id) {
        for (var i = 0; i < course_model.count; ++i) {
            if (course_model.get(i).id === course_id) {
                currentIndex = i
                return
            }
        }
    }

    function rowOf(course_id) {
        for (var i = 0; i < course_model.count; ++i) {
            if (course_model.get(i).id === course_id)
                return i
        }
        return -1
    }

    Component {
        id: menu_component
        ListRowMenu {}
    }

    delegate: Rectangle {
        id: row
        objectName: "course_item" + model.id
        width: course_list.width
        height: Theme.pixelRelative(52)
        color: row_mouse.containsMouse ? Th.colorMainChapterHoverBg
                                   : (ListView.isCurrentItem ? Th.colorMainChapterSelectBg : Th.colorMainDeep)

        Row {
            anchors.verticalCenter: parent.verticalCenter
            x: Theme.pixelRelative(15)
            spacing: Theme.pixelRelative(10)
            Text {
                text: "\uf518"
                font.family: "Font Awesome 5 Pro Light"
                font.pixelSize: Theme.fontPixelSize(14)
                color: row.ListView.isCurrentItem ? Th.colorMainSectionTitleSelect : Th.colorFieldValue
                textFormat: Text.PlainText
            }
            Text {
                objectName: "name"
                width: row.width - Theme.pixelRelative(60)
                text: model.name
                elide: Text.ElideRight
                font.pixelSize: Theme.fontPixelSize(14)
                color: row.ListView.isCurrentItem ? Th.colorMainSectionTitleSelect : Th.colorFieldValue
                textFormat: Text.PlainText
            }
        }

        MouseArea {
            id: row_mouse
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            onClicked: {
                if (mouse.button === Qt.RightButton) {
                    course_list.openMenu(model.id, model.name)
                    return
                }
                course_list.currentIndex = index
                main_window_view.openCourse(model.id)
            }
        }
    }

    function openMenu(course_id, name) {
        var menu = menu_component.createObject(course_list, {
            "delete_title": qsTr("删除笔记本"),
            "row_name": name,
            "owner": course_list,
            "may_delete": function() { return bridge.mayDeleteCourse(course_id) },
            "on_delete": function() {
                if (!bridge.deleteCourse(course_id))
                    return
                var row = rowOf(course_id)
                if (row >= 0)
                    course_model.remove(row)
            },
            "on_rename": function() {
                var new_name = bridge.renameCourse(course_id)
                var row = rowOf(course_id)
                if (new_name.length > 0 && row >= 0)
                    course_model.setProperty(row, "name", new_name)
            }
        })
        menu.popup()
    }

    Component.onCompleted: {
        var courses = bridge.getCourses()
        for (var i = 0; i < courses.length; ++i)
            course_model.append({ "id": courses[i].id, "name": courses[i].name })
    }
}
