import QtQuick 2.15
import "../base"
import "../js/basetimer.js" as BaseTimer

// The right-click menu of a notebook, section or page row: delete after a
// confirmation (a notebook or section that is not empty is refused before
// anything is asked), or rename. Made for one click, destroyed when it closes.
BaseMenu {
    id: row_menu
    objectName: "list_row_menu"

    // "删除笔记本", "删除分区" or "删除页面".
    property string delete_title: ""
    property string row_name: ""
    // The list: it outlives the menu, so the delayed rename runs on it.
    property var owner: null
    // Called with nothing; the list does the facade's work.
    property var on_rename: null
    property var on_delete: null
    // Asked before the confirmation (none: always); a refusal shows its
    // reason itself, and nothing is asked then.
    property var may_delete: null

    BaseMenuItem {
        objectName: "list_row_menu_delete"
        text: row_menu.delete_title
        onTriggered: {
            var remove = row_menu.on_delete
            if (row_menu.may_delete && !row_menu.may_delete())
                return
            bridge.askConfirm(row_menu.delete_title, "确定删除" + row_menu.row_name + "?",
                              function(ok) {
                                  if (ok)
                                      remove()
                              })
        }
    }

    BaseMenuItem {
        objectName: "list_row_menu_rename"
        text: qsTr("重命名")
        onTriggered: {
            // The rename dialog comes once the menu has gone.
            var rename = row_menu.on_rename
            BaseTimer.timeout(row_menu.owner, 1, function() { rename() })
        }
    }

    onClosed: Qt.callLater(row_menu.destroy)
}
