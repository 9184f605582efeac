import QtQuick 2.15
import "../base"

// "Markdown": the page itself is loaded by the live loader.
Item {
    objectName: "setting_markdown"
    anchors.fill: parent

    LiveLoader {
        origin: "../app/SettingRightMarkdownLoader.qml"
    }
}
