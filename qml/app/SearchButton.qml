import QtQuick 2.15
import "../base"

// A round glyph button of the find panel.
FlexButton {
    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
    width: Theme.pixelRelative(24)
    height: width
    radius: width / 2
    font_family: "Font Awesome 5 Pro"
    font_size: Theme.fontPixelSize(14)
    hoverBgColor: "#ebebec"
    textColor: "#626365"
    hoverTextColor: "#626365"
}
