import QtQuick

// The program's one window. It stays hidden until the start-up run shows it.
Window {
    id: window
    visible: false
    color: "white"
}
