import QtQuick
import Velmora

// The application shell, shown by the dependencies scope once start-up has finished: the page
// wrapper that keeps FigmaSizer up to date on every layout pass, and in it the main frame, built
// once the first pass has run. The frame asks the shell for the home view model, which makes the
// state machine.
//
// No view of the program shows a scroll bar, and pressing a control shows no ink highlight
// (CustomTheme.highlightColor); text buttons take the 10 % black overlay of TextButtonOverlay.
Item {
    id: app

    AppShell {
        id: shell
    }

    FigmaSizerBuilder {
        id: pageWrapper
        objectName: "pageWrapper"
        anchors.fill: parent

        // The frame is built once the first pass has run; asking for the view model then makes
        // the state machine. Without one (it could not be made, which is logged) the window stays
        // white.
        Loader {
            anchors.fill: parent
            // The frame takes the keys no control takes (Space plays or pauses).
            focus: true
            active: FigmaSizer.ready && shell.homeViewModel !== null
            sourceComponent: Wrapper {
                viewModel: shell.homeViewModel
            }
        }
    }
}
