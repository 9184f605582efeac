import QtQuick 2.15
import QtQuick.Window 2.15

// Top-level window shown before sign-in; the screens replace its content.
Window {
    objectName: "login_window"
    width: 960
    height: 640
    visible: true
    title: "Pennaro"
    color: "#f5f5f5"
}
