import QtQuick 2.15
import QtQuick.Controls 2.15

// A choice from a list whose entries carry the role "_language"; the list
// is reachable from outside as model_standard_font.
ComboBox {
    id: control

    property alias model_standard_font: entries

    implicitWidth: MTheme.pixelRelative(203)
    implicitHeight: MTheme.pixelRelative(32.5)
    textRole: "_language"
    model: ListModel { id: entries }
    font.family: Theme.defaultFontFamily()
    font.pixelSize: Theme.fontSize(10)
    opacity: enabled ? 1 : 0.5

    background: Rectangle {
        color: "#f1f3f4"
        radius: 4
    }

    contentItem: Text {
        leftPadding: Theme.pixelRelative(8)
        rightPadding: control.indicator.width + control.spacing
        text: control.displayText
        font: control.font
        color: "#333"
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        textFormat: Text.PlainText
        renderType: Theme.scale() === 1 ? Text.NativeRendering : Text.QtRendering
    }

    indicator: Text {
        x: control.width - width - Theme.pixelRelative(8)
        y: (control.height - height) / 2
        text: "\uf107"
        color: "#666"
        font.family: "Font Awesome 5 Pro"
        font.pixelSize: Theme.fontSize(11)
        textFormat: Text.PlainText
    }

    delegate: ItemDelegate {
        width: control.width
        height: Theme.pixelRelative(25)
        highlighted: control.highlightedIndex === index
        contentItem: Text {
            text: model._language
            font: control.font
            color: "#333"
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            textFormat: Text.PlainText
            renderType: Theme.scale() === 1 ? Text.NativeRendering : Text.QtRendering
        }
    }

    popup: Popup {
        y: control.height
        width: control.width
        implicitHeight: Math.min(contentItem.implicitHeight, MTheme.pixelRelative(203)) + topPadding + bottomPadding
        padding: 1

        contentItem: BaseListView {
            implicitHeight: contentHeight
            model: control.popup.visible ? control.delegateModel : null
            currentIndex: control.highlightedIndex
        }

        background: Rectangle {
            color: "white"
            border.color: "#dbdbdb"
        }
    }
}
