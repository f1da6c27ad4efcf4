import QtQuick
import Qt5Compat.GraphicalEffects

// The marker of the selected tab with its raised look: light cream shadows
// inside the shape along its upper-left and lower-right edges and solid ones around it, and a
// brown one towards the lower right. Blurs scale with s; the offsets of 1 are fixed.
Item {
    id: root
    property real s: 1

    Rectangle {
        id: shape
        anchors.fill: parent
        radius: 51
        color: "#FFF1DC"
        visible: false
    }
    // Solid light shadows around the shape.
    Glow {
        anchors.fill: shape
        source: shape
        radius: 4 * root.s
        spread: 0.6
        color: "#FFF0BF"
        transparentBorder: true
    }
    // The brown one, towards the lower right.
    DropShadow {
        anchors.fill: shape
        source: shape
        horizontalOffset: 1
        verticalOffset: 1
        radius: 5 * root.s
        color: "#D2B28D"
        transparentBorder: true
    }
    // Inside, along the upper-left edge ...
    InnerShadow {
        id: upperLeft
        anchors.fill: shape
        source: shape
        horizontalOffset: 1
        verticalOffset: 1
        radius: 3 * root.s
        color: "#FFF0BF"
        visible: false
    }
    // ... and along the lower-right edge.
    InnerShadow {
        anchors.fill: shape
        source: upperLeft
        horizontalOffset: -1
        verticalOffset: -1
        radius: 3 * root.s
        color: "#FFF0BF"
    }
}
