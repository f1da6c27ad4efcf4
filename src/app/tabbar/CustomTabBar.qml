import QtQuick
import QtQuick.Window
import QtQuick.Controls.Basic
import Velmora

// The tab bar at the bottom of the main frame: a pill with the Home and Schedule tabs and a
// raised marker on the selected one; in landscape the quality switch stands left of the pill.
// While offline the pill is lighter and a tap on Schedule leaves Home selected. The selected tab
// is the frame's (WrapperState).
Item {
    id: root

    property bool offline: false
    // The quality switch's position (landscape); flipping it emits `toggleQuality`.
    property bool isBestQuality: false

    signal toggleQuality(bool isBestQuality)

    readonly property real s: FigmaSizer.scale
    readonly property real bo: FigmaSizer.baseOffset
    readonly property bool landscape: FigmaSizer.isLandscape
    readonly property bool homeSelected: WrapperState.currentIndex === 0

    // Measures: a tall window has larger labels and a higher bar.
    readonly property real factor: FigmaSizer.isTallWindow ? 1.2 : 1.0
    readonly property real baseHeight: FigmaSizer.isTallWindow ? 90 : 63
    readonly property real barWidth: (landscape ? FigmaSizer.playlistItemListWidth2 : FigmaSizer.width)
                                     - 2 * bo
    readonly property real barHeight: (baseHeight + (homeSelected ? 42 : 62)) * s
    readonly property real pillWidth: landscape ? 348 * s : 492 * s - 2 * bo
    readonly property real stripWidth: landscape ? 740 * s : 492 * s - 2 * bo
    readonly property real stripHeight: 70 * s

    width: barWidth
    // In whole pixels of the screen: the Home page's quality band ends where the bar begins,
    // and a seam on half a pixel leaves a row of neither (seen with the software renderer).
    height: Math.round(barHeight * Screen.devicePixelRatio) / Screen.devicePixelRatio

    Rectangle {
        id: bar
        objectName: "bar"
        anchors.fill: parent
        color: root.homeSelected ? CustomTheme.clearColor : CustomTheme.tabBarTintColor
    }

    Item {
        id: strip
        objectName: "strip"
        anchors.horizontalCenter: parent.horizontalCenter
        y: root.homeSelected ? 0 : 20 * root.s
        width: root.stripWidth
        height: root.stripHeight

        // The upper half continues the quality band of the Home page in portrait.
        Rectangle {
            objectName: "stripBand"
            width: parent.width
            height: parent.height / 2
            color: CustomTheme.bandColor
            visible: root.homeSelected && !root.landscape
        }

        Row {
            anchors.fill: parent

            Item { width: 44 * root.s; height: 1; visible: root.landscape }
            Loader {
                active: root.landscape
                visible: active
                width: 304 * root.s
                height: root.stripHeight
                sourceComponent: ToggleQualityWidget {
                    objectName: "tabBarQualitySwitch"
                    width: 304 * root.s
                    heightFactor: 1.0
                    allCorners: true
                    value: root.isBestQuality
                    onToggled: (value) => root.toggleQuality(value)
                }
            }
            Item { width: 44 * root.s; height: 1; visible: root.landscape }

            Rectangle {
                id: pill
                objectName: "pill"
                width: root.pillWidth
                height: root.stripHeight
                radius: 43
                color: root.offline ? CustomTheme.tabPillOfflineColor : CustomTheme.tabPillColor
                // The tabs, as screen readers hear them: page tabs in a list of tabs.
                Accessible.role: Accessible.PageTabList

                readonly property real tabWidth: width / 2

                // The raised marker of the selected tab: the tab less 5 on every side.
                Item {
                    id: indicator
                    objectName: "indicator"
                    x: (root.homeSelected ? 0 : pill.tabWidth) + 5 * root.s
                    y: 5 * root.s
                    width: pill.tabWidth - 10 * root.s
                    height: pill.height - 10 * root.s

                    TabBarShadow {
                        anchors.fill: parent
                        s: root.s
                    }
                }

                Repeater {
                    model: [Texts.home, Texts.playlist]
                    // A tab button: its type is what gives it the page-tab role.
                    TabButton {
                        id: tab
                        required property int index
                        required property string modelData
                        objectName: index === 0 ? "homeTab" : "scheduleTab"
                        x: index * pill.tabWidth
                        width: pill.tabWidth
                        height: pill.height
                        padding: 0
                        focusPolicy: Qt.TabFocus
                        checkable: false
                        Accessible.name: modelData
                        Accessible.selected: index === (root.homeSelected ? 0 : 1)

                        // Hover, press and focus show on the tab's own part of the pill, the
                        // marker's shape.
                        background: Item {
                            Clickable {
                                control: tab
                                anchors.margins: 5 * root.s
                                radius: 51
                            }
                        }
                        contentItem: Text {
                            text: modelData.toUpperCase()
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            font.pixelSize: 15 * root.factor * root.s
                            font.weight: 700
                            color: CustomTheme.textColor
                        }
                        onClicked: WrapperState.selectTab(index, root.offline)
                    }
                }
            }
        }
    }
}
