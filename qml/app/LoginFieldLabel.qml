import QtQuick 2.15
import "../base"

// The name above a field of the login and account forms.
BaseText {
    wrapMode: Text.NoWrap
    font.pixelSize: Theme.fontSize(10)
    color: "#70737a"
}
