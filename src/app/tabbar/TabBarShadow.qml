import QtQuick
import Velmora

// The marker of the selected tab with its raised look: light cream shadows
// inside the shape along its upper-left and lower-right edges and solid ones around it, and a
// brown one towards the lower right. A nine-patch drawn by the build (Assets.tabMarker) for the
// step of the scale at or above s: blurs scale with s, the offsets of 1 are fixed. The picture
// reaches 10 design units beyond the marker on every side.
Item {
    id: root
    property real s: 1

    readonly property real step: Assets.tabMarkerStep(s)

    // Laid out at step / s of the shown size, so that the picture's borders (40 units at `step`
    // pixels a unit) are 40 units at s once scaled by s / step.
    BorderImage {
        objectName: "marker"
        x: -10 * root.s
        y: -10 * root.s
        width: (root.width + 20 * root.s) * root.step / root.s
        height: (root.height + 20 * root.s) * root.step / root.s
        scale: root.s / root.step
        transformOrigin: Item.TopLeft
        source: Assets.tabMarker(root.step)
        border.left: 40 * root.step
        border.right: 40 * root.step
        border.top: 40 * root.step
        border.bottom: 40 * root.step
        smooth: true
    }
}
