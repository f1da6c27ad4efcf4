import QtQuick
import QtQuick.Window
import Qt5Compat.GraphicalEffects

// A vector picture of the catalogue, drawn at `pictureWidth`, fitted inside its box with its
// proportions kept and centred. With `color` set (not transparent) that colour replaces the
// picture's own colours wherever the picture is opaque.
Item {
    id: root

    property url source
    property real pictureWidth: 24
    property color color: "transparent"
    readonly property bool tinted: root.color.a > 0

    implicitWidth: pictureWidth
    implicitHeight: image.implicitWidth > 0
                    ? pictureWidth * image.implicitHeight / image.implicitWidth : pictureWidth

    Image {
        id: image
        anchors.fill: parent
        source: root.source
        fillMode: Image.PreserveAspectFit
        sourceSize.width: Math.max(1, Math.ceil(root.pictureWidth * Screen.devicePixelRatio))
        smooth: true
        visible: !root.tinted
    }

    ColorOverlay {
        anchors.fill: image
        source: image
        color: root.color
        visible: root.tinted
    }
}
