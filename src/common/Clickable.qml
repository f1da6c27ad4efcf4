import QtQuick
import QtQuick.Templates as T
import Velmora

// What every control that acts on a click has, set up in one place: the pointing hand over it,
// Enter and Return acting as a click (Space does by itself), a screen reader's Press acting as a
// click (and its Toggle, with `toggles`), the text buttons' overlay while hovered, pressed or
// focused, and the focus ring. Put it in the shape that shows the overlay (the control's
// background, or over its picture or band): it fills that shape and takes its corners. The
// accessible role stays the control's own type's (in Qt 6.4 a control's type decides it), so the
// control keeps its type: a Button, TabButton, RadioButton or Switch holds this.
//   control            the button: its hover and press show the overlay, the hand follows its
//                      shape (a round button's mask included)
//   focusItem          what takes the keyboard's focus, the keys and the screen reader's actions:
//                      the control, or the plain item that holds it (the globe's link), which
//                      also takes Space
//   act                what the keys and the screen reader's actions do: the control's click
//   toggles            a screen reader's Toggle acts too (a radio button, a switch)
//   overlayShowsFocus  false where the ring alone marks the focus (the play face)
//   ringShape          the shape the focus ring goes around, when not this one (the quality
//                      band's ring is around its switch)
Rectangle {
    id: root

    property T.AbstractButton control
    property Item focusItem: control
    property var act: function () { root.control.clicked() }
    property bool toggles: false
    property bool overlayShowsFocus: true
    property Item ringShape: root

    objectName: "clickable"
    anchors.fill: parent
    radius: parent && parent.radius !== undefined ? parent.radius : 0
    color: CustomTheme.clearColor

    PointingHand {
        parent: root.control
    }

    TextButtonOverlay {
        control: root.control
        focusItem: root.focusItem
        showsFocus: root.overlayShowsFocus
    }
    FocusRing {
        parent: root.ringShape
        control: root.focusItem
    }

    function _act() {
        root.act()
    }
    function _onKey(event) {
        root.act()
        event.accepted = true
    }
    Component.onCompleted: {
        const keys = root.focusItem.Keys
        keys.returnPressed.connect(root, root._onKey)
        keys.enterPressed.connect(root, root._onKey)
        if (!(root.focusItem instanceof T.AbstractButton))
            keys.spacePressed.connect(root, root._onKey)
        const accessible = root.focusItem.Accessible
        accessible.pressAction.connect(root, root._act)
        if (root.toggles)
            accessible.toggleAction.connect(root, root._act)
    }
}
