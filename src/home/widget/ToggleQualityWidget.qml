import QtQuick
import QtQuick.Controls.Basic
import Velmora

// The quality band: the "high quality" caption and an on/off switch (off means the low-quality
// stream). The whole band is the control: a tap anywhere on it, Space or Enter flips the switch.
// The band does not change its own value: flipping emits `toggled` with the new position, and
// the value comes back with the next state.
//   width         the band's width in logical pixels (set it like any item's width)
//   heightFactor  k: the band is 70 × k high; larger caption and switch when k is not 1
//   allCorners    round all four corners, or the top two only
//   value         the switch position
Item {
    id: root

    property real heightFactor: 1.0
    property bool allCorners: false
    property bool value: false

    signal toggled(bool value)

    readonly property real s: FigmaSizer.scale
    readonly property bool large: heightFactor !== 1.0

    // The switch as drawn: a pill 40 high (32 when k is 1), 52 by 32 in its own proportions.
    readonly property real switchHeight: (large ? 40 : 32) * s
    readonly property real switchWidth: switchHeight * 52 / 32
    readonly property color activeColor: CustomTheme.switchThumbOnColor

    implicitHeight: 70 * heightFactor * s
    clip: true

    Rectangle {
        id: band
        objectName: "qualityBand"
        // Without rounded bottom corners the band reaches below the clip, which squares them.
        width: parent.width
        height: root.allCorners ? parent.height : parent.height + radius
        radius: 27
        color: CustomTheme.bandColor
    }

    Switch {
        id: qualitySwitch
        objectName: "qualitySwitch"
        anchors.fill: parent
        leftPadding: 20 * root.s
        rightPadding: 20 * root.s + root.switchWidth
        topPadding: 0
        bottomPadding: 0
        spacing: 0
        checked: root.value
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.CheckBox
        Accessible.name: Texts.highQuality
        Accessible.checkable: true
        Accessible.checked: checked

        onToggled: {
            const flipped = checked
            // The position stays the value's until the state brings the new one.
            checked = Qt.binding(() => root.value)
            root.toggled(flipped)
        }
        // Space flips it as any switch; Enter and a screen reader's Toggle or Press too (Clickable).
        function flip() {
            toggle()
            toggled()
        }

        // The whole band is the control: the text buttons' overlay over the band's shape while
        // it is hovered, pressed or focused; the focus ring around the switch's track.
        background: Item {
            Clickable {
                control: qualitySwitch
                act: () => qualitySwitch.flip()
                toggles: true
                ringShape: track
                anchors.fill: undefined
                width: parent.width
                height: band.height
                radius: band.radius
            }
        }

        contentItem: Text {
            id: caption
            objectName: "qualityCaption"
            text: Texts.highQuality.toUpperCase()
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            verticalAlignment: Text.AlignVCenter
            font.pixelSize: Math.round((root.large ? 27 : 18) * root.s)
            font.weight: Font.Bold
            color: CustomTheme.textColor
        }

        // On: a brown track with the thumb in the active colour at its right end. Off: a light
        // outlined track with a smaller brown thumb at its left end.
        indicator: Rectangle {
            id: track
            objectName: "switchTrack"
            x: qualitySwitch.width - 20 * root.s - width
            y: (qualitySwitch.height - height) / 2
            width: root.switchWidth
            height: root.switchHeight
            radius: height / 2
            readonly property real unit: height / 32
            color: qualitySwitch.checked ? CustomTheme.textColor : CustomTheme.switchTrackOffColor
            border.width: qualitySwitch.checked ? 0 : 2 * unit
            border.color: CustomTheme.switchOutlineColor

            Rectangle {
                id: thumb
                objectName: "switchThumb"
                readonly property real diameter: (qualitySwitch.checked ? 24 : 16) * track.unit
                readonly property real inset: (track.height - diameter) / 2
                width: diameter
                height: diameter
                radius: diameter / 2
                x: qualitySwitch.checked ? track.width - inset - diameter : inset
                y: inset
                color: qualitySwitch.checked ? root.activeColor : CustomTheme.switchOutlineColor
            }
        }
    }
}
