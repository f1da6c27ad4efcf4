import QtQuick
import QtQuick.Controls.Basic
import Velmora

// The quality band: the "high quality" caption and an on/off switch (off means the low-quality
// stream). The band does not change its own value: flipping the switch emits `toggled` with the
// new position, and the value comes back with the next state.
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

    implicitHeight: 70 * heightFactor * s
    clip: true

    Rectangle {
        // Without rounded bottom corners the band reaches below the clip, which squares them.
        width: parent.width
        height: root.allCorners ? parent.height : parent.height + radius
        radius: 27
        color: Qt.rgba(0xFD / 255, 0xC0 / 255, 0x70 / 255, 0.75)
    }

    Row {
        anchors.fill: parent
        anchors.leftMargin: 20 * root.s
        anchors.rightMargin: 20 * root.s

        Text {
            id: caption
            objectName: "qualityCaption"
            width: parent.width - qualitySwitch.width
            anchors.verticalCenter: parent.verticalCenter
            text: Texts.highQuality.toUpperCase()
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font.pixelSize: Math.round((root.large ? 27 : 18) * root.s)
            font.weight: Font.Bold
            color: CustomTheme.textColor
        }

        Switch {
            id: qualitySwitch
            objectName: "qualitySwitch"
            // The switch is drawn 59 × 48 units and scaled as a whole to its height.
            readonly property real unit: ((root.large ? 40 : 32) * root.s) / 48
            anchors.verticalCenter: parent.verticalCenter
            width: 59 * unit
            height: 48 * unit
            padding: 0
            checked: root.value
            focusPolicy: Qt.TabFocus
            Accessible.name: Texts.highQuality

            onToggled: {
                const flipped = checked
                // The position stays the value's until the state brings the new one.
                checked = Qt.binding(() => root.value)
                root.toggled(flipped)
            }

            indicator: Item {
                implicitWidth: qualitySwitch.width
                implicitHeight: qualitySwitch.height
                readonly property real u: qualitySwitch.unit

                Rectangle {
                    // track
                    anchors.centerIn: parent
                    width: 33 * parent.u
                    height: 14 * parent.u
                    radius: height / 2
                    color: qualitySwitch.checked ? Qt.rgba(1, 0xCC / 255, 0x71 / 255, 0.5)
                                                 : Qt.rgba(0, 0, 0, 0.38)
                }
                Rectangle {
                    // thumb
                    width: 20 * parent.u
                    height: width
                    radius: width / 2
                    anchors.verticalCenter: parent.verticalCenter
                    // the thumb's centre sits over the track's rounded end
                    x: parent.width / 2 + (qualitySwitch.checked ? 9.5 : -9.5) * parent.u - width / 2
                    color: qualitySwitch.checked ? "#FFCC71" : "#FAFAFA"
                    border.width: 0.5
                    border.color: Qt.rgba(0, 0, 0, 0.12)
                }
            }
            contentItem: Item {}
        }
    }
}
