import QtQuick

// The pointing-hand cursor over whatever it is put in: every control that acts on a click has
// one. It follows the control's own shape (a round button's mask included).
HoverHandler {
    objectName: "pointingHand"
    cursorShape: Qt.PointingHandCursor
}
