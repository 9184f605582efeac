import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "../base"

// "Log": the lines of the log manager filtered by type and text, the whole
// text of the line clicked, and the console line.
//
// A box or filter change rebuilds the list. A new line only appends the
// new matching lines (the manager hands out those after the newest serial
// the list has seen), at most once per frame, and trims the oldest rows as
// the manager drops them. Anything logged while the list is rebuilt or
// appended (a warning, say) is itself a new line: it costs one small
// append, never a rebuild, so the viewer does not feed itself.
Rectangle {
    id: page
    objectName: "log_page"
    color: "white"

    // The type bits of the checked boxes: 1 "Debug", 2 "Info", 4 "Warning", 8 "Error".
    property int types: 15
    // The log manager's serial of the newest line the list has looked at.
    property real shownSerial: 0
    property int rebuildCount: 0
    property int appendCount: 0
    // Raised at the end of each rebuild and each append (with the rows added).
    signal rebuilt()
    signal appended(int rows)

    function addRows(items) {
        for (let i = 0; i < items.length; ++i)
            rows.append({ content: items[i].content })
        const excess = rows.count - LogManager.maxItems
        if (excess > 0)
            rows.remove(0, excess)
    }

    function checkedTypes() {
        let bits = 0
        for (let i = 0; i < boxes.count; ++i) {
            if (boxes.itemAt(i).checked)
                bits |= 1 << i
        }
        return bits
    }

    function rebuild() {
        rows.clear()
        shownSerial = LogManager.lastSerial()
        addRows(LogManager.getLogsWithFilter(types, filter_field.text))
        list.positionViewAtEnd()
        rebuildCount++
        rebuilt()
    }

    function appendNew() {
        const items = LogManager.getLogsWithFilterAfter(types, filter_field.text, shownSerial)
        shownSerial = LogManager.lastSerial()
        addRows(items)
        if (items.length > 0)
            list.positionViewAtEnd()
        appendCount++
        appended(items.length)
    }

    Component.onCompleted: rebuild()

    // One frame at 60 Hz: a burst of lines costs one append.
    Timer {
        id: append_timer
        interval: 16
        onTriggered: page.appendNew()
    }

    Connections {
        target: LogManager
        function onLogAdded() {
            if (!append_timer.running)
                append_timer.start()
        }
    }

    ListModel { id: rows }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: Theme.pixelRelative(10)
        spacing: Theme.pixelRelative(10)

        RowLayout {
            spacing: Theme.pixelRelative(10)

            Repeater {
                id: boxes
                model: ["Debug", "Info", "Warning", "Error"]
                BaseNormalCheckBox {
                    objectName: "log_check_" + modelData
                    text: modelData
                    checked: true
                    onToggled: {
                        console.log("check", text, checked)
                        page.types = page.checkedTypes()
                        page.rebuild()
                    }
                }
            }
        }

        RowLayout {
            spacing: Theme.pixelRelative(10)

            BaseText {
                text: "过滤"
                wrapMode: Text.NoWrap
            }
            BaseTextField {
                id: filter_field
                objectName: "log_filter_field"
                Layout.preferredWidth: Theme.pixelRelative(400)
                maximumLength: 20
                text_color: "#565656"
                onTextChanged: page.rebuild()
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            border.width: 1
            border.color: "#ddd"

            SplitView {
                id: split
                anchors.fill: parent
                anchors.margins: 1
                orientation: Qt.Vertical

                handle: Rectangle {
                    implicitHeight: Theme.pixelRelative(4)
                    color: "white"

                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width
                        height: 1
                        color: "#666"
                    }
                }

                ListView {
                    id: list
                    objectName: "log_list"
                    SplitView.preferredHeight: split.height / 2
                    SplitView.fillHeight: true
                    clip: true
                    model: rows
                    currentIndex: -1
                    boundsBehavior: Flickable.StopAtBounds
                    flickDeceleration: Theme.pixelRelative(2000)
                    maximumFlickVelocity: Theme.pixelRelative(2000)
                    ScrollBar.vertical: ScrollBar {
                        objectName: "log_list_scroll_bar"
                        width: Theme.pixelRelative(15)
                    }

                    delegate: Rectangle {
                        id: row
                        objectName: "log_row_" + index
                        width: ListView.view.width
                        height: Theme.pixelRelative(30)
                        color: ListView.isCurrentItem ? "#ebebec" : (row_mouse.containsMouse ? "#f4f5f6" : "white")

                        BaseText {
                            anchors.fill: parent
                            anchors.leftMargin: Theme.pixelRelative(4)
                            verticalAlignment: Text.AlignVCenter
                            text: model.content
                            wrapMode: Text.NoWrap
                            maximumLineCount: 1
                        }

                        MouseArea {
                            id: row_mouse
                            anchors.fill: parent
                            hoverEnabled: true
                            acceptedButtons: Qt.LeftButton
                            onClicked: {
                                list.currentIndex = index
                                detail.text = model.content
                            }
                        }
                    }
                }

                ScrollView {
                    SplitView.preferredHeight: split.height / 2

                    TextArea {
                        id: detail
                        objectName: "log_detail"
                        readOnly: true
                        selectByMouse: true
                        textFormat: TextEdit.PlainText
                        wrapMode: TextEdit.WrapAnywhere
                        font.family: Theme.defaultFontFamily()
                        font.pixelSize: Theme.fontSize(11)
                        color: "#565656"
                        selectionColor: "#3390ff"
                        selectedTextColor: "#fff"
                        background: null
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.pixelRelative(10)

            Text {
                text: "\uf105"
                font.family: "Font Awesome 5 Pro Light"
                font.pixelSize: Theme.fontSize(20)
                color: "#565656"
            }
            BaseTextField {
                id: console_field
                objectName: "log_console_field"
                Layout.fillWidth: true
                maximumLength: 20
                text_color: "#565656"
                onAccepted: {
                    const line = text
                    console.log("enter:", line)
                    LogManager.onInput(line)
                    clear()
                }
            }
        }
    }
}
