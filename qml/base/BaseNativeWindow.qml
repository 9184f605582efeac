import QtQuick 2.15
import QtQuick.Window 2.15
import an.window 1.0

// The base window's frame on a window that keeps the system frame. No
// screen uses it.
NativeWindow {
    id: root

    property bool is_option_show: false
    property bool is_close_show: true
    property bool is_min_show: true
    property bool is_max_show: true
    property bool is_buttons_show: true
    property bool is_launch_visible: true
    property real window_radius: Theme.pixelRelative(0)
    // A native window has no margin of its own to hit-test; the page keeps
    // the same one as the frameless frame.
    property int shadowOffset: compositing ? Theme.pixelRelative(10) : 0

    readonly property bool isMac: bridge.isMac()
    readonly property bool isMaximized: visibility === Window.Maximized
    readonly property bool fillsWindow: isMaximized || isMac
    readonly property real innerWidth: fillsWindow ? width : width - shadowOffset
    readonly property real innerHeight: fillsWindow ? height : height - shadowOffset

    signal clickClose()
    signal clickMin()
    signal clickMax()
    signal clickOptions()

    width: Theme.pixelRelative(600)
    height: Theme.pixelRelative(400)
    title: qsTr("Pennaro")
    color: "transparent"

    onButtonCloseClicked: caption.closeWindow()
    // The window manager's close (its title bar button, Alt+F4) is the
    // window's own close: the screen decides whether to hide, quit or
    // delete, and saves on the way, rather than the window just vanishing.
    onClosing: {
        close.accepted = false
        caption.closeWindow()
    }

    WindowPage { target: root }
    WindowCaption { id: caption; target: root }

    Component.onCompleted: {
        // From here on only the user and the screens' own code size the
        // window: the engine re-evaluates every binding when the language
        // changes, and a size binding would snap the window back.
        width = width
        height = height
        x = (Screen.width - width) / 2
        y = (Screen.height - height) / 2
        visible = is_launch_visible
    }
}
