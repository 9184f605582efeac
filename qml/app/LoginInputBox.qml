import QtQuick 2.15
import "../base"

// A field of the login and account forms: a white box with a thin border.
Rectangle {
    id: box

    property alias input: field
    property alias text: field.text
    property alias placeholder: field.placeholderText
    property bool masked: false
    // Where Tab goes from this field.
    property Item tab_next: null

    signal accepted()

    width: parent ? parent.width : Theme.pixelRelative(330)
    height: Theme.pixelRelative(40)
    color: "white"
    border.width: Theme.pixelRelative(1)
    border.color: Th.loginInputBorder
    radius: Theme.pixelRelative(4)

    function focusInput() {
        field.forceActiveFocus()
    }

    BaseTextInput {
        id: field
        objectName: box.objectName + "_input"
        anchors.verticalCenter: parent.verticalCenter
        echoMode: box.masked ? TextInput.Password : TextInput.Normal
        KeyNavigation.tab: box.tab_next ? box.tab_next.input : null
        onAccepted: box.accepted()
    }
}
