import QtQuick 2.15
import QtQuick.Controls 2.15

// The formula editor above (or below) the formula block under the caret. The
// editor sets `latex`, its place and `visible`; "更新" hands the edited text
// back through updateClicked, which the page wires to the editor's
// onMathUpdate. "关闭" and Escape hide it.
MBasePopup {
    id: root

    property string latex: ""

    signal updateClicked(string text)

    height: 160

    ScrollView {
        id: scroll
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: buttons.top
        anchors.margins: 6

        TextArea {
            id: area
            objectName: "math_text"
            text: root.latex
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            Keys.onEscapePressed: root.visible = false
        }
    }

    Row {
        id: buttons
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 6
        spacing: 6

        Button {
            objectName: "math_update"
            text: "更新"
            onClicked: root.updateClicked(area.text)
        }
        Button {
            objectName: "math_close"
            text: "关闭"
            onClicked: root.visible = false
        }
    }
}
