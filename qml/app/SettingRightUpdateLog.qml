import QtQuick 2.15
import "../base"
import "../js/accountapi.js" as AccountApi
import "../js/timeutil.js" as TimeUtil

// "更新日志": the versions the service lists, in its order.
SettingPage {
    id: page
    objectName: "setting_update_log"

    width: Theme.pixelRelative(500)
    height: Theme.pixelRelative(600)
    heading: qsTr("版本更新")

    // Entries come from the network: only objects are shown, their fields
    // as texts.
    function fill(list) {
        for (var i = 0; i < list.length; ++i) {
            var entry = list[i]
            if (entry === null || typeof entry !== "object")
                continue
            versions.append({
                version: entry.version_number === undefined ? "" : String(entry.version_number),
                time: Number(entry.time) || 0,
                content: entry.version_content === undefined ? "" : String(entry.version_content)
            })
        }
    }

    ListModel { id: versions }

    BaseListView {
        objectName: "update_log_list"
        width: page.column.width
        height: page.height - y - Theme.pixelRelative(60)
        model: versions
        delegate: Item {
            width: ListView.view.width
            height: title.height + content.height + Theme.pixelRelative(30)
            BaseRichText {
                id: title
                objectName: "update_log_title_" + index
                width: parent.width
                // The version number shows as typed, tags included.
                text: "<b>" + qsTr("版本号") + "<font color=#49b482> " + escaped(model.version)
                      + "</font></b>    " + qsTr("发布时间 ") + TimeUtil.getDateStr(model.time)
                font.pixelSize: Th.fontFieldKey
                color: Th.colorFieldKey
            }
            BaseText {
                id: content
                objectName: "update_log_content_" + index
                anchors.top: title.bottom
                anchors.topMargin: Theme.pixelRelative(8)
                width: parent.width
                wrapMode: Text.Wrap
                elide: Text.ElideNone
                text: model.content
                font.pixelSize: Th.fontFieldValue
                color: Th.colorFieldValue
            }
        }
    }

    Component.onCompleted: {
        AccountApi.versions(page, "1.0.0", function(code, msg) {
            if (code !== 0) {
                console.log("version check failed, code:", code)
                return
            }
            if (Array.isArray(msg))
                fill(msg)
        }, function(kind) {
            console.log("version check failed:", kind)
        })
    }
}
