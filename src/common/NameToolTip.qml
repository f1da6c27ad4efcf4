import QtQuick
import QtQuick.Controls.Basic

// The name of an icon-only button, shown while the pointer rests on it, after the usual delay
// of a desktop's tooltips. The name is the button's accessible name, the one screen readers say.
ToolTip {
    property Item control

    objectName: "nameToolTip"
    parent: control
    delay: 700
    text: control ? control.Accessible.name : ""
    visible: control !== null && control.hovered
}
