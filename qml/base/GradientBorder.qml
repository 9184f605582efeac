import QtQuick 2.15
import QtGraphicalEffects 1.15

// A border painted with a horizontal gradient: the gradient shows only
// where a plain border would be.
Rectangle {
    id: root

    property Gradient borderGradient: Gradient {
        GradientStop { position: 0.000; color: "red" }
        GradientStop { position: 0.167; color: "yellow" }
        GradientStop { position: 0.333; color: "green" }
        GradientStop { position: 0.500; color: "cyan" }
        GradientStop { position: 0.667; color: "blue" }
        GradientStop { position: 0.833; color: "magenta" }
        GradientStop { position: 1.000; color: "red" }
    }
    property int borderWidth: 1

    color: "transparent"

    LinearGradient {
        id: fill
        anchors.fill: parent
        visible: false
        start: Qt.point(0, 0)
        end: Qt.point(width, 0)
        gradient: root.borderGradient
    }

    Rectangle {
        id: shape
        anchors.fill: parent
        visible: false
        color: "transparent"
        radius: root.radius
        border.width: root.borderWidth
        border.color: "black"
    }

    OpacityMask {
        anchors.fill: parent
        source: fill
        maskSource: shape
    }
}
