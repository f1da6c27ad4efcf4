import QtQuick
import Velmora

// The band with the title on air. A title that fits shows still; one that needs 0.95 of the
// window's width or more scrolls to the left at 50 px/s, a blank stretch as wide as the window
// between passes. The scrolling runs only while it is needed and the band can be seen. Keycap
// emoji are shown as the keycap font's characters (KeycapText); screen readers get the title.
Rectangle {
    id: root

    property string title
    property bool tall: false

    readonly property real textFactor: tall ? 1.2 : 1.0
    readonly property real bandWidth: FigmaSizer.width
    // The title's width on one line, without a width limit, in the band's text style.
    readonly property real titleWidth: metrics.advanceWidth
    readonly property bool scrolls: titleWidth >= 0.95 * bandWidth
    readonly property bool marqueeRunning: marqueeAnimation.running
    readonly property real pixelsPerSecond: 50
    readonly property string shownTitle: KeycapText.shown(title)

    implicitWidth: bandWidth
    implicitHeight: 86 * textFactor * FigmaSizer.scale
    color: CustomTheme.washColor
    clip: true

    TextMetrics {
        id: metrics
        font: stillText.font
        text: root.shownTitle
    }

    Text {
        id: stillText
        objectName: "stillTitle"
        anchors.centerIn: parent
        visible: !root.scrolls
        text: root.shownTitle
        textFormat: Text.PlainText
        wrapMode: Text.NoWrap
        // The band says the title, once.
        Accessible.ignored: true
        font.pixelSize: Math.round(28 * root.textFactor * FigmaSizer.scale)
        font.weight: Font.Bold
        color: CustomTheme.textColor
    }

    Row {
        id: marquee
        objectName: "marquee"
        visible: root.scrolls
        anchors.verticalCenter: parent.verticalCenter
        spacing: root.bandWidth

        Repeater {
            // Two copies, so that the next pass enters while the last one leaves.
            model: root.scrolls ? 2 : 0
            Text {
                text: root.shownTitle
                textFormat: Text.PlainText
                wrapMode: Text.NoWrap
                Accessible.ignored: true
                font: stillText.font
                color: stillText.color
            }
        }
    }

    // The scrolling runs while the title is too wide and the band can be seen.
    readonly property bool marqueeWanted: scrolls && visible && Window.window !== null
                                          && Window.visibility !== Window.Hidden
                                          && Window.visibility !== Window.Minimized

    NumberAnimation {
        id: marqueeAnimation
        objectName: "marqueeAnimation"
        target: marquee
        property: "x"
        from: 0
        loops: Animation.Infinite
    }

    // Sets one pass's distance and duration, then starts the pass from the beginning (or stops
    // it). A running animation keeps the duration it started with, so both are set before each
    // start, read from the measurement itself: a binding on them may not have caught up with a
    // new title yet when the scrolling starts.
    function _syncMarquee() {
        marqueeAnimation.stop()
        marquee.x = 0
        if (!marqueeWanted)
            return
        const pass = metrics.advanceWidth + FigmaSizer.width
        marqueeAnimation.to = -pass
        marqueeAnimation.duration = Math.max(1, pass / pixelsPerSecond * 1000)
        marqueeAnimation.start()
    }
    onMarqueeWantedChanged: _syncMarquee()
    // A new title or width changes the distance of one pass: start the pass again.
    onTitleWidthChanged: _syncMarquee()
    onBandWidthChanged: _syncMarquee()
    Component.onCompleted: _syncMarquee()

    Accessible.role: Accessible.StaticText
    Accessible.name: title
}
