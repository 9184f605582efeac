import QtQuick 2.15
import QtQuick.Controls 2.15
import "../base"

// The thin bar at the right edge of an editor's scroller; its handle shows
// only while the page is taller than the view.
ScrollBar {
    id: bar

    width: Theme.pixelRelative(15)
    minimumSize: 0.03
    orientation: Qt.Vertical
    active: hovered || pressed
    hoverEnabled: true

    background: Rectangle {
        color: Th.colorMainScrollBg
    }

    contentItem: Rectangle {
        visible: bar.size < 1.0
        color: bar.pressed ? Th.colorMainScrollPress
                           : bar.hovered ? Th.colorMainScrollHover : Th.colorMainScroll
    }
}
