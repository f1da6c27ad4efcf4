import QtQuick
import QtQuick.Templates as T
import Velmora

// The overlay of a text button: black at 10 % while the button is hovered, focused or pressed.
// Put it inside the button's background and give it the button (Clickable does). A control whose
// focus ring is its only sign of focus (the play face: a darker face would read as another
// state) sets `showsFocus: false`. `focusItem` is what takes the keyboard's focus: the button, or
// the plain item that holds it (the globe's link).
Rectangle {
    property T.AbstractButton control
    property Item focusItem: control
    property bool showsFocus: true
    readonly property bool focused: focusItem !== null
                                    && (focusItem instanceof T.Control ? focusItem.visualFocus
                                                                       : focusItem.activeFocus)
    objectName: "textButtonOverlay"
    anchors.fill: parent
    radius: parent ? parent.radius || 0 : 0
    color: CustomTheme.textButtonOverlayColor
    visible: control !== null && (control.hovered || control.pressed || (showsFocus && focused))
}
