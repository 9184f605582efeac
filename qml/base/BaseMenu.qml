import QtQuick 2.15
import QtQuick.Controls 2.15
import QtGraphicalEffects 1.15

Menu {
    id: menu

    width: MTheme.pixelRelative(220)

    background: Rectangle {
        implicitWidth: menu.width
        color: "white"
        border.color: "#dbdbdb"
        layer.enabled: true
        layer.effect: DropShadow {
            radius: Theme.pixelRelative(15)
            samples: 2 * radius + 1
            color: "#dbdbdb"
            transparentBorder: true
        }
    }
}
