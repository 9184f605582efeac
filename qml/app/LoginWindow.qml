import QtQuick 2.15
import an.window 1.0
import "../base"

// The window shown after a logout, on the new engine; the login screen
// replaces its content.
FramelessWindow {
    objectName: "login_window"
    width: 960
    height: 640
    visible: true
    title: "Pennaro"
    color: "#f5f5f5"

    // The new engine's theme singleton exists from this window on.
    property var theme: Th
}
