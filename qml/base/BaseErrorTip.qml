import QtQuick 2.15

// A message that slides in from above, stays `duration` ms and slides out.
// Showing it again while it is up starts over, with the new text.
Item {
    id: tip

    property var target
    property int duration: 3000
    property string text: ""

    readonly property color success_color: "#ccff66"
    readonly property color failure_color: "#e6455f"

    width: parent ? parent.width : Theme.pixelRelative(300)
    height: Theme.pixelRelative(50)
    visible: false
    clip: true

    function show(text, is_success) {
        slide.stop()
        tip.text = text
        label.color = is_success ? success_color : failure_color
        panel.y = -tip.height
        tip.visible = true
        slide.start()
    }

    Rectangle {
        id: panel
        objectName: "error_tip_panel"
        width: tip.width
        height: tip.height
        y: -tip.height
        color: "#cc2f3136"

        BaseText {
            id: label
            objectName: "error_tip_text"
            anchors.fill: parent
            anchors.leftMargin: Theme.pixelRelative(10)
            anchors.rightMargin: Theme.pixelRelative(10)
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
            text: tip.text
        }
    }

    SequentialAnimation {
        id: slide
        NumberAnimation { target: panel; property: "y"; to: 0; duration: 100 }
        PauseAnimation { duration: tip.duration }
        NumberAnimation { target: panel; property: "y"; to: -tip.height; duration: 100 }
        ScriptAction { script: tip.visible = false }
    }
}
