import QtQuick 2.15
import QtQuick.Window 2.15
import "../base"

// The left panel: the open notebook's name above its sections, or the
// notebook list while that is open.
Rectangle {
    id: chapter_panel
    objectName: "chapter_panel"
    color: Th.colorMainDeep

    property bool course_list_open: false
    property int course_id: 0

    function openCourse(course_id) {
        showCourse(course_id)
        chapter_list.refreshChapterList(course_id, 0)
    }

    function openChapter(course_id, chapter_id) {
        showCourse(course_id)
        chapter_list.refreshChapterList(course_id, chapter_id)
    }

    function showCourse(course_id) {
        course_list_open = false
        chapter_panel.course_id = course_id
        title_name.text = bridge.getCourseName(course_id)
        console.log("openCourse:", course_id, title_name.text)
        course_list.selectCourse(course_id)
    }

    Rectangle {
        id: title_bar
        objectName: "chapter_title_bar"
        width: parent.width
        height: Qt.platform.os === "osx" ? Theme.pixelRelative(50) : Theme.pixelRelative(45)
        color: title_mouse.containsMouse ? Th.colorMainChapterHoverBg : Th.colorMainDeep
        activeFocusOnTab: false
        onActiveFocusChanged: {
            if (!activeFocus)
                chapter_panel.course_list_open = false
        }

        Text {
            id: title_glyph
            anchors.verticalCenter: parent.verticalCenter
            x: Theme.pixelRelative(15)
            text: "\uf518"
            font.family: "Font Awesome 5 Pro Light"
            font.pixelSize: Theme.fontPixelSize(14)
            color: Th.colorFieldValue
            textFormat: Text.PlainText
        }
        Text {
            id: title_name
            objectName: "chapter_title_name"
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: title_glyph.right
            anchors.leftMargin: Theme.pixelRelative(10)
            anchors.right: chevron.left
            elide: Text.ElideRight
            font.pixelSize: Theme.fontPixelSize(14)
            color: Th.colorFieldValue
            textFormat: Text.PlainText
        }
        Text {
            id: chevron
            anchors.verticalCenter: parent.verticalCenter
            anchors.right: parent.right
            anchors.rightMargin: Theme.pixelRelative(15)
            text: chapter_panel.course_list_open ? "\uf106" : "\uf107"
            font.family: "Font Awesome 5 Pro Light"
            font.pixelSize: Theme.fontPixelSize(14)
            color: Th.colorFieldValue
            textFormat: Text.PlainText
        }
        MouseArea {
            id: title_mouse
            anchors.fill: parent
            hoverEnabled: true
            onPressed: {
                title_bar.forceActiveFocus()
                chapter_panel.course_list_open = !chapter_panel.course_list_open
            }
        }
        Component.onCompleted: {
            if (Window.window && Window.window.addWindowClientItem)
                Window.window.addWindowClientItem(title_bar)
        }
    }

    // A rename of the open notebook shows at once.
    Connections {
        target: bridge
        function onNotebooksChanged() {
            title_name.text = bridge.getCourseName(chapter_panel.course_id)
        }
    }

    CourseList {
        id: course_list
        anchors.top: title_bar.bottom
        anchors.bottom: add_course_bar.top
        width: parent.width
        visible: chapter_panel.course_list_open
    }

    AddBar {
        id: add_course_bar
        objectName: "add_course_bar"
        anchors.bottom: parent.bottom
        visible: chapter_panel.course_list_open
        text: qsTr("添加笔记本")
        onPressed: {
            var course = bridge.addCourse()
            if (course)
                course_list.appendCourse(course)
        }
    }

    ChapterList {
        id: chapter_list
        anchors.top: title_bar.bottom
        width: parent.width
        height: chapter_panel.height - Theme.pixelRelative(90)
        visible: !chapter_panel.course_list_open
        drag_layer: chapter_panel
    }

    AddBar {
        objectName: "add_chapter_bar"
        anchors.bottom: parent.bottom
        visible: !chapter_panel.course_list_open
        text: qsTr("添加分区")
        onPressed: {
            var chapter = bridge.addChapter()
            if (chapter)
                chapter_list.insertChapter(chapter)
        }
    }
}
