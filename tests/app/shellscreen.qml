// A stand-in main screen for the whole-program test, until the real screens
// exist: sign in as guest, a bound page editor, two help pages and quit,
// each a plain button at a fixed place for the X events of the test.
import QtQuick 2.15
import QtQuick.Window 2.15
import com.corvane 1.0

Window {
    id: screen
    title: "Pennaro test screen"
    width: 640; height: 480; visible: true
    color: "white"
    property bool signedIn: false

    Connections {
        target: bridge
        function onDoNetSyncOver() {
            screen.signedIn = true
            bridge.onMainWindowCompleted(view)
            driver.report("signed-in")
        }
    }

    component Button: Rectangle {
        property alias label: caption.text
        signal clicked()
        width: 100; height: 40; y: 0
        color: "#d8e4f0"; border.color: "#6080a0"
        Text { id: caption; anchors.centerIn: parent; font.pixelSize: 14 }
        MouseArea { anchors.fill: parent; onClicked: parent.clicked() }
    }

    Button { x: 0; label: "Guest"; onClicked: bridge.guestLogin() }
    Button {
        x: 110; label: "Help 1"
        onClicked: {
            var ids = driver.helpPages()
            bridge.onSectionChange(ids[0], ids[1], ids[2])
            driver.waitForPage("page-1")
        }
    }
    Button {
        x: 220; label: "Help 2"
        onClicked: {
            var ids = driver.helpPages()
            bridge.onSectionChange(ids[0], ids[1], ids[3])
            driver.waitForPage("page-2")
        }
    }
    Button {
        x: 330; label: "Quit"
        onClicked: {
            driver.screenshot()
            bridge.exit()
        }
    }

    Item {
        id: view
        objectName: "main_window_view"
        x: 0; y: 50; width: parent.width; height: parent.height - 50
        visible: screen.signedIn
        Item {
            objectName: "markdown_root_object"
            anchors.fill: parent
            MarkdownTextEdit {
                objectName: "edit_markdown"
                anchors.fill: parent
                anchors.margins: 8
                property bool modified: false
                wrapMode: TextEdit.Wrap
                font.pixelSize: 16
                focus: true
            }
        }
    }
}
