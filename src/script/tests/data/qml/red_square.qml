import QtQuick 2.15

Rectangle {
    objectName: "from_file"
    width: 8
    height: 8
    color: "red"
}
