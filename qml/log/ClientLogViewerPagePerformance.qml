import QtQuick 2.15
import "../base"

// "Performance": the counters page itself is loaded by the live loader.
Item {
    objectName: "log_page_performance"

    LiveLoader {
        origin: "../log/ClientLogViewerPagePerformanceLoader.qml"
    }
}
