import QtQuick 2.15
import "../base"

// "快捷键": the editor's key bindings, recorded by pressing them.
SettingPage {
    id: page
    objectName: "setting_shortcut"

    anchors.fill: parent
    heading: qsTr("快捷键")

    Row {
        width: page.column.width
        Repeater {
            model: [qsTr("功能"), qsTr("快捷键")]
            BaseText {
                width: index === 0 ? Theme.pixelRelative(160) : Theme.pixelRelative(300)
                wrapMode: Text.NoWrap
                text: modelData
                font.bold: true
                font.pixelSize: Th.fontFieldKey
                color: Th.colorFieldKey
            }
        }
    }

    Column {
        width: page.column.width
        spacing: Theme.pixelRelative(8)
        Repeater {
            model: [
                { name: qsTr("加粗"), key: "shortcut.bold" },
                { name: qsTr("斜体"), key: "shortcut.italic" },
                { name: qsTr("链接"), key: "shortcut.link" },
                { name: qsTr("图片"), key: "shortcut.image" },
                { name: qsTr("代码"), key: "shortcut.code" },
                { name: qsTr("删除线"), key: "shortcut.strikethrough" }
            ]
            SettingShortcutRow {
                objectName: "shortcut_row_" + modelData.key.replace("shortcut.", "")
                name: modelData.name
                action_key: modelData.key
            }
        }
    }
}
