import QtQuick
import Velmora

// The program's one window. It stays hidden until the start-up run shows it. Its root view is the
// dependencies scope: nothing while start-up runs, then the application, or the error view.
Window {
    id: window
    visible: false
    color: CustomTheme.pageColor

    DependenciesScope {
        id: scope
        objectName: "dependenciesScope"
        anchors.fill: parent
        child: Component {
            App {}
        }
    }
}
