import QtQuick 2.15
import QtQuick.Controls 2.15
import "../base"

// The open page's versions: the list at the left, the selected version's
// change and full text beside it; "恢复" loads that text into the page.
// The window stays with the page it opened for: after a page switch it
// restores nothing.
BaseWindow {
    id: section_diffs_window
    objectName: "section_diffs_window"

    // The page this window lists, fixed when it opens.
    property int section_id: 0
    property string section_name: ""

    width: Theme.mainWindowSize.width
    height: Theme.mainWindowSize.height
    moveHeight: Theme.pixelRelative(30)
    title: qsTr("历史版本")

    function restoreCurrent() {
        var index = diff_list.currentIndex
        if (index < 0 || index >= diff_model.count)
            return
        if (NoteContext.getCurrentSectionId() !== section_id) {
            error_tip.show(qsTr("当前打开的笔记已不是「%1」，没有恢复").arg(section_name), false)
            return
        }
        bridge.restoreSectionContent(section_id, diff_model.get(index).content)
    }

    function openSnapshots() {
        if (NoteContext.getCurrentSectionId() !== section_id) {
            error_tip.show(qsTr("当前打开的笔记已不是「%1」，没有打开快照").arg(section_name), false)
            return
        }
        NoteContext.openSectionHistory()
    }

    function fill() {
        var diffs = bridge.getSectionDiffs()
        for (var i = 0; i < diffs.length; ++i) {
            diff_model.append({ md5: diffs[i].md5, time: diffs[i].time,
                                diff: diffs[i].diff, content: diffs[i].content })
        }
    }

    function showCurrent() {
        var index = diff_list.currentIndex
        var row = index >= 0 && index < diff_model.count ? diff_model.get(index) : null
        change_text.show(row ? bridge.readableDiff(row.diff) : "")
        content_text.show(row ? row.content : "")
    }

    onClickClose: {
        console.log("close section diffs window")
        bridge.deleteObject(section_diffs_window)
    }

    ListModel { id: diff_model }

    Item {
        width: section_diffs_window.innerWidth
        height: section_diffs_window.innerHeight
        anchors.centerIn: parent
        clip: true

        Rectangle {
            id: header
            width: parent.width
            height: Theme.pixelRelative(30)
            color: "#e9ebeb"

            BaseText {
                anchors.centerIn: parent
                text: qsTr("历史版本")
                color: "#6c6d6d"
            }
        }

        Rectangle {
            id: tool_bar
            anchors.top: header.bottom
            width: parent.width
            height: Theme.pixelRelative(40)
            color: "#f1f3f4"

            BaseText {
                objectName: "section_diffs_name"
                anchors.left: parent.left
                anchors.leftMargin: Theme.pixelRelative(10)
                anchors.right: snapshots_button.left
                anchors.verticalCenter: parent.verticalCenter
                text: section_diffs_window.section_name
                color: "#333"
            }

            // The texts the program kept aside for this page (edits that
            // could not be stored or merged) are in its snapshots.
            BaseButton {
                id: snapshots_button
                objectName: "section_diffs_snapshots"
                anchors.right: restore_button.left
                anchors.rightMargin: Theme.pixelRelative(10)
                anchors.verticalCenter: parent.verticalCenter
                height: Theme.pixelRelative(25)
                color: "#42bf95"
                font_size: Theme.fontSize(9)
                text: qsTr("历史快照")
                onClicked: section_diffs_window.openSnapshots()
            }

            BaseButton {
                id: restore_button
                objectName: "section_diffs_restore"
                anchors.right: parent.right
                anchors.rightMargin: Theme.pixelRelative(10)
                anchors.verticalCenter: parent.verticalCenter
                height: Theme.pixelRelative(25)
                color: "#1caa53"
                font_size: Theme.fontSize(9)
                text: qsTr("恢复")
                onClicked: section_diffs_window.restoreCurrent()
            }
        }

        SplitView {
            anchors.top: tool_bar.bottom
            anchors.bottom: parent.bottom
            width: parent.width
            orientation: Qt.Horizontal

            handle: Rectangle {
                implicitWidth: Theme.pixelRelative(4)
                color: "white"
                Rectangle {
                    anchors.centerIn: parent
                    width: 1
                    height: parent.height
                    color: "#e1e4e8"
                }
            }

            BaseListView {
                id: diff_list
                objectName: "section_diffs_list"
                SplitView.preferredWidth: Theme.pixelRelative(250)
                model: diff_model
                currentIndex: -1
                onCurrentIndexChanged: section_diffs_window.showCurrent()

                delegate: Rectangle {
                    id: row
                    objectName: "section_diffs_row_" + index
                    readonly property bool current: ListView.isCurrentItem
                    width: ListView.view.width
                    height: Theme.pixelRelative(50)
                    color: current ? "#0366d6" : row_mouse.containsMouse ? "#f4f5f6" : "white"

                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        x: Theme.pixelRelative(10)
                        width: parent.width - 2 * x
                        spacing: Theme.pixelRelative(4)

                        BaseText {
                            width: parent.width
                            text: Qt.formatDateTime(new Date(model.time), "yyyy-MM-dd hh:mm:ss")
                            font.pixelSize: Theme.fontSize(10)
                            color: row.current ? "white" : "#333"
                        }
                        BaseText {
                            width: parent.width
                            text: model.md5
                            font.pixelSize: Theme.fontSize(8)
                            color: row.current ? "white" : "#7f8081"
                        }
                    }

                    Rectangle {
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: 1
                        color: "#e1e4e8"
                    }

                    MouseArea {
                        id: row_mouse
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: diff_list.currentIndex = index
                    }
                }
            }

            HistoryTextPane {
                id: change_text
                objectName: "section_diffs_change"
                SplitView.preferredWidth: section_diffs_window.innerWidth / 3
            }

            HistoryTextPane {
                id: content_text
                objectName: "section_diffs_content"
                SplitView.fillWidth: true
            }
        }

        BaseErrorTip {
            id: error_tip
            objectName: "section_diffs_tip"
            anchors.top: tool_bar.bottom
        }
    }

    Component.onCompleted: {
        section_id = NoteContext.getCurrentSectionId()
        section_name = bridge.getSectionName(NoteContext.getCurrentChapterId(), section_id)
        fill()
    }
}
