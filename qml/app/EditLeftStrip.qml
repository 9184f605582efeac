import QtQuick 2.15
import QtQuick.Controls 2.15
import "../component"

// The strip left of the edit column: hide or show the side panels, the
// page's history, and the page in a window of its own. The section panel
// ("chapter_panel") hides before the page panel ("section_panel") and shows
// after it; each slides over 200 ms and comes back at the width it had.
Item {
    id: strip

    property var widths: ({ "chapter_panel": Theme.pixelRelative(190),
                            "section_panel": Theme.pixelRelative(240) })
    property var sliding: null
    property real slideWidth: 0
    property bool hiding: false

    function panel(name) {
        return bridge.getQmlObject(name)
    }

    onSlideWidthChanged: {
        if (sliding)
            sliding.SplitView.preferredWidth = slideWidth
    }

    function slide(target, from, to, hide) {
        sliding = target
        hiding = hide
        slide_animation.from = from
        slide_animation.to = to
        slide_animation.restart()
    }

    function hidePanel() {
        var names = ["chapter_panel", "section_panel"]
        for (var i = 0; i < names.length; ++i) {
            var p = panel(names[i])
            if (p && p.visible) {
                widths[names[i]] = p.width
                slide(p, p.width, 0, true)
                return
            }
        }
    }

    function showPanel() {
        console.log("click show left")
        var names = ["section_panel", "chapter_panel"]
        for (var i = 0; i < names.length; ++i) {
            var p = panel(names[i])
            if (p && !p.visible) {
                p.SplitView.preferredWidth = 0
                p.visible = true
                slide(p, 0, widths[names[i]], false)
                return
            }
        }
    }

    NumberAnimation {
        id: slide_animation
        target: strip
        property: "slideWidth"
        duration: 200
        onFinished: {
            var p = strip.sliding
            strip.sliding = null
            if (p && strip.hiding) {
                p.visible = false
                p.SplitView.preferredWidth = strip.widths[p.objectName]
            }
            bridge.updateTextEdit()
        }
    }

    ButtonEditLeft {
        objectName: "button_hide_side"
        anchors.bottomMargin: Theme.pixelRelative(15)
        text: "\uF348"
        ToolTip.text: "隐藏侧边栏"
        onClicked: strip.hidePanel()
    }
    ButtonEditLeft {
        objectName: "button_show_side"
        anchors.bottomMargin: Theme.pixelRelative(45)
        text: "\uF347"
        ToolTip.text: "显示侧边栏"
        onClicked: strip.showPanel()
    }
    ButtonEditLeft {
        objectName: "button_history"
        anchors.bottomMargin: Theme.pixelRelative(75)
        text: "\uF1DA"
        ToolTip.text: "历史版本"
        onClicked: {
            if (NoteContext.getCurrentSectionId() > 0)
                bridge.openQmlWindow("qml/app/SectionDiffLogsWindow.qml")
        }
    }
    ButtonEditLeft {
        objectName: "button_standalone"
        anchors.bottomMargin: Theme.pixelRelative(105)
        text: "\uF40F"
        ToolTip.text: "打开独立窗口"
        onClicked: bridge.openStandaloneMarkdownWindow(NoteContext.getCurrentSectionId())
    }
}
