import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Window
import Velmora

// The play button over the fish drawing. The area is the window's width less 40 wide and as
// high as the page leaves it; the face keeps its size relative to the fish (see FishFace).
// Pressing the face emits `clicked` in every state, offline included. The pictures are laid out
// by the size they were drawn at and decoded at the size they are shown; only the face of the
// current state is loaded. The fish, the largest picture, is decoded off the GUI thread the first
// time (`picturesLoaded` tells when that is done; see BitmapPicture).
Item {
    id: root

    property bool portrait: true
    property bool isPlaying: false
    property bool isOffline: false
    // The listener's volume, 0 to 100 %, and whether it is muted.
    property int volume: 100
    property bool muted: false
    // Playing, and no sound yet: a ring turns around the face.
    property bool isConnecting: false

    signal clicked()
    // The Pause key: a request to pause, which the state machine grants only while playing.
    signal pausePressed()
    // The wheel over the face or the volume keys: `notches` steps, up for positive.
    signal volumeStepped(int notches)
    signal muteToggled()

    readonly property real faceWidth: FishFace.width(width, height)
    readonly property url faceSource: isOffline ? Assets.buttonOffline
                                                : (isPlaying ? Assets.buttonPause : Assets.buttonPlay)
    // The fish has been decoded once (or failed to load, which is logged).
    readonly property bool picturesLoaded: fish.settled

    implicitWidth: FigmaSizer.width - 40

    Item {
        id: group
        // Placed a little above the middle in portrait (alignment −0.2), centred in landscape.
        width: Math.max(fish.width, face.width)
        height: Math.max(fish.height, face.height)
        x: (root.width - width) / 2
        y: (root.height - height) * (root.portrait ? 0.4 : 0.5)

        BitmapPicture {
            id: fish
            objectName: "fish"
            // The natural size, reduced to fit the area with the proportions kept.
            readonly property real fit: (natural.width > 0 && natural.height > 0)
                ? Math.min(1, root.width / natural.width, root.height / natural.height) : 0
            x: (group.width - width) / 2
            y: (group.height - height) / 2
            source: Assets.fishPlay
            width: natural.width * fit
            height: natural.height * fit
            fillMode: Image.PreserveAspectFit
            offThreadFirst: true
        }

        ConnectingRing {
            objectName: "connectingRing"
            anchors.centerIn: face
            width: face.width * 1.12
            height: width
            active: root.isConnecting && !root.isOffline
        }

        AbstractButton {
            id: face
            objectName: "face"
            x: (group.width - width) / 2
            y: (group.height - height) / 2
            width: root.faceWidth
            readonly property size natural: Assets.naturalSize(root.faceSource)
            height: natural.width > 0 ? root.faceWidth * natural.height / natural.width
                                      : root.faceWidth
            padding: 0
            focusPolicy: Qt.TabFocus
            Accessible.role: Accessible.Button
            Accessible.name: (root.isOffline ? Texts.stationUnreachable
                              : root.isConnecting ? Texts.pause + ". " + Texts.connecting
                              : (root.isPlaying ? Texts.pause : Texts.play))
                             + (root.muted ? ", " + Texts.muted : "")
            onClicked: root.clicked()
            // Round: a press in the corners of the box, outside the face, does nothing.
            containmentMask: CircleMask {
                width: face.width
                height: face.height
            }
            VolumeGestures {
                anchors.fill: parent
                onStepped: (notches) => root.volumeStepped(notches)
                onMuteToggled: root.muteToggled()
            }
            contentItem: BitmapPicture {
                id: faceImage
                objectName: "faceImage"
                source: root.faceSource
                fillMode: Image.PreserveAspectFit

                // Over the face, within its circle: the text buttons' overlay while hovered or
                // pressed (the focus ring alone marks the focus); Enter acts as Space does.
                Clickable {
                    control: face
                    radius: width / 2
                    overlayShowsFocus: false
                }
            }
            background: null
        }

        VolumeRing {
            anchors.centerIn: face
            width: face.width + 16 * FigmaSizer.scale
            height: width
            level: root.volume
            muted: root.muted
        }
        MutedMark {
            anchors.right: face.right
            anchors.bottom: face.bottom
            width: face.width * 0.26
            visible: root.muted
        }
    }

    // The media keys while the window has the focus. A lone Play key presses the face, as
    // keyboards with one Play/Pause key send it; Pause asks to pause (HomeBloc::mayTogglePlay
    // decides, as for every control that plays or pauses).
    Shortcut {
        objectName: "playKey"
        sequences: ["Media Play", "Toggle Media Play/Pause"]
        context: Qt.WindowShortcut
        onActivated: root.clicked()
    }
    Shortcut {
        objectName: "pauseKey"
        sequence: "Media Pause"
        context: Qt.WindowShortcut
        onActivated: root.pausePressed()
    }
}
