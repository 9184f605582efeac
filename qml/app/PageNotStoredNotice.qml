import QtQuick 2.15
import "../base"

// Over an editor whose page was too large to store: says so, names the
// limit, and tells where the text is. It stays while the page is over the
// limit and goes with the next save that stores it.
Rectangle {
    id: notice
    objectName: "page_not_stored_notice"

    property var edit

    readonly property int bytes: edit ? edit.notStoredBytes : 0

    anchors.left: parent.left
    anchors.right: parent.right
    anchors.top: parent.top
    anchors.margins: Theme.pixelRelative(10)
    height: label.implicitHeight + Theme.pixelRelative(16)
    visible: bytes > 0
    radius: Theme.pixelRelative(4)
    color: "#fdecea"
    border.width: 1
    border.color: "#e6455f"

    BaseText {
        id: label
        objectName: "page_not_stored_text"
        anchors.fill: parent
        anchors.margins: Theme.pixelRelative(8)
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
        color: "#a12a3c"
        textFormat: Text.PlainText
        text: qsTr("这一页有 %1 字节，超过了一页能保存的 %2 字节（UTF-8），没有保存。文字仍在编辑器里，也已存为历史快照；删减到上限以内后会照常保存。")
              .arg(Number(notice.bytes).toLocaleString(Qt.locale(), "f", 0))
              .arg(Number(notice.edit ? notice.edit.storeLimitBytes : 0).toLocaleString(Qt.locale(), "f", 0))
    }
}
