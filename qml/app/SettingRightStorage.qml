import QtQuick 2.15
import QtQuick.Controls 2.15
import "../base"

// "数据保存": when the open page is saved by itself.
SettingPage {
    id: page
    objectName: "setting_storage"

    anchors.fill: parent
    heading: qsTr("数据保存")

    Repeater {
        model: [
            { key: "storage.switchNoteAutoSave", fallback: true,
              title: qsTr("切换笔记时自动保存笔记"),
              description: qsTr("在未保存笔记的情况下切换笔记，只有开启此设置才会自动保存。") },
            { key: "storage.loseFocusAutoSave", fallback: true,
              title: qsTr("失去焦点时自动保存笔记"),
              description: qsTr("当前文档失去焦点时，程序会自动帮您保存数据。") }
        ]
        SettingSwitchRow {
            objectName: "storage_" + modelData.key.replace("storage.", "")
            title: modelData.title
            description: modelData.description
            value: Option.getBoolKey(modelData.key, modelData.fallback)
            readBack: function() { return Option.getBoolKey(modelData.key, modelData.fallback) }
            onSwitched: Option.saveBoolKey(modelData.key, enable)
        }
    }

    Item {
        width: page.column.width
        height: interval_desc.y + interval_desc.height

        BaseText {
            id: interval_title
            width: parent.width
            wrapMode: Text.NoWrap
            text: qsTr("光标静止时，自动保存间隔")
            font.pixelSize: Th.fontSwitchTitle
            color: Th.colorSwitchTitle
        }
        BaseSlider {
            id: interval
            objectName: "storage_interval_slider"
            anchors.top: interval_title.bottom
            anchors.topMargin: Theme.pixelRelative(8)
            width: parent.width
            from: 0
            to: 120
            stepSize: 1
            snapMode: Slider.SnapAlways
            value: Option.getIntKey("storage.noActionAutoSaveInterval", 2)
            text_value: Math.round(value) + qsTr("秒")
            onMoved: Option.saveIntKey("storage.noActionAutoSaveInterval", Math.round(value))
        }
        SettingDescription {
            id: interval_desc
            anchors.top: interval.bottom
            anchors.topMargin: Theme.pixelRelative(4)
            text: qsTr("如果您停止操作，比如编辑、移动光标，程序将自动在一定时间后自动保存笔记。")
        }
    }

    SettingSwitchRow {
        objectName: "storage_snapshotAutoSave"
        title: qsTr("开启快照")
        description: qsTr("打开文档时，会自动保存一份快照，可以在历史快照中还原某一个快照。")
        value: Option.getBoolKey("storage.snapshotAutoSave", true)
        readBack: function() { return Option.getBoolKey("storage.snapshotAutoSave", true) }
        onSwitched: Option.saveBoolKey("storage.snapshotAutoSave", enable)
    }
}
