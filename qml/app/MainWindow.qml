import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import "../base"

// The main view: notebooks and sections, pages, and the open page side by
// side, inside the login window once the user is in.
Item {
    id: main_window_view
    objectName: "main_window_view"
    focus: true

    property int current_course_id: 0
    property int current_chapter_id: 0
    property int current_section_id: 0
    // The F4 cycle: 0 hides panels, 1 shows them again.
    property int panel_direction: 0
    readonly property var window: Window.window

    function openCourse(course_id) {
        var chapters = bridge.getChapters(course_id)
        var chapter_id = chapters.length > 0 ? chapters[0].id : 0
        var sections = bridge.getSections(course_id, chapter_id)
        openSection(course_id, chapter_id, sections.length > 0 ? sections[0].id : 0)
    }

    // The page open when the program last ran (or before the last sign-out);
    // false when it is gone.
    function openRememberedPage() {
        var course_id = Number(AppStateRecover.getCourseId())
        var chapter_id = Number(AppStateRecover.getChapterId())
        var section_id = Number(AppStateRecover.getSectionId())
        if (course_id <= 0 || section_id <= 0)
            return false
        var sections = bridge.getSections(course_id, chapter_id)
        for (var i = 0; i < sections.length; ++i) {
            if (sections[i].id === section_id) {
                openSection(course_id, chapter_id, section_id)
                return true
            }
        }
        return false
    }

    function openChapter(course_id, chapter_id) {
        var sections = bridge.getSections(course_id, chapter_id)
        openSection(course_id, chapter_id, sections.length > 0 ? sections[0].id : 0)
    }

    // Every way of opening a page in this view ends here.
    function openSection(course_id, chapter_id, section_id) {
        console.log("[profile] openSection:", course_id, chapter_id, section_id)
        var start = new Date().getTime()
        chapter_panel.openChapter(course_id, chapter_id)
        section_panel.openSection(course_id, chapter_id, section_id)
        current_course_id = course_id
        current_chapter_id = chapter_id
        current_section_id = section_id
        bridge.onSectionChange(course_id, chapter_id, section_id)
        console.log("[profile] openSection time:", new Date().getTime() - start)
    }

    // A notebook or section found opens here; a page in a window of its own.
    function openSearchHit(course_id, chapter_id, section_id, kind) {
        if (kind === 1)
            openCourse(course_id)
        else if (kind === 2)
            openChapter(course_id, chapter_id)
        else if (section_id > 0)
            bridge.openStandaloneMarkdownWindow(section_id)
    }

    function cyclePanels() {
        if (panel_direction === 0) {
            if (chapter_panel.visible)
                chapter_panel.visible = false
            else if (section_panel.visible)
                section_panel.visible = false
            else {
                panel_direction = 1
                cyclePanels()
            }
        } else {
            if (!section_panel.visible)
                section_panel.visible = true
            else if (!chapter_panel.visible)
                chapter_panel.visible = true
            else {
                panel_direction = 0
                cyclePanels()
            }
        }
    }

    function saveOnLeave() {
        if (Option.isLoseFocusAutoSave)
            bridge.saveDocument()
    }

    Keys.onPressed: {
        if (event.key === Qt.Key_F4 && event.modifiers === Qt.NoModifier) {
            cyclePanels()
            event.accepted = true
        }
    }

    SplitView {
        id: split_view
        objectName: "main_split_view"
        anchors.fill: parent
        orientation: Qt.Horizontal

        handle: Rectangle {
            implicitWidth: 1
            color: Th.colorMainSeparate
        }

        Chapter {
            id: chapter_panel
            visible: false
            SplitView.preferredWidth: Theme.pixelRelative(190)
        }

        Section {
            id: section_panel
            SplitView.preferredWidth: searching ? Theme.pixelRelative(400) : Theme.pixelRelative(240)
        }

        Loader {
            id: content_loader
            objectName: "content_loader"
            SplitView.fillWidth: true
            source: "Content.qml"
        }
    }

    // Dims the view beside the notebook list; a release there closes it.
    Rectangle {
        objectName: "course_list_cover"
        x: chapter_panel.visible ? chapter_panel.width : 0
        width: parent.width - x
        height: parent.height
        visible: chapter_panel.course_list_open
        color: "#333"
        opacity: 0.4
        radius: Theme.pixelRelative(4)
        MouseArea {
            anchors.fill: parent
            onReleased: chapter_panel.course_list_open = false
        }
    }

    Loader {
        objectName: "black_hole_view"
        anchors.fill: parent
        source: "BlackHoleView.qml"
    }

    Loader {
        objectName: "task_list_view"
        anchors.fill: parent
        source: "TaskListView.qml"
    }

    ParallelAnimation {
        id: grow_animation
        NumberAnimation { id: grow_x; target: main_window_view.window; property: "x"; duration: 200 }
        NumberAnimation { id: grow_y; target: main_window_view.window; property: "y"; duration: 200 }
        NumberAnimation { id: grow_w; target: main_window_view.window; property: "width"; duration: 200 }
        NumberAnimation { id: grow_h; target: main_window_view.window; property: "height"; duration: 200 }
        onFinished: bridge.sendEvent("main_window.load.completed", "")
    }

    function growWindow() {
        var size = Theme.mainWindowSize
        grow_w.to = size.width
        grow_h.to = size.height
        grow_x.to = Screen.virtualX + (Screen.width - size.width) / 2
        grow_y.to = Screen.virtualY + (Screen.height - size.height) / 2
        grow_animation.start()
    }

    Connections {
        target: NoteContext
        ignoreUnknownSignals: true
        function onSectionNameChanged(section_name) {
            if (main_window_view.window)
                main_window_view.window.title = section_name
        }
    }

    Connections {
        target: Qt.application
        function onStateChanged() {
            if (Qt.application.state !== Qt.ApplicationActive)
                main_window_view.saveOnLeave()
        }
    }

    Connections {
        target: main_window_view.window
        ignoreUnknownSignals: true
        function onVisibleChanged() {
            if (!main_window_view.window.visible)
                main_window_view.saveOnLeave()
        }
    }

    Component.onCompleted: {
        console.log("visible:", visible)
        forceActiveFocus()
        bridge.onMainWindowCompleted(main_window_view)
        if (!openRememberedPage()) {
            var courses = bridge.getCourses()
            if (courses.length > 0)
                openCourse(courses[0].id)
        }
        if (window && window.createTrayIcon)
            window.createTrayIcon()
        if (window)
            growWindow()
    }

    Component.onDestruction: {
        console.log("destroy mainwindow")
        saveOnLeave()
    }
}
