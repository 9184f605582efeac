import QtQuick 2.15
import "../base"
import "../js/timeutil.js" as TimeUtil

// "我的账号": who is signed in and how much they wrote.
SettingPage {
    id: page
    objectName: "setting_my_account"

    // Read at completion and again whenever the notebooks change: the
    // records do not announce changes themselves.
    property string user_id: "0"
    property var rows: []

    width: Theme.pixelRelative(500)
    height: Theme.pixelRelative(565)
    heading: qsTr("我的账号") + "(ID " + user_id + ")"

    // Whole numbers with the en-US thousands separator.
    function grouped(n) {
        return Number(n).toLocaleString(Qt.locale("en_US"), "f", 0)
    }

    Repeater {
        model: page.rows
        Column {
            width: page.column.width
            spacing: Theme.pixelRelative(6)
            BaseText {
                width: parent.width
                wrapMode: Text.NoWrap
                text: modelData.key
                font.bold: true
                font.pixelSize: Th.fontFieldKey
                color: Th.colorFieldKey
            }
            BaseText {
                objectName: "my_account_value_" + index
                width: parent.width
                wrapMode: Text.Wrap
                text: modelData.value
                font.pixelSize: Th.fontFieldValue
                color: Th.colorFieldValue
            }
        }
    }

    function fill() {
        var user = bridge.getUser()
        var ext = bridge.getUserExt()
        user_id = user ? String(user.id) : "0"
        rows = [
            { key: qsTr("手机号"), value: ext ? ext.phone : "" },
            { key: qsTr("注册日期"), value: user ? TimeUtil.getDateTimeStr(user.create_time) : "" },
            { key: qsTr("笔记统计"),
              value: user ? qsTr("笔记本 ") + grouped(user.courseCount) + qsTr(" 笔记数 ")
                            + grouped(user.sectionCount) + qsTr(" 总字数 ") + grouped(user.wordCount) : "" }
        ]
    }

    Connections {
        target: bridge
        function onNotebooksChanged() {
            page.fill()
        }
    }

    Component.onCompleted: fill()
}
