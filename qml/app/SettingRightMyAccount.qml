import QtQuick 2.15
import "../base"
import "../js/timeutil.js" as TimeUtil

// "我的账号": who is signed in and how much they wrote.
SettingPage {
    id: page
    objectName: "setting_my_account"

    property var user: null
    property var user_ext: null

    width: Theme.pixelRelative(500)
    height: Theme.pixelRelative(565)
    heading: qsTr("我的账号") + "(ID " + (user ? user.id : 0) + ")"

    // Whole numbers with the en-US thousands separator.
    function grouped(n) {
        return Number(n).toLocaleString(Qt.locale("en_US"), "f", 0)
    }

    Repeater {
        model: [
            { key: qsTr("手机号"), value: page.user_ext ? page.user_ext.phone : "" },
            { key: qsTr("注册日期"),
              value: page.user ? TimeUtil.getDateTimeStr(page.user.create_time) : "" },
            { key: qsTr("笔记统计"),
              value: page.user ? qsTr("笔记本 ") + page.grouped(page.user.courseCount)
                                 + qsTr(" 笔记数 ") + page.grouped(page.user.sectionCount)
                                 + qsTr(" 总字数 ") + page.grouped(page.user.wordCount) : "" }
        ]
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

    Component.onCompleted: {
        user = bridge.getUser()
        user_ext = bridge.getUserExt()
    }
}
