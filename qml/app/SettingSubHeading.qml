import QtQuick 2.15
import "../base"

// A bold sub-heading inside a settings page.
BaseText {
    wrapMode: Text.NoWrap
    font.bold: true
    font.pixelSize: Th.fontFieldKey
    color: Th.colorSafe
}
