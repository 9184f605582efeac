import QtQuick 2.15
import "../base"

// The quick-input panel over the whole main view.
Item {
    anchors.fill: parent

    LiveLoader {
        origin: "../app/BlackHoleViewLoader.qml"
    }
}
