import QtQuick
import QtQuick.Controls.Basic
import Velmora

// The Schedule tab: the strip of day buttons (DayStrip), the current day at the right end, and
// below it the selected day's entries (ProgrammeRow), the latest first, in a panel no wider than
// 2.2 times its height; placeholders (PlaceholderRow) while the day loads. A press on a day button
// emits `selectDay` with the day's position.
Item {
    id: root

    // The `date` of each day of the configuration, in order; the last one is the current day.
    property var dayDates: []
    property int selectedDayIndex: -1
    // While a day is loading the panel shows placeholders instead of `schedule`'s rows.
    property bool loading: false
    // The selected day's entries, latest first (roles `name` and `startTime`).
    property ScheduleListModel schedule: null
    // Called when the frame must draw anew after the panel took a new width.
    property var updateState: function () { WrapperState.updateState() }

    signal selectDay(int index)

    readonly property real s: FigmaSizer.scale
    readonly property real bo: FigmaSizer.baseOffset
    readonly property bool landscape: FigmaSizer.isLandscape

    readonly property int dayCount: dayDates.length
    // The current day is selected: its first row carries the now-playing label.
    readonly property bool currentDaySelected: dayCount > 0 && selectedDayIndex === dayCount - 1
    readonly property int placeholderCount: 100

    // One phase for every placeholder's highlight: 0 → 1 sweeps it from left to right.
    property real shimmerPhase: 0
    readonly property bool shimmerRunning: shimmer.running

    NumberAnimation on shimmerPhase {
        id: shimmer
        from: 0
        to: 1
        duration: 1500
        loops: Animation.Infinite
        running: root.loading && root.visible && root.Window.window !== null
                 && root.Window.visibility !== Window.Hidden
                 && root.Window.visibility !== Window.Minimized
    }

    Column {
        anchors.fill: parent

        Item {
            width: 1
            height: 14 * root.s
        }

        DayStrip {
            id: strip
            anchors.horizontalCenter: parent.horizontalCenter
            maxWidth: root.width
            dayDates: root.dayDates
            selectedDayIndex: root.selectedDayIndex
            onSelectDay: (index) => root.selectDay(index)
        }

        Item {
            width: 1
            height: 1.4 * root.s
        }

        MaxProportion {
            id: panelArea
            objectName: "panelArea"
            width: root.width
            height: root.height - 14 * root.s - strip.height - 1.4 * root.s
            minRatio: 0
            maxRatio: 2.2
            updateState: root.updateState

            Item {
                // The panel box: a margin of bo left, top and right; the top corners rounded.
                Item {
                    id: panel
                    objectName: "panel"
                    anchors.fill: parent
                    anchors.leftMargin: root.bo
                    anchors.rightMargin: root.bo
                    anchors.topMargin: root.bo
                    clip: true

                    Rectangle {
                        objectName: "panelTint"
                        width: parent.width
                        height: parent.height + radius
                        radius: 20
                        color: CustomTheme.panelTintColor
                    }

                    FocusRing {
                        control: rows
                        anchors.margins: 0
                        radius: 20
                    }

                    CustomKeepAlive {
                        anchors.fill: parent
                        anchors.topMargin: 20 * root.s
                        anchors.leftMargin: root.landscape ? root.bo : 0
                        anchors.rightMargin: root.landscape ? root.bo : 0

                        flickable: rows

                        // The entries. The model resets only when they change, so a new state
                        // with the same entries keeps the list where the listener scrolled it.
                        ListView {
                            id: rows
                            objectName: "rows"
                            visible: !root.loading
                            spacing: 10 * root.s
                            boundsBehavior: Flickable.DragAndOvershootBounds
                            clip: true
                            // Reached by Tab after the days; the arrow keys go from row to row.
                            activeFocusOnTab: count > 0 && !root.loading
                            keyNavigationEnabled: true
                            // Reached with no current row (the rows came after the list was
                            // made): the first one is current.
                            onActiveFocusChanged: if (activeFocus && currentIndex < 0 && count > 0)
                                                      currentIndex = 0
                            Accessible.role: Accessible.List
                            Accessible.name: strip.selectedDayLabel
                            model: root.schedule
                            delegate: ProgrammeRow {
                                marked: index === 0 && root.currentDaySelected
                            }
                        }

                        // While a day is loading screen readers hear its list, busy.
                        LoadingList {
                            objectName: "loadingList"
                            visible: root.loading
                            name: rows.Accessible.name
                            Accessible.name: name
                        }

                        // While a day is loading: shimmering placeholders in its place.
                        Loader {
                            objectName: "placeholders"
                            active: root.loading
                            visible: active
                            sourceComponent: ListView {
                                objectName: "placeholderRows"
                                // Screen readers hear the busy list instead.
                                Accessible.ignored: true
                                spacing: 10 * root.s
                                boundsBehavior: Flickable.DragAndOvershootBounds
                                clip: true
                                model: root.placeholderCount
                                delegate: PlaceholderRow {
                                    phase: root.shimmerPhase
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
