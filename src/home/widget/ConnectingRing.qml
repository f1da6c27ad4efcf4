import QtQuick
import QtQuick.Window
import Velmora

// A ring that turns slowly while the player connects or buffers: the picture in the theme's text
// colour (Assets.connectingRing), a turn every 1.6 s. Shown while `active`; it turns only while it
// can be seen (not in a hidden or minimized window). Size it like any item; it stays round.
Item {
    id: root

    property bool active: false
    readonly property bool spinning: spin.running

    visible: active

    SvgPicture {
        id: picture
        objectName: "ringPicture"
        anchors.centerIn: parent
        source: Assets.connectingRing
        pictureWidth: Math.min(root.width, root.height)
    }

    RotationAnimator {
        id: spin
        target: picture
        from: 0
        to: 360
        duration: 1600
        loops: Animation.Infinite
        running: root.active && root.visible && root.Window.window !== null
                 && root.Window.visibility !== Window.Hidden
                 && root.Window.visibility !== Window.Minimized
    }
}
