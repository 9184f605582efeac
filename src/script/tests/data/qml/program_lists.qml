import QtQuick 2.15

// The program's own list of pages, as a script finds it by name.
Item {
    objectName: "root"
    width: 3

    ListView {
        objectName: "section_list"
        width: 7
    }
}
