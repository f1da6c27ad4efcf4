import QtQuick
import Velmora

// The listener's level around the play face, shown for a moment after it changes: a thin ring in
// the theme's text colour, solid for the part the level fills (from the top, clockwise) over a
// faint track; only the track while muted. It appears at a change and fades out about 1.5 s
// after the last one. Drawn on a Canvas (no shader effect), repainted only when it changes.
Canvas {
    id: ring

    property int level: 100
    property bool muted: false
    property real lineWidth: 3

    objectName: "volumeRing"
    opacity: 0
    visible: opacity > 0

    // Shows the ring now and starts its fade afresh.
    function flash() {
        fade.restart()
        requestPaint()
    }

    property bool ready: false
    Component.onCompleted: ready = true
    onLevelChanged: if (ready) flash()
    onMutedChanged: if (ready) flash()
    onVisibleChanged: if (visible) requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()

    SequentialAnimation {
        id: fade
        PropertyAction { target: ring; property: "opacity"; value: 1 }
        PauseAnimation { duration: 1500 }
        NumberAnimation { target: ring; property: "opacity"; to: 0; duration: 300 }
    }

    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        const radius = Math.min(width, height) / 2 - lineWidth / 2
        if (radius <= 0)
            return
        const cx = width / 2
        const cy = height / 2
        ctx.lineWidth = lineWidth
        ctx.strokeStyle = CustomTheme.textColor
        ctx.globalAlpha = 0.25
        ctx.beginPath()
        ctx.arc(cx, cy, radius, 0, 2 * Math.PI)
        ctx.stroke()
        const filled = muted ? 0 : Math.max(0, Math.min(100, level)) / 100
        if (filled <= 0)
            return
        ctx.globalAlpha = 1
        ctx.lineCap = "round"
        ctx.beginPath()
        ctx.arc(cx, cy, radius, -Math.PI / 2, -Math.PI / 2 + filled * 2 * Math.PI)
        ctx.stroke()
    }
}
