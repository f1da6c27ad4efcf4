import QtQuick
import Velmora

// The Home tab: messenger buttons, the title on air, the play button over the fish and, in
// portrait, the quality band that the tab bar continues below. Reads a HomeViewModel-shaped
// object and sends it `togglePlay` and `toggleQuality`.
Item {
    id: root

    // HomeViewModel or an object of the same shape.
    property var viewModel: null
    // Who opens messenger addresses: an object with `open(url)`; the system's URL opener when unset.
    property var opener: null

    readonly property real s: FigmaSizer.scale
    readonly property bool landscape: FigmaSizer.isLandscape
    // The tall factor: 1.8 in a window whose height is more than 1.8 times its width.
    readonly property real tallFactor: FigmaSizer.isTallWindow ? 1.8 : 1.0

    readonly property bool _isPlaying: viewModel ? viewModel.isPlaying : false
    readonly property bool _isOffline: viewModel ? viewModel.isOffline : false

    // Portrait: messenger buttons, 20, title, 20, fish (all the height left), 20, quality band
    // at the bottom. Landscape: 4, title, 20, fish, 20, filled messenger buttons at the bottom.
    SocialMediaLinksWidget {
        id: socialTop
        objectName: "socialTop"
        visible: !root.landscape
        anchors.horizontalCenter: parent.horizontalCenter
        y: 0
        filled: false
        telegram: root.viewModel ? root.viewModel.telegram : ""
        viber: root.viewModel ? root.viewModel.viber : ""
        whatsapp: root.viewModel ? root.viewModel.whatsapp : ""
        opener: root.opener
    }

    AudioTitleWidget {
        id: title
        objectName: "title"
        anchors.horizontalCenter: parent.horizontalCenter
        y: root.landscape ? 4 * root.s : socialTop.height + 20 * root.s
        title: root.viewModel ? root.viewModel.title : ""
        tall: root.tallFactor !== 1.0
    }

    FishButtonWidget {
        id: fish
        objectName: "fishButton"
        anchors.horizontalCenter: parent.horizontalCenter
        y: title.y + title.height + 20 * root.s
        height: Math.max(0, (root.landscape ? socialBottom.y : quality.y) - 20 * root.s - y)
        portrait: !root.landscape
        isPlaying: root._isPlaying
        isOffline: root._isOffline
        onClicked: if (root.viewModel) root.viewModel.togglePlay()
    }

    SocialMediaLinksWidget {
        id: socialBottom
        objectName: "socialBottom"
        visible: root.landscape
        anchors.horizontalCenter: parent.horizontalCenter
        y: root.height - height
        filled: true
        telegram: root.viewModel ? root.viewModel.telegram : ""
        viber: root.viewModel ? root.viewModel.viber : ""
        whatsapp: root.viewModel ? root.viewModel.whatsapp : ""
        opener: root.opener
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
        value: root.viewModel ? root.viewModel.isBestQuality : false
        onToggled: (value) => { if (root.viewModel) root.viewModel.toggleQuality(value) }
    }
}
