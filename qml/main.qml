import QtQuick 2.15
import an.window 1.0
import "base"

// Top-level window shown before sign-in; the screens replace its content.
FramelessWindow {
    objectName: "login_window"
    width: 960
    height: 640
    visible: true
    title: "Pennaro"
    color: "#f5f5f5"

    // The theme singleton exists from the first screen on.
    property var theme: Th
}
