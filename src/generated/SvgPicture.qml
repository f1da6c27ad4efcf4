import QtQuick
import QtQuick.Window
import Velmora

// A vector picture of the catalogue, drawn at `pictureWidth` in the colours the catalogue gives
// it, fitted inside its box with its proportions kept and centred. It is decoded at its shown
// width in device pixels, rounded up to a step (Assets.decodeWidth).
Item {
    id: root

    property url source
    property real pictureWidth: 24

    implicitWidth: pictureWidth
    implicitHeight: image.implicitWidth > 0
                    ? pictureWidth * image.implicitHeight / image.implicitWidth : pictureWidth

    Image {
        id: image
        anchors.fill: parent
        source: root.source
        fillMode: Image.PreserveAspectFit
        sourceSize.width: Assets.decodeWidth(root.pictureWidth * Screen.devicePixelRatio)
        smooth: true
    }
}
