import QtQuick
import QtQuick.Templates as T
import Velmora

// The ring around a control that has the keyboard focus (reached by Tab, not by a click): 2 px
// of dark blue, 3 px out from the shape it is put in, following its corners. `control` is a
// control, or another item that takes the focus only from the keyboard (a list).
Rectangle {
    property Item control
    readonly property real gap: 3

    objectName: "focusRing"
    anchors.fill: parent
    anchors.margins: -gap
    radius: parent && parent.radius !== undefined ? Math.min(parent.radius + gap, height / 2) : gap
    color: CustomTheme.clearColor
    border.width: 2
    border.color: CustomTheme.focusRingColor
    visible: control !== null
             && (control instanceof T.Control ? control.visualFocus : control.activeFocus)
}
