import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

// "Shell": a placeholder of three plain coloured tabs.
Item {
    objectName: "log_page_shell"

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TabBar {
            id: shell_tabs
            objectName: "log_shell_tabs"
            Layout.fillWidth: true

            Repeater {
                model: ["Red", "Blue", "Green"]
                TabButton {
                    objectName: "log_shell_tab_" + modelData
                    text: modelData
                }
            }
        }

        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: shell_tabs.currentIndex

            Repeater {
                model: ["#eee", "#ddd", "#ccc"]
                Rectangle {
                    objectName: "log_shell_area_" + index
                    color: modelData
                }
            }
        }
    }
}
