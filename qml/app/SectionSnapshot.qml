import QtQuick 2.15
import "../base"

// The open page's snapshots, newest first: each can be read in a preview
// of its own or restored. A snapshot goes back only into its own page,
// and only while that page is the open one.
BaseDialog {
    id: snapshot_dialog
    objectName: "section_snapshot_dialog"

    width: Theme.pixelRelative(700)
    height: Theme.pixelRelative(530)
    title: qsTr("历史快照")

    function fill() {
        var snapshots = bridge.getSectionHistory()
        for (var i = 0; i < snapshots.length; ++i) {
            snapshot_model.append({
                number: i + 1,
                time: Qt.formatDateTime(new Date(snapshots[i].time * 1000), "yyyy-MM-dd HH:mm"),
                kind: 1,
                text: snapshots[i].text,
                section_id: snapshots[i].section_id
            })
        }
    }

    function preview(text) {
        var component = Qt.createComponent("SectionSnapPreview.qml")
        var dialog = component.createObject(snapshot_dialog, { preview_content: text })
        if (!dialog)
            console.warn("snapshot preview failed:", component.errorString())
    }

    function restore(section_id, text) {
        if (section_id !== NoteContext.getCurrentSectionId()) {
            error_tip.show(qsTr("这个快照的笔记已不是当前打开的笔记，没有恢复"), false)
            return
        }
        bridge.restoreSectionContent(section_id, text)
        bridge.deleteObject(snapshot_dialog)
    }

    // Closed by the desktop, it goes with its previews.
    onClosing: bridge.deleteObject(snapshot_dialog)

    ListModel { id: snapshot_model }

    Rectangle {
        anchors.fill: parent
        anchors.margins: Theme.pixelRelative(10)
        color: "white"
        border.width: 1
        border.color: "#ccc"
        radius: Theme.pixelRelative(4)
        clip: true

        BaseListView {
            objectName: "section_snapshot_list"
            anchors.fill: parent
            anchors.margins: 1
            model: snapshot_model

            delegate: Item {
                id: row
                objectName: "section_snapshot_row_" + index
                readonly property string snapshot_text: model.text
                width: ListView.view.width
                height: Theme.pixelRelative(60)

                Row {
                    anchors.centerIn: parent
                    spacing: Theme.pixelRelative(15)

                    BaseText {
                        width: Theme.pixelRelative(50)
                        anchors.verticalCenter: parent.verticalCenter
                        horizontalAlignment: Text.AlignHCenter
                        text: model.number
                        font.bold: true
                        font.pixelSize: Theme.fontSize(12)
                    }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        BaseText {
                            objectName: "section_snapshot_time_" + index
                            wrapMode: Text.NoWrap
                            textFormat: Text.StyledText
                            text: qsTr("保存时间 <b>") + model.time + "</b>"
                            font.pixelSize: Theme.fontSize(12)
                        }
                        BaseText {
                            wrapMode: Text.NoWrap
                            text: model.kind === 1 ? qsTr("手动") : qsTr("自动")
                            color: "#ccc"
                            font.pixelSize: Theme.fontSize(10)
                        }
                    }
                    BaseButton {
                        objectName: "section_snapshot_view_" + index
                        anchors.verticalCenter: parent.verticalCenter
                        color: "#42bf95"
                        text: qsTr("查看")
                        onClicked: snapshot_dialog.preview(model.text)
                    }
                    BaseButton {
                        objectName: "section_snapshot_restore_" + index
                        anchors.verticalCenter: parent.verticalCenter
                        color: "#5eb901"
                        text: qsTr("恢复")
                        onClicked: snapshot_dialog.restore(model.section_id, model.text)
                    }
                }

                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: "#ccc"
                }
            }
        }
    }

    BaseErrorTip {
        id: error_tip
        objectName: "section_snapshot_tip"
    }

    Component.onCompleted: fill()
}
