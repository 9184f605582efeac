import QtQuick 2.15
import "../base"

// Scene counters, read at creation, every second while shown and on each
// press of the page.
Rectangle {
    id: page
    objectName: "log_performance_page"
    color: "white"

    property int rectangleCount: 0
    property int qmlNodeCount: 0
    property int osgNodeCount: 0
    // How many times the counters were read.
    property int readCount: 0

    function refresh() {
        rectangleCount = bridge.getQmlRectangleNodeCount()
        qmlNodeCount = bridge.getQmlNodeCount()
        osgNodeCount = bridge.getOsgNodeCount()
        readCount++
    }

    Component.onCompleted: refresh()

    // Walking every object of the engine is not free: not while hidden.
    Timer {
        objectName: "log_performance_timer"
        interval: 1000
        repeat: true
        running: page.visible
        onTriggered: page.refresh()
    }

    MouseArea {
        objectName: "log_performance_area"
        anchors.fill: parent
        onPressed: page.refresh()
    }

    Grid {
        anchors.fill: parent
        anchors.margins: Theme.pixelRelative(20)
        columns: 2
        spacing: Theme.pixelRelative(10)

        BaseText { text: "Rectangle数量：" }
        BaseText { objectName: "log_performance_rectangles"; text: page.rectangleCount }
        BaseText { text: "QML节点数：" }
        BaseText { objectName: "log_performance_qml_nodes"; text: page.qmlNodeCount }
        BaseText { text: "OSG渲染数：" }
        BaseText { objectName: "log_performance_osg_nodes"; text: page.osgNodeCount }
    }
}
