import QtQuick
import Velmora

// The view shown instead of the application when start-up failed: the failure's text on red.
Rectangle {
    id: errorView
    property string message

    color: CustomTheme.errorBackgroundColor

    Text {
        anchors.fill: parent
        anchors.margins: 16
        text: errorView.message
        color: CustomTheme.errorTextColor
        font.pixelSize: 14
        wrapMode: Text.Wrap
        verticalAlignment: Text.AlignVCenter
    }
}
