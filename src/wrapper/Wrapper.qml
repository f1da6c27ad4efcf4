import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Window
import Velmora

// The main frame: the background picture, the app bar with the station's name and the web-site
// button, the two tab pages (Home and Schedule) and the tab bar. It is the one view that reads the
// home view model: the pages and the tab bar below take plain values from it and send its events
// back. The window stays white under a cover until the schedule list has been laid out once (see
// WrapperState).
Item {
    id: root

    // The HomeViewModel (in tests, an object of the same shape).
    required property QtObject viewModel

    // Space plays or pauses from anywhere in the window: a focused control that takes Space
    // itself (a button, the switch) keeps it, the rest reaches the frame.
    focus: true
    Keys.onSpacePressed: (event) => {
        if (!event.isAutoRepeat)
            root.viewModel.togglePlay()
    }

    readonly property real s: FigmaSizer.scale
    readonly property real bo: FigmaSizer.baseOffset
    readonly property bool inited: viewModel.isInited
    readonly property bool offline: viewModel.isOffline
    readonly property int currentIndex: WrapperState.currentIndex
    // The cover also stays until the large pictures have been decoded once, off the GUI thread
    // (the background here, the fish on Home), so that the first frame shows them.
    // Once true it stays: the pictures' `settled` never turns back, and the pages, once made,
    // stay.
    readonly property bool picturesLoaded: backgroundImage.settled && pageLoader.item !== null
                                           && pageLoader.item.picturesLoaded
    readonly property bool coverShown: WrapperState.startingUp || !picturesLoaded

    // An offline state, or Schedule selected while offline, sends the frame back to Home after
    // the frame.
    onOfflineChanged: WrapperState.stateDrawn(offline)
    onCurrentIndexChanged: WrapperState.stateDrawn(offline)

    // The background, scaled to cover the window and aligned at (-0.4, 0): the crop keeps a
    // point left of the picture's centre in view. Decoded at the size it is shown.
    Item {
        id: background
        anchors.fill: parent
        clip: true
        BitmapPicture {
            id: backgroundImage
            objectName: "backgroundImage"
            source: Assets.bg
            readonly property real cover: natural.width > 0 && natural.height > 0
                ? Math.max(background.width / natural.width, background.height / natural.height) : 1
            width: natural.width * cover
            height: natural.height * cover
            x: (background.width - width) * (1 - 0.4) / 2
            y: (background.height - height) / 2
            offThreadFirst: true
        }
    }

    // Until the view model is set up, a plain white page.
    Rectangle {
        anchors.fill: parent
        color: CustomTheme.pageColor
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
                readonly property bool picturesLoaded: homePage.picturesLoaded

                Item {
                    id: appBar
                    objectName: "appBar"
                    y: Math.max(FigmaSizer.paddingTop, 20 * root.s) + 10 * root.s
                    width: FigmaSizer.width
                    height: Math.max(56, titleColumn.implicitHeight, globeLink.height)
                    readonly property real sideMargin: root.bo + root.s

                    Column {
                        id: titleColumn
                        objectName: "appTitle"
                        anchors.centerIn: parent
                        // The station's name, one heading for the two lines.
                        Accessible.role: Accessible.Heading
                        Accessible.name: Texts.appName + " " + Texts.radio.toLowerCase()
                        Text {
                            objectName: "appNameText"
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: Texts.appName.toUpperCase()
                            Accessible.ignored: true
                            font.pixelSize: 25 * root.s
                            font.weight: 800
                            lineHeight: 0.9
                            color: CustomTheme.textColor
                        }
                        Text {
                            objectName: "radioText"
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: Texts.radio.toLowerCase()
                            Accessible.ignored: true
                            font.pixelSize: CustomTheme.appBarTitleSize
                            lineHeight: 1.0
                            color: CustomTheme.textColor
                        }
                    }

                    // The site button, heard as a link named for the site. A control's own
                    // type decides its accessible role, and no control type is a link: the role,
                    // the keyboard's focus, the keys and the actions are this item's (Space too),
                    // the button inside draws and takes the pointer.
                    Item {
                        id: globeLink
                        objectName: "globeLink"
                        anchors.right: parent.right
                        anchors.rightMargin: appBar.sideMargin
                        anchors.verticalCenter: parent.verticalCenter
                        width: 35 * root.s
                        height: 35 * root.s
                        activeFocusOnTab: true
                        Accessible.role: Accessible.Link
                        Accessible.name: Texts.stationSite
                        Accessible.description: Links.stationSite
                        Accessible.focusable: true
                        Accessible.focused: activeFocus

                        RoundButton {
                            id: globeButton
                            objectName: "globeButton"
                            anchors.fill: parent
                            padding: 0
                            flat: true
                            focusPolicy: Qt.NoFocus
                            Accessible.ignored: true
                            Accessible.name: globeLink.Accessible.name
                            // Round: the corners of the box do not act.
                            containmentMask: CircleMask {
                                width: globeButton.width
                                height: globeButton.height
                            }

                            NameToolTip {
                                control: globeButton
                            }

                            background: Rectangle {
                                radius: width / 2
                                color: CustomTheme.clearColor
                                Clickable {
                                    control: globeButton
                                    focusItem: globeLink
                                }
                            }
                            contentItem: Item {
                                SvgPicture {
                                    anchors.centerIn: parent
                                    source: Assets.globe
                                    pictureWidth: 40 * root.s
                                    width: pictureWidth
                                    height: implicitHeight
                                }
                            }
                            onClicked: Links.open(Links.stationSite)
                        }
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
                        id: homePage
                        objectName: "homePage"
                        anchors.fill: parent
                        visible: root.currentIndex === 0
                        title: root.viewModel.title
                        isPlaying: root.viewModel.isPlaying
                        isOffline: root.offline
                        isConnecting: root.viewModel.isConnecting
                        isBestQuality: root.viewModel.isBestQuality
                        telegram: root.viewModel.telegram
                        viber: root.viewModel.viber
                        whatsapp: root.viewModel.whatsapp
                        onTogglePlay: root.viewModel.togglePlay()
                        onPausePlay: root.viewModel.pausePlay()
                        volume: root.viewModel.volume
                        muted: root.viewModel.muted
                        onStepVolume: (notches) => root.viewModel.stepVolume(notches)
                        onToggleMute: root.viewModel.toggleMute()
                        onToggleQuality: (isBestQuality) => root.viewModel.toggleQuality(isBestQuality)
                    }
                    ScheduleScreen {
                        objectName: "schedulePage"
                        anchors.fill: parent
                        visible: root.currentIndex === 1
                        dayDates: root.viewModel.dayDates
                        selectedDayIndex: root.viewModel.selectedDayIndex
                        loading: root.viewModel.isLoadingTimeline
                        schedule: root.viewModel.schedule
                        onSelectDay: (index) => root.viewModel.selectDay(index)
                    }
                }

                CustomTabBar {
                    id: tabBar
                    objectName: "tabBar"
                    anchors.bottom: parent.bottom
                    anchors.horizontalCenter: parent.horizontalCenter
                    offline: root.offline
                    isBestQuality: root.viewModel.isBestQuality
                    onToggleQuality: (isBestQuality) => root.viewModel.toggleQuality(isBestQuality)
                }
            }
        }
    }

    // The first frame without the cover shows the first page: what waited for it may start
    // (FirstPageLatch).
    property bool firstPageDrawn: false
    Connections {
        target: root.Window.window
        enabled: !root.coverShown && !root.firstPageDrawn
        function onFrameSwapped() {
            root.firstPageDrawn = true
            FirstPageLatch.open()
        }
    }

    // The start-up cover: white, in front of everything, until the first updateState and the
    // first decoding of the large pictures.
    Rectangle {
        objectName: "startupCover"
        anchors.fill: parent
        color: CustomTheme.pageColor
        visible: root.coverShown
        z: 10
    }
}
