import QtQuick 2.15

// What a base window draws behind its screen: a glow of the inner size
// (only where a compositing manager shows the margin around it) under a
// white page. Nothing on macOS, where the system draws the frame.
Item {
    id: page

    // The BaseWindow or BaseNativeWindow this page belongs to.
    property var target

    anchors.fill: parent
    visible: !target.isMac

    GlowRectangle {
        objectName: "base_window_glow"
        width: page.target.innerWidth
        height: page.target.innerHeight
        anchors.centerIn: parent
        visible: page.target.compositing
        color: "#000"
        glowColor: "#666"
        opacity: 0.2
        glowRadius: Theme.pixelRelative(4)
        radius: page.target.window_radius
    }

    Rectangle {
        objectName: "base_window_page"
        width: page.target.innerWidth
        height: page.target.innerHeight
        anchors.centerIn: parent
        color: "white"
        radius: page.target.window_radius
    }
}
