import QtQuick 2.15
import QtGraphicalEffects 1.15

// A rectangle with a rectangular glow behind it.
Item {
    id: root

    property alias color: rect.color
    property alias radius: rect.radius
    property alias spread: glow.spread
    property alias glowColor: glow.color
    property alias glowRadius: glow.glowRadius

    RectangularGlow {
        id: glow
        anchors.fill: rect
        spread: 0.2
        glowRadius: 0
        cornerRadius: rect.radius + glowRadius
    }

    Rectangle {
        id: rect
        anchors.fill: parent
    }
}
