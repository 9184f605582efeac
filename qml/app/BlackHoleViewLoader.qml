import QtQuick 2.15
import QtGraphicalEffects 1.15

// The quick-input panel: a search field whose meaning extensions supply.
// The window's keys (F3, Ctrl+P) and extensions show it; Escape hides it.
Rectangle {
    id: black_hole_view_loader
    objectName: "black_hole_view_loader"

    anchors.fill: parent
    color: "#80333333"
    visible: false

    Keys.onEscapePressed: visible = false

    // The dark area takes the focus; the panel keeps its own clicks.
    MouseArea {
        anchors.fill: parent
        onClicked: black_hole_view_loader.forceActiveFocus()
    }

    Rectangle {
        id: panel
        objectName: "blackhole_panel"
        width: Theme.pixelRelative(760)
        height: Theme.pixelRelative(140)
        x: (parent.width - width) / 2
        y: (parent.height - height) / 2 - parent.height * 0.118
        color: "#f6f8fa"
        radius: Theme.pixelRelative(10)
        layer.enabled: true
        layer.effect: DropShadow {
            radius: MTheme.pixelRelative(8)
            samples: 17
            color: Qt.rgba(32 / 255, 33 / 255, 36 / 255, 0.28)
            transparentBorder: true
        }

        MouseArea {
            anchors.fill: parent
        }

        BlackHolePanelInput {
            id: input
            width: parent.width
            height: Theme.pixelRelative(70)
            onHideRequested: black_hole_view_loader.visible = false
        }

        Rectangle {
            id: line
            anchors.top: input.bottom
            width: parent.width
            height: 1
            color: "#e4e5eb"
        }

        BlackHolePanelResult {
            anchors.top: line.bottom
            anchors.bottom: parent.bottom
            width: parent.width
        }
    }
}
