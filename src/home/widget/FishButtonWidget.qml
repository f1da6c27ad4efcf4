import QtQuick
import QtQuick.Controls.Basic
import Velmora

// The play button over the fish drawing. The area is the window's width less 40 wide and as
// high as the page leaves it; the face keeps its size relative to the fish (see FishFace).
// Pressing the face emits `clicked` in every state, offline included.
Item {
    id: root

    property bool portrait: true
    property bool isPlaying: false
    property bool isOffline: false

    signal clicked()

    readonly property real faceWidth: FishFace.width(width, height)
    readonly property url faceSource: isOffline ? Assets.buttonOffline
                                                : (isPlaying ? Assets.buttonPause : Assets.buttonPlay)

    implicitWidth: FigmaSizer.width - 40

    Item {
        id: group
        // Placed a little above the middle in portrait (alignment −0.2), centred in landscape.
        width: Math.max(fish.width, face.width)
        height: Math.max(fish.height, face.height)
        x: (root.width - width) / 2
        y: (root.height - height) * (root.portrait ? 0.4 : 0.5)

        Image {
            id: fish
            objectName: "fish"
            // The natural size, reduced to fit the area with the proportions kept.
            readonly property real fit: (implicitWidth > 0 && implicitHeight > 0)
                ? Math.min(1, root.width / implicitWidth, root.height / implicitHeight) : 0
            x: (group.width - width) / 2
            y: (group.height - height) / 2
            source: Assets.fishPlay
            width: implicitWidth * fit
            height: implicitHeight * fit
            fillMode: Image.PreserveAspectFit
            smooth: true
            mipmap: true
        }

        AbstractButton {
            id: face
            objectName: "face"
            x: (group.width - width) / 2
            y: (group.height - height) / 2
            width: root.faceWidth
            height: faceImage.implicitWidth > 0
                    ? root.faceWidth * faceImage.implicitHeight / faceImage.implicitWidth
                    : root.faceWidth
            padding: 0
            focusPolicy: Qt.TabFocus
            Accessible.role: Accessible.Button
            Accessible.name: root.isPlaying ? Texts.pause : Texts.play
            onClicked: root.clicked()

            contentItem: Image {
                id: faceImage
                objectName: "faceImage"
                source: root.faceSource
                fillMode: Image.PreserveAspectFit
                smooth: true
                mipmap: true
            }
            background: null
        }
    }
}
