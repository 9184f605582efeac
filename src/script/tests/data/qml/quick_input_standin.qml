import QtQuick 2.15

// The two objects of the quick-input panel that `bh` drives, with their
// names and properties, and nothing else.
Item {
    objectName: "panel_root"

    Item {
        objectName: "black_hole_view_loader"
        visible: false

        TextInput {
            objectName: "input_blackhole"
            property string completeText: "old"
            property string completeDescText: "old description"
        }
    }
}
