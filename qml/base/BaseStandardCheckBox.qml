import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Controls.impl 2.15

CheckBox {
    id: control

    property color text_color: Th.colorNormalTitle

    font.family: Theme.defaultFontFamily()
    font.pixelSize: Theme.fontSize(11)
    opacity: enabled ? 1 : 0.5

    indicator: Rectangle {
        implicitWidth: Theme.pixelRelative(23)
        implicitHeight: Theme.pixelRelative(23)
        x: control.text ? control.leftPadding : control.leftPadding + (control.availableWidth - width) / 2
        y: control.topPadding + (control.availableHeight - height) / 2
        radius: Theme.pixelRelative(2)
        color: Th.colorCheckboxNormal
        border.color: Th.colorCheckboxBorder
        border.width: control.checkState === Qt.Unchecked ? Theme.pixelRelative(1) : 0

        ColorImage {
            objectName: "standard_check_mark"
            anchors.centerIn: parent
            width: parent.width * 0.6
            height: parent.height * 0.6
            fillMode: Image.PreserveAspectFit
            color: "#7289da"
            source: "qrc:/qt-project.org/imports/QtQuick/Controls.2/images/check.png"
            visible: control.checkState === Qt.Checked
        }
        Rectangle {
            anchors.centerIn: parent
            width: parent.width * 0.5
            height: Math.max(1, Theme.pixelRelative(3))
            color: "#7289da"
            visible: control.checkState === Qt.PartiallyChecked
        }
    }

    contentItem: Text {
        leftPadding: control.indicator.width + control.spacing
        text: control.text
        font: control.font
        color: control.text_color
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        textFormat: Text.PlainText
        renderType: Theme.scale() === 1 ? Text.NativeRendering : Text.QtRendering
    }
}
