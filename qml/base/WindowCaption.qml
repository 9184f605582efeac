import QtQuick 2.15
import QtQuick.Window 2.15

// The caption buttons of a base window, top right, loaded 30 ms after the
// window was made and kept above the screen's content. On a frameless
// window the row is client area, so its clicks are not window drags.
Loader {
    id: caption

    // The BaseWindow or BaseNativeWindow whose buttons these are.
    property var target
    readonly property bool isMac: target.isMac

    function closeWindow() {
        target.hide()
        target.clickClose()
    }

    function toggleMaximized() {
        target.clickMax()
        if (target.isMaximized)
            target.showNormal()
        else if (target.resizable !== false)
            target.showMaximized()
    }

    function minimize() {
        target.clickMin()
        target.showMinimized()
    }

    objectName: "base_window_caption_loader"
    z: 100
    active: false
    anchors.top: parent.top
    anchors.right: parent.right
    anchors.topMargin: target.fillsWindow ? 0 : target.shadowOffset / 2
    anchors.rightMargin: anchors.topMargin
    visible: target.is_buttons_show
    onLoaded: {
        if (typeof target.addWindowClientItem === "function")
            target.addWindowClientItem(item)
    }

    Timer {
        interval: 30
        running: true
        onTriggered: caption.active = true
    }

    component CaptionButton: FlexButton {
        width: Theme.pixelRelative(34)
        height: Theme.pixelRelative(27)
    }

    sourceComponent: Row {
        objectName: "base_window_caption"

        CaptionButton {
            objectName: "base_window_options"
            visible: caption.target.is_option_show
            title: "\uf0c9"
            onClicked: caption.target.clickOptions()
        }
        CaptionButton {
            objectName: "base_window_min"
            // A native window has no showButtonMin of its own.
            visible: !caption.isMac && caption.target.is_min_show
                     && caption.target.showButtonMin !== false
            title: "\uf068"
            onClicked: caption.minimize()
        }
        CaptionButton {
            objectName: "base_window_max"
            visible: !caption.isMac && caption.target.is_max_show
            title: caption.target.isMaximized ? "\uf2d2" : "\uf2fa"
            onClicked: caption.toggleMaximized()
        }
        CaptionButton {
            objectName: "base_window_close"
            visible: !caption.isMac && caption.target.is_close_show
            title: "\uf00d"
            hoverBgColor: "#e81123"
            onClicked: caption.closeWindow()
        }
    }
}
