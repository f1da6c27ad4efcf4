import QtQuick
import Velmora

// Lays its child out in a box as high as the space offered and as wide as that space, unless
// the box would then be wider than `maxRatio` (or narrower than `minRatio`) times its height; the
// box is centred across the space. After the first layout, and whenever the box's width differs
// from FigmaSizer.playlistItemListWidth2, it stores its width there and calls `updateState` so
// that the frame (whose landscape tab bar takes this width) draws anew.
Item {
    id: root

    property real minRatio: 0
    property real maxRatio: 2.2
    default property alias content: box.data
    // Called when the frame must draw anew; the main frame's by default.
    property var updateState: function () { WrapperState.updateState() }

    readonly property size boxSize: CustomLayoutDelegate.boxSize(width, height, minRatio, maxRatio)
    readonly property alias box: box

    property bool _laidOut: false

    Item {
        id: box
        objectName: "maxProportionBox"
        x: (root.width - width) / 2
        width: root.boxSize.width
        height: root.boxSize.height

        // The child takes the whole box.
        onChildrenChanged: root._fitChildren()
        onWidthChanged: root._fitChildren()
        onHeightChanged: root._fitChildren()
    }

    function _fitChildren() {
        for (let i = 0; i < box.children.length; ++i) {
            const child = box.children[i]
            child.x = 0
            child.y = 0
            child.width = box.width
            child.height = box.height
        }
    }

    function _afterLayout() {
        if (!(root.width > 0 && root.height > 0))
            return
        const w = root.boxSize.width
        const changed = !root._laidOut || w !== FigmaSizer.playlistItemListWidth2
        root._laidOut = true
        FigmaSizer.playlistItemListWidth2 = w
        if (changed)
            root.updateState()
    }

    onBoxSizeChanged: _afterLayout()
    Component.onCompleted: _afterLayout()

    // The page wrapper puts the window's width back on every layout pass of the window; the
    // panel's width replaces it again. (Only that reset is answered, so that two panels alive at
    // once can't take turns overwriting each other.)
    Connections {
        target: FigmaSizer
        function onPlaylistItemListWidth2Changed() {
            const stored = FigmaSizer.playlistItemListWidth2
            if (root._laidOut && stored === FigmaSizer.width && stored !== root.boxSize.width)
                root._afterLayout()
        }
    }
}
