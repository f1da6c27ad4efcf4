import QtQuick

// The volume's gestures on the play face: the mouse wheel over it (one notch, 5 %), and while
// the window has the focus the keys + and − (or Ctrl+Up and Ctrl+Down) and M for mute. Put it
// over the face; it only reports, the owner of the volume decides.
Item {
    id: root

    signal stepped(int notches)
    signal muteToggled()

    // What the wheel turned less than a notch (in eighths of a degree), kept for the next turn:
    // fine-grained wheels and touchpads report a notch in pieces.
    property int wheelRest: 0

    WheelHandler {
        objectName: "volumeWheel"
        target: null
        acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
        onWheel: (event) => {
            const notch = 120
            root.wheelRest += event.angleDelta.y
            const notches = root.wheelRest > 0 ? Math.floor(root.wheelRest / notch)
                                                : Math.ceil(root.wheelRest / notch)
            if (notches !== 0) {
                root.wheelRest -= notches * notch
                root.stepped(notches)
            }
        }
    }

    Shortcut {
        objectName: "volumeUpKeys"
        sequences: ["+", "Ctrl+Up"]
        context: Qt.WindowShortcut
        onActivated: root.stepped(1)
    }
    Shortcut {
        objectName: "volumeDownKeys"
        sequences: ["-", "Ctrl+Down"]
        context: Qt.WindowShortcut
        onActivated: root.stepped(-1)
    }
    Shortcut {
        objectName: "muteKey"
        sequence: "M"
        context: Qt.WindowShortcut
        onActivated: root.muteToggled()
    }
}
