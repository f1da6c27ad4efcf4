import QtQuick
import Velmora

// The Home tab: messenger buttons, the title on air, the play button over the fish and, in
// portrait, the quality band that the tab bar continues below. A press on the play button emits
// `togglePlay` (the Pause key `pausePlay`), a flip of the quality switch `toggleQuality` with the
// switch's new position.
Item {
    id: root

    property string title
    property bool isPlaying: false
    property bool isOffline: false
    // Playing, and no sound yet (connecting or buffering).
    property bool isConnecting: false
    property bool isBestQuality: false
    // The messenger addresses, as the configuration gives them.
    property string telegram
    property string viber
    property string whatsapp
    // The listener's volume, 0 to 100 %, and whether it is muted.
    property int volume: 100
    property bool muted: false

    signal togglePlay()
    signal pausePlay()
    signal toggleQuality(bool isBestQuality)
    signal stepVolume(int notches)
    signal toggleMute()

    readonly property real s: FigmaSizer.scale
    readonly property bool landscape: FigmaSizer.isLandscape
    // The tall factor: the tall-window ratio in a tall window, 1 otherwise (FigmaSizer).
    readonly property real tallFactor: FigmaSizer.tallFactor
    // The fish has been decoded once (the start-up cover waits for it).
    readonly property bool picturesLoaded: fish.picturesLoaded

    // Portrait: messenger buttons, 20, title, 20, fish (all the height left), 20, quality band
    // at the bottom. Landscape: 4, title, 20, fish, 20, filled messenger buttons at the bottom.
    SocialMediaLinksWidget {
        id: socialTop
        objectName: "socialTop"
        visible: !root.landscape
        anchors.horizontalCenter: parent.horizontalCenter
        y: 0
        filled: false
        telegram: root.telegram
        viber: root.viber
        whatsapp: root.whatsapp
    }

    AudioTitleWidget {
        id: title
        objectName: "title"
        anchors.horizontalCenter: parent.horizontalCenter
        y: root.landscape ? 4 * root.s : socialTop.height + 20 * root.s
        title: root.title
        tall: root.tallFactor !== 1.0
    }

    FishButtonWidget {
        id: fish
        objectName: "fishButton"
        anchors.horizontalCenter: parent.horizontalCenter
        y: title.y + title.height + 20 * root.s
        height: Math.max(0, (root.landscape ? socialBottom.y : quality.y) - 20 * root.s - y)
        portrait: !root.landscape
        isPlaying: root.isPlaying
        isOffline: root.isOffline
        isConnecting: root.isConnecting
        onClicked: root.togglePlay()
        onPausePressed: root.pausePlay()
        volume: root.volume
        muted: root.muted
        onVolumeStepped: (notches) => root.stepVolume(notches)
        onMuteToggled: root.toggleMute()
    }

    SocialMediaLinksWidget {
        id: socialBottom
        objectName: "socialBottom"
        visible: root.landscape
        anchors.horizontalCenter: parent.horizontalCenter
        y: root.height - height
        filled: true
        telegram: root.telegram
        viber: root.viber
        whatsapp: root.whatsapp
    }

    ToggleQualityWidget {
        id: quality
        objectName: "quality"
        visible: !root.landscape
        anchors.horizontalCenter: parent.horizontalCenter
        y: root.height - height
        width: 492 * root.s - 2 * FigmaSizer.baseOffset
        heightFactor: root.tallFactor
        allCorners: false
        value: root.isBestQuality
        onToggled: (value) => root.toggleQuality(value)
    }
}
