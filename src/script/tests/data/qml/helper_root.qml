import QtQuick 2.15

Item {
    objectName: "root"
    width: 3
    height: 4
    property int calls: 0
    function bump() { calls += 1 }

    Item { objectName: "kid" }
}
