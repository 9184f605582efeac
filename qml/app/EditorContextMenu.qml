import QtQuick 2.15
import "../base"

// The editor's context menu. Extensions open it when they hear
// "markdown.click.right"; they also do the work of the picture and table
// items, which only announce themselves ("menu.trigger" with their name),
// and show or hide items by name.
BaseMenu {
    id: menu
    objectName: "editor_context_menu"

    property var edit: null
    property int context_type: 0
    property real start_x: 0
    property real start_y: 0

    BaseMenuItem {
        objectName: "context_menu_copy_markdown"
        text: qsTr("复制Markdown")
        onTriggered: bridge.sendEvent("editor.context_menu.copy_markdown",
                                      bridge.copyMarkdown() ? "success" : "failed")
    }
    BaseMenuItem {
        objectName: "context_menu_copy_raw"
        text: "复制原始文本"
        onTriggered: bridge.copyRawMarkdown()
    }
    MenuLine { objectName: "context_menu_sep_op" }
    BaseMenuItem {
        objectName: "context_menu_cut"
        text: qsTr("剪切")
        onTriggered: menu.edit.cut()
    }
    BaseMenuItem {
        objectName: "context_menu_copy"
        text: qsTr("复制")
        onTriggered: menu.edit.copy()
    }
    BaseMenuItem {
        objectName: "context_menu_paste"
        text: qsTr("粘贴")
        onTriggered: menu.edit.paste()
    }
    MenuLine { objectName: "context_menu_sep_insert" }
    BaseMenuItem {
        objectName: "context_menu_insert_code"
        text: "插入代码"
        onTriggered: bridge.sendEvent("edit.code.insert", "")
    }
    BaseMenuItem {
        objectName: "context_menu_insert_table"
        text: "插入表格"
        onTriggered: bridge.sendEvent("edit.table.insert.dialog", "")
    }
    BaseMenuItem {
        objectName: "context_menu_insert_math"
        text: "插入公式"
        onTriggered: bridge.sendEvent("edit.math.insert.dialog", "")
    }
    BaseMenuItem { objectName: "context_menu_copy_image"; text: "复制图片" }
    BaseMenuItem { objectName: "context_menu_copy_image_markdown"; text: "复制图片Markdown" }
    BaseMenuItem { objectName: "context_menu_copy_image_url"; text: "复制图片链接" }
    BaseMenuItem { objectName: "context_menu_copy_table"; text: "复制表格" }
    BaseMenuItem { objectName: "context_menu_table_add_row_up"; text: "上方插入行" }
    BaseMenuItem { objectName: "context_menu_table_add_row_down"; text: "下方插入行" }
    BaseMenuItem { objectName: "context_menu_table_add_col_left"; text: "左侧插入列" }
    BaseMenuItem { objectName: "context_menu_table_add_col_right"; text: "右侧插入列" }
    BaseMenuItem { objectName: "context_menu_table_remove"; text: "删除表格" }
    BaseMenuItem { objectName: "context_menu_table_remove_row"; text: "删除行" }
    BaseMenuItem { objectName: "context_menu_table_remove_column"; text: "删除列" }
}
