import QtQuick 2.15

// The rounded panel the editor's popups are drawn on. Hidden until the
// editor shows it.
Rectangle {
    id: root

    property color bg_color: "#ffffff"

    color: bg_color
    radius: 4
    border.color: "#d8d8d8"
    border.width: 1
    visible: false
}
