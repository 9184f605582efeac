import QtQuick 2.15
import QtGraphicalEffects 1.15
import "../base"

// A small box of the running tasks with their progress; there only while
// a task runs. Rebuilt whenever tasks come or go.
Item {
    id: task_area
    anchors.fill: parent

    function rebuild() {
        task_model.clear()
        var tasks = TaskManager.getTasks()
        for (var i = 0; i < tasks.length; ++i) {
            task_model.append({ name: tasks[i].name, progress: tasks[i].progress,
                                state: 0, task: tasks[i] })
        }
    }

    ListModel { id: task_model }

    Connections {
        target: TaskManager
        function onTaskCountChanged() {
            task_area.rebuild()
        }
    }

    Rectangle {
        id: task_list_view
        objectName: "task_list_view"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Theme.pixelRelative(20)
        width: Theme.pixelRelative(200)
        height: Math.min(task_list.contentHeight + Theme.pixelRelative(20), Theme.pixelRelative(140))
        visible: task_model.count > 0
        color: "white"
        radius: Theme.pixelRelative(4)
        layer.enabled: true
        layer.effect: DropShadow {
            radius: Theme.pixelRelative(8)
            samples: 50
            color: "#80333333"
            transparentBorder: true
        }

        BaseListView {
            id: task_list
            objectName: "task_list"
            anchors.fill: parent
            anchors.topMargin: Theme.pixelRelative(10)
            anchors.bottomMargin: Theme.pixelRelative(10)
            model: task_model

            delegate: Item {
                id: row
                objectName: "task_row_" + index
                // Follows the task itself, not the copy in the model.
                property string name: model.task ? model.task.name : model.name
                property real progress: model.task ? model.task.progress : model.progress
                width: ListView.view.width
                height: Theme.pixelRelative(40)

                BaseText {
                    objectName: "task_name_" + index
                    x: Theme.pixelRelative(10)
                    y: Theme.pixelRelative(6)
                    width: parent.width - 2 * x
                    wrapMode: Text.NoWrap
                    text: row.name
                    font.pixelSize: Theme.fontPixelSize(12)
                }

                Rectangle {
                    x: Theme.pixelRelative(10)
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: Theme.pixelRelative(8)
                    width: parent.width - Theme.pixelRelative(20)
                    height: Theme.pixelRelative(4)
                    radius: Theme.pixelRelative(2)
                    color: "#f3f3f3"

                    Rectangle {
                        objectName: "task_bar_" + index
                        width: parent.width * Math.max(0, Math.min(1, row.progress))
                        height: parent.height
                        radius: parent.radius
                        color: "#fb8e03"
                    }
                }
            }
        }
    }

    Component.onCompleted: rebuild()
}
