import QtQuick
import Velmora

// The sign that the sound is off, put at the edge of the play face while muted: a small round
// badge in the theme's text colour with a white loudspeaker struck through. Drawn on a Canvas
// (no shader effect).
Canvas {
    id: mark

    objectName: "mutedMark"
    height: width
    onWidthChanged: requestPaint()
    onVisibleChanged: if (visible) requestPaint()

    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        const w = width
        if (w <= 0)
            return
        ctx.fillStyle = CustomTheme.textColor
        ctx.beginPath()
        ctx.arc(w / 2, w / 2, w / 2, 0, 2 * Math.PI)
        ctx.fill()
        // The loudspeaker: a box and its cone.
        ctx.fillStyle = CustomTheme.lightTextColor
        ctx.beginPath()
        ctx.moveTo(w * 0.22, w * 0.40)
        ctx.lineTo(w * 0.34, w * 0.40)
        ctx.lineTo(w * 0.52, w * 0.24)
        ctx.lineTo(w * 0.52, w * 0.76)
        ctx.lineTo(w * 0.34, w * 0.60)
        ctx.lineTo(w * 0.22, w * 0.60)
        ctx.closePath()
        ctx.fill()
        // Struck through.
        ctx.strokeStyle = CustomTheme.lightTextColor
        ctx.lineWidth = Math.max(1, w * 0.08)
        ctx.lineCap = "round"
        ctx.beginPath()
        ctx.moveTo(w * 0.60, w * 0.38)
        ctx.lineTo(w * 0.80, w * 0.62)
        ctx.moveTo(w * 0.80, w * 0.38)
        ctx.lineTo(w * 0.60, w * 0.62)
        ctx.stroke()
    }
}
