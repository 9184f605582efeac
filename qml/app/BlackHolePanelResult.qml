import QtQuick 2.15

// The quick-input panel's result area; empty, extensions show their
// answers as completions in the field.
Item {
    objectName: "blackhole_panel_result"
}
