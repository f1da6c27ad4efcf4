import QtQuick
import QtQuick.Templates as T
import Velmora

// The overlay of a text button: black at 10 % while the button is hovered, focused or pressed.
// Put it inside the button's background and give it the button.
Rectangle {
    property T.AbstractButton control
    objectName: "textButtonOverlay"
    anchors.fill: parent
    radius: parent ? parent.radius || 0 : 0
    color: CustomTheme.textButtonOverlayColor
    visible: control !== null && (control.hovered || control.pressed || control.visualFocus)
}
