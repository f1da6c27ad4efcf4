import QtQuick

// The view shown instead of the application when start-up failed: the failure's text on red.
Rectangle {
    id: errorView
    property string message

    color: "#b00020"

    Text {
        anchors.fill: parent
        anchors.margins: 16
        text: errorView.message
        color: "#ffff66"
        font.pixelSize: 14
        wrapMode: Text.Wrap
        verticalAlignment: Text.AlignVCenter
    }
}
