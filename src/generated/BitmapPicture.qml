import QtQuick
import QtQuick.Window
import Velmora

// A bitmap of the catalogue. `natural` is the size it was drawn at, to lay it out by; it is
// decoded at its shown width in device pixels, rounded up to a step (Assets.decodeWidth), never
// above that size and without mipmaps. The decoded size follows the item only while the window
// is shown: a hidden window's size means nothing (a hidden maximized window on X11 reports its
// normal size), and hiding and showing should decode nothing.
//
// With `offThreadFirst`, the first decoding runs off the GUI thread and `settled` turns true once
// it is done (or has failed, which is logged); later sizes decode at once, so that a resize never
// draws a frame without the picture. The start-up cover waits for such pictures.
Image {
    id: root

    readonly property size natural: Assets.naturalSize(source)
    property bool offThreadFirst: false
    property bool settled: false

    asynchronous: offThreadFirst && !settled
    smooth: true
    onStatusChanged: if (status === Image.Ready || status === Image.Error) settled = true

    Binding on sourceSize {
        when: root.Window.visibility !== Window.Hidden
        value: Qt.size(Assets.decodeWidth(root.width * Screen.devicePixelRatio,
                                          root.natural.width), 0)
        restoreMode: Binding.RestoreNone
    }
}
