import QtQuick 2.15
import "../base"

// The program's mark and name, small, for coloured backgrounds.
Row {
    visible: !bridge.isMac()
    spacing: Theme.pixelRelative(6)

    Image {
        width: Theme.pixelRelative(20)
        height: Theme.pixelRelative(20)
        sourceSize.height: height
        fillMode: Image.PreserveAspectFit
        source: "../logo.svg"
    }

    BaseText {
        anchors.verticalCenter: parent.verticalCenter
        wrapMode: Text.NoWrap
        text: "Pennaro"
        font.pixelSize: Theme.fontSize(9)
        color: "#fff"
    }
}
