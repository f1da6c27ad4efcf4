import QtQuick
import QtQuick.Controls.Basic
import Velmora

// The main frame: the background picture, the app bar with the station's name and the web-site
// button, the two tab pages (Home and Schedule) and the tab bar. It draws the state of the home
// view model and keeps the window white under a cover until the schedule list has been laid out
// once (see WrapperState).
Item {
    id: root

    // HomeViewModel or an object of the same shape.
    property var viewModel: null
    // Who opens addresses: an object with `open(url)`; the system's URL opener (Links) when unset.
    property var opener: null

    readonly property real s: FigmaSizer.scale
    readonly property real bo: FigmaSizer.baseOffset
    readonly property bool inited: viewModel ? viewModel.isInited : false
    readonly property bool offline: viewModel ? viewModel.isOffline : false
    readonly property int currentIndex: WrapperState.currentIndex
    readonly property bool coverShown: WrapperState.startingUp

    // After every drawn state: an offline state sends the frame back to Home.
    onOfflineChanged: WrapperState.stateDrawn(offline)
    onCurrentIndexChanged: WrapperState.stateDrawn(offline)
    Connections {
        target: root.viewModel
        ignoreUnknownSignals: true
        function onChanged() { WrapperState.stateDrawn(root.offline) }
    }

    function openAddress(address) {
        const target = root.opener ? root.opener : Links
        target.open(address)
    }

    // The background, scaled to cover the window and aligned at (-0.4, 0): the crop keeps a
    // point left of the picture's centre in view.
    Item {
        id: background
        anchors.fill: parent
        clip: true
        Image {
            id: backgroundImage
            objectName: "backgroundImage"
            source: Assets.bg
            readonly property real cover: implicitWidth > 0 && implicitHeight > 0
                ? Math.max(background.width / implicitWidth, background.height / implicitHeight) : 1
            width: implicitWidth * cover
            height: implicitHeight * cover
            x: (background.width - width) * (1 - 0.4) / 2
            y: (background.height - height) / 2
            smooth: true
        }
    }

    // Loads the pictures of the frame and the play button into the image cache, one after the
    // other; nothing waits for it.
    Item {
        id: preloader
        visible: false
        property int loaded: 0
        Repeater {
            model: Assets.preloadOrder
            Image {
                required property url modelData
                required property int index
                source: index <= preloader.loaded ? modelData : ""
                onStatusChanged: {
                    if (status === Image.Ready || status === Image.Error)
                        preloader.loaded = Math.max(preloader.loaded, index + 1)
                }
            }
        }
    }

    // Until the view model is set up, a plain white page.
    Rectangle {
        anchors.fill: parent
        color: "white"
        visible: !root.inited
    }

    // The pages and the tab bar exist once the model is set up; the Schedule page, selected at
    // start, is laid out first.
    Loader {
        id: pageLoader
        objectName: "pageLoader"
        anchors.fill: parent
        active: root.inited
        sourceComponent: Component {
            Item {
                id: page
                anchors.fill: parent

                Item {
                    id: appBar
                    objectName: "appBar"
                    y: Math.max(FigmaSizer.paddingTop, 20 * root.s) + 10 * root.s
                    width: FigmaSizer.width
                    height: Math.max(56, titleColumn.implicitHeight, globeButton.height)
                    readonly property real sideMargin: root.bo + root.s

                    Column {
                        id: titleColumn
                        anchors.centerIn: parent
                        Text {
                            objectName: "appNameText"
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: Texts.appName.toUpperCase()
                            font.pixelSize: 25 * root.s
                            font.weight: 800
                            lineHeight: 0.9
                            color: CustomTheme.textColor
                        }
                        Text {
                            objectName: "radioText"
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: Texts.radio.toLowerCase()
                            font.pixelSize: CustomTheme.appBarTitleSize
                            lineHeight: 1.0
                            color: CustomTheme.textColor
                        }
                    }

                    RoundButton {
                        id: globeButton
                        objectName: "globeButton"
                        anchors.right: parent.right
                        anchors.rightMargin: appBar.sideMargin
                        anchors.verticalCenter: parent.verticalCenter
                        width: 35 * root.s
                        height: 35 * root.s
                        padding: 0
                        flat: true
                        focusPolicy: Qt.TabFocus
                        Accessible.name: Links.stationSite
                        background: Item {}
                        contentItem: Item {
                            SvgPicture {
                                anchors.centerIn: parent
                                source: Assets.globe
                                pictureWidth: 40 * root.s
                                width: pictureWidth
                                height: implicitHeight
                            }
                        }
                        onClicked: root.openAddress(Links.stationSite)
                    }
                }

                Item {
                    id: pages
                    objectName: "pages"
                    anchors.top: appBar.bottom
                    anchors.topMargin: 20 * root.s
                    anchors.bottom: tabBar.top
                    width: parent.width

                    // Both pages stay alive; only the selected one is shown. The tabs change only
                    // through the tab bar or the program, never by swiping.
                    HomeScreen {
                        objectName: "homePage"
                        anchors.fill: parent
                        visible: root.currentIndex === 0
                        viewModel: root.viewModel
                        opener: root.opener
                    }
                    ScheduleScreen {
                        objectName: "schedulePage"
                        anchors.fill: parent
                        visible: root.currentIndex === 1
                        viewModel: root.viewModel
                    }
                }

                CustomTabBar {
                    id: tabBar
                    objectName: "tabBar"
                    anchors.bottom: parent.bottom
                    anchors.horizontalCenter: parent.horizontalCenter
                    controller: WrapperState
                    offline: root.offline
                    viewModel: root.viewModel
                }
            }
        }
    }

    // The start-up cover: white, in front of everything, until the first updateState.
    Rectangle {
        objectName: "startupCover"
        anchors.fill: parent
        color: "white"
        visible: root.coverShown
        z: 10
    }
}
