import QtQuick
import QtQuick.Window
import QtQuick.Controls.Basic
import Velmora

// "Write to" and the three messenger buttons. Filled: dark buttons with white icons on a tinted
// caption box; plain: light outlined buttons with dark icons. A button opens its address with the
// URL opener (Links); an empty address does nothing. A link that can't be opened (here or by the
// app bar's globe) is told in the caption for a few seconds.
Column {
    id: root

    // Screen readers hear the buttons as one group named by the caption.
    Accessible.role: Accessible.Grouping
    Accessible.name: Texts.writeTo

    property bool filled: false
    property string telegram
    property string viber
    property string whatsapp

    readonly property real s: FigmaSizer.scale
    // While set, the caption tells the listener that a link could not be opened (no application
    // took it, or it was refused), for `noticeDuration` ms.
    property string notice
    property int noticeDuration: 4000

    Connections {
        target: Links
        function onNotOpened() {
            root.notice = Texts.linkNotOpened
            noticeTimer.restart()
        }
    }
    Timer {
        id: noticeTimer
        interval: root.noticeDuration
        onTriggered: root.notice = ""
    }

    Rectangle {
        objectName: "captionBox"
        anchors.horizontalCenter: parent.horizontalCenter
        width: caption.implicitWidth + (root.filled ? 10 * root.s : 0)
        height: caption.implicitHeight + (root.filled ? 6 * root.s : 0)
        radius: 5
        color: root.filled ? CustomTheme.captionBoxColor : CustomTheme.clearColor

        Text {
            id: caption
            objectName: "writeToCaption"
            anchors.centerIn: parent
            text: root.notice !== "" ? root.notice : Texts.writeTo.toUpperCase()
            textFormat: Text.PlainText
            // The group's name already says what the caption says; a notice is an alert.
            Accessible.ignored: root.notice === ""
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
            font.pixelSize: Math.round(16 * root.s)
            color: CustomTheme.textColor
        }
    }

    Item {
        width: 1
        height: 5 * root.s
    }

    Item {
        anchors.horizontalCenter: parent.horizontalCenter
        width: buttons.width
        height: 60 * root.s

        Row {
            id: buttons
            anchors.centerIn: parent
            spacing: 20 * root.s

            Repeater {
                model: [
                    { name: "Telegram", key: "telegram",
                      brown: Assets.socTelegramBrown, white: Assets.socTelegramWhite },
                    { name: "Viber", key: "viber",
                      brown: Assets.socViberBrown, white: Assets.socViberWhite },
                    { name: "WhatsApp", key: "whatsapp",
                      brown: Assets.socWhatsappBrown, white: Assets.socWhatsappWhite }
                ]

                Button {
                    id: messengerButton
                    objectName: "social_" + modelData.key
                    implicitWidth: 117 * root.s
                    implicitHeight: 50 * root.s
                    padding: 0
                    text: modelData.name
                    focusPolicy: Qt.TabFocus
                    Accessible.name: modelData.name
                    Accessible.description: Texts.openApp + " " + modelData.name
                    onClicked: Links.open(root[modelData.key])

                    NameToolTip {
                        control: messengerButton
                    }

                    // The messenger's picture: white on the dark buttons, brown on the light ones.
                    contentItem: Item {
                        SvgPicture {
                            objectName: "icon"
                            anchors.centerIn: parent
                            source: root.filled ? modelData.white : modelData.brown
                            pictureWidth: 20 * root.s
                        }
                    }

                    background: Rectangle {
                        radius: 18
                        color: root.filled ? CustomTheme.messengerFilledColor : CustomTheme.washColor

                        Rectangle {
                            // The plain form's outline, 0.5 inside the edge. A line thinner than
                            // a pixel of the screen can't be drawn sharp, and smoothed it fades
                            // or vanishes on the edges that fall between two pixels: so it is one
                            // whole pixel (more at large scales), not smoothed, so that every edge
                            // covers exactly one row or column of pixels wherever the button
                            // stands, and as light as the thinner line would look.
                            objectName: "outline"
                            readonly property real dpr: Screen.devicePixelRatio > 0
                                                        ? Screen.devicePixelRatio : 1
                            readonly property real devicePixels: 0.5 * root.s * dpr
                            visible: !root.filled
                            anchors.fill: parent
                            radius: parent.radius
                            color: CustomTheme.clearColor
                            antialiasing: false
                            border.width: Math.max(1, Math.round(devicePixels)) / dpr
                            border.color: CustomTheme.withOpacity(CustomTheme.outlineColor,
                                                                 Math.min(1, devicePixels))
                        }
                        Clickable {
                            control: messengerButton
                        }
                    }
                }
            }
        }
    }

    Item {
        width: 1
        height: 10 * root.s
    }
}
