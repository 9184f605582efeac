import QtQuick 2.15
import QtQuick.Window 2.15

// A fixed-size dialog, modal to its window, shown centred on the screen.
Window {
    id: dialog

    flags: Qt.Dialog
    modality: Qt.WindowModal
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height
    visible: true

    Component.onCompleted: {
        x = Screen.virtualX + (Screen.width - width) / 2
        y = Screen.virtualY + (Screen.height - height) / 2
    }
}
