import QtQuick
import QtQuick.Controls.Basic
import Velmora

// The Schedule tab: a strip of day buttons, the current day at the right end, and below it the
// selected day's entries, the latest first, in a panel no wider than 2.2 times its height. A
// press on a day button emits `selectDay` with the day's position.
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

    function dayLabel(position) {
        return position === dayCount - 1 ? Texts.today.toUpperCase() : dayDates[position]
    }

    // The strip is one Tab stop, the selected day (today's while none is): Left and Right go to
    // the neighbouring day, Home and End to the first and the last, and select it.
    readonly property int tabStopDay: selectedDayIndex >= 0 && selectedDayIndex < dayCount
                                      ? selectedDayIndex : dayCount - 1
    function stepToDay(position) {
        if (position < 0 || position >= dayCount)
            return
        const button = dayRepeater.itemAt(dayCount - 1 - position)
        if (button)
            button.forceActiveFocus(Qt.TabFocusReason)
        if (position !== selectedDayIndex)
            selectDay(position)
    }

    Column {
        anchors.fill: parent

        Item {
            width: 1
            height: 14 * root.s
        }

        // The day strip, laid out from the right: button i is for the day at position d − 1 − i.
        Item {
            id: strip
            objectName: "dayStrip"
            readonly property real rightInset: root.landscape ? 0 : root.bo
            anchors.horizontalCenter: parent.horizontalCenter
            width: root.landscape ? root.width
                                  : Math.min(dayRow.width + rightInset, root.width)
            height: 44 * root.s

            Flickable {
                id: dayList
                objectName: "dayList"
                anchors.fill: parent
                anchors.rightMargin: strip.rightInset
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.DragAndOvershootBounds
                contentWidth: Math.max(dayRow.width, width)
                contentHeight: height
                clip: true

                // Opens at its right end, and keeps its distance from the right end when the
                // strip or its content changes width.
                property real fromRight: 0
                // Scrolls so that `item`, a day button, is wholly in view.
                function showItem(item) {
                    const left = item.mapToItem(dayRow, 0, 0).x + dayRow.x
                    if (left < contentX)
                        contentX = left
                    else if (left + item.width > contentX + width)
                        contentX = left + item.width - width
                    fromRight = Math.max(0, contentWidth - width - contentX)
                }
                function _keepRight() {
                    contentX = Math.max(0, contentWidth - width - fromRight)
                }
                onMovementEnded: fromRight = Math.max(0, contentWidth - width - contentX)
                onContentWidthChanged: _keepRight()
                onWidthChanged: _keepRight()

                Row {
                    id: dayRow
                    objectName: "dayGroup"
                    x: dayList.contentWidth - width
                    anchors.verticalCenter: parent.verticalCenter
                    layoutDirection: Qt.RightToLeft
                    spacing: 5
                    // Screen readers hear the days as one group of choices.
                    Accessible.role: Accessible.Grouping
                    Accessible.name: Texts.days

                    Repeater {
                        id: dayRepeater
                        model: root.dayCount

                        // A radio button (its type gives it the role), checked while selected:
                        // the state, not a press, sets it.
                        RadioButton {
                            id: dayButton
                            readonly property int position: root.dayCount - 1 - index
                            readonly property bool selected: position === root.selectedDayIndex
                            objectName: "day_" + position
                            text: root.dayLabel(position)
                            implicitWidth: Math.max(102 * root.s, dayText.implicitWidth + 32 * root.s)
                            implicitHeight: 30 * root.s
                            padding: 0
                            checkable: false
                            autoExclusive: false
                            checked: selected
                            indicator: null
                            focusPolicy: position === root.tabStopDay ? Qt.TabFocus : Qt.NoFocus
                            Accessible.name: text
                            Accessible.checkable: true
                            Accessible.checked: selected
                            Accessible.selected: selected
                            Accessible.onPressAction: clicked()
                            Accessible.onToggleAction: clicked()
                            onClicked: root.selectDay(position)
                            Keys.onReturnPressed: clicked()
                            Keys.onEnterPressed: clicked()
                            Keys.onLeftPressed: root.stepToDay(position - 1)
                            Keys.onRightPressed: root.stepToDay(position + 1)
                            Keys.onPressed: (event) => {
                                if (event.key === Qt.Key_Home) {
                                    root.stepToDay(0)
                                    event.accepted = true
                                } else if (event.key === Qt.Key_End) {
                                    root.stepToDay(root.dayCount - 1)
                                    event.accepted = true
                                }
                            }
                            // A day reached by Tab scrolls into view.
                            onActiveFocusChanged: if (activeFocus) dayList.showItem(dayButton)

                            PointingHand {}

                            contentItem: Text {
                                id: dayText
                                // Keycap emoji in the station's dates as the keycap font's
                                // characters; screen readers get the date (the button's name).
                                text: KeycapText.shown(dayButton.text)
                                textFormat: Text.PlainText
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                font.pixelSize: Math.round(11.89 * root.s)
                                font.weight: Font.Bold
                                color: dayButton.selected ? CustomTheme.lightTextColor : CustomTheme.dayTextColor
                            }
                            background: Rectangle {
                                radius: 130
                                color: dayButton.selected ? CustomTheme.textColor : CustomTheme.washColor

                                Rectangle {
                                    // the outline, set in from the pill's edge
                                    objectName: "outline"
                                    visible: !dayButton.selected
                                    anchors.fill: parent
                                    anchors.margins: 1.5
                                    radius: Math.min(width, height) / 2
                                    color: CustomTheme.clearColor
                                    border.width: 1
                                    border.color: CustomTheme.outlineColor
                                }
                                TextButtonOverlay {
                                    control: dayButton
                                }
                                FocusRing {
                                    control: dayButton
                                }
                            }
                        }
                    }
                }
            }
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
                            Accessible.name: root.selectedDayIndex >= 0 && root.selectedDayIndex < root.dayCount
                                             ? root.dayLabel(root.selectedDayIndex) : ""
                            model: root.schedule
                            delegate: entryRow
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
                                delegate: placeholderRow
                            }
                        }
                    }
                }
            }
        }
    }

    // A shimmering placeholder shown while a day is loading.
    Component {
        id: placeholderRow

        Item {
            width: ListView.view.width
            height: 38 * 1.1 * root.s

            Rectangle {
                id: placeholderBox
                objectName: "placeholder"
                width: 200
                height: parent.height
                radius: 36
                // The box's white is painted over by the shimmer: black at 15 %, with a
                // highlight of black at 12 % sweeping from left to right.
                readonly property real baseAlpha: 0.15
                readonly property real highlightAlpha: 0.12
                readonly property real spread: 0.3
                // The highlight's centre travels from just off the left edge to just off the right.
                readonly property real centre: -spread + root.shimmerPhase * (1 + 2 * spread)

                function colourAt(position) {
                    const t = Math.max(0, 1 - Math.abs(position - centre) / spread)
                    return CustomTheme.withOpacity(CustomTheme.shimmerColor,
                                                   baseAlpha + (highlightAlpha - baseAlpha) * t)
                }
                function clamped(position) {
                    return Math.max(0, Math.min(1, position))
                }

                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: placeholderBox.colourAt(0) }
                    GradientStop {
                        readonly property real at: placeholderBox.clamped(placeholderBox.centre - placeholderBox.spread)
                        position: at
                        color: placeholderBox.colourAt(at)
                    }
                    GradientStop {
                        readonly property real at: placeholderBox.clamped(placeholderBox.centre)
                        position: at
                        color: placeholderBox.colourAt(at)
                    }
                    GradientStop {
                        readonly property real at: placeholderBox.clamped(placeholderBox.centre + placeholderBox.spread)
                        position: at
                        color: placeholderBox.colourAt(at)
                    }
                    GradientStop { position: 1; color: placeholderBox.colourAt(1) }
                }
            }
        }
    }

    // A schedule row, with the now-playing label above the first row of the current day.
    Component {
        id: entryRow

        Column {
            id: entryColumn
            required property int index
            required property string name
            required property string startTime
            readonly property bool marked: index === 0 && root.currentDaySelected
            objectName: "row"
            width: ListView.view.width
            spacing: 10 * root.s
            Accessible.role: Accessible.ListItem
            Accessible.name: (marked ? Texts.nowPlaying + ": " : "") + startTime + " " + name

            Item {
                objectName: "nowPlaying"
                visible: entryColumn.marked
                width: parent.width
                height: 32 * 1.1 * root.s

                Rectangle {
                    objectName: "nowPlayingBox"
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.bottom: parent.bottom
                    width: 130 * 1.1 * root.s
                    height: 22 * 1.1 * root.s
                    radius: 27
                    color: CustomTheme.nowPlayingColor

                    Text {
                        objectName: "nowPlayingText"
                        anchors.centerIn: parent
                        text: Texts.nowPlaying.toUpperCase()
                        textFormat: Text.PlainText
                        // The row's name says it.
                        Accessible.ignored: true
                        font.pixelSize: Math.round(11.89 * 1.1 * root.s)
                        font.weight: Font.Bold
                        color: CustomTheme.lightTextColor
                    }
                }
            }

            Rectangle {
                objectName: "rowBox"
                width: parent.width
                height: 38 * 1.2 * root.s
                radius: 36
                color: CustomTheme.pageColor

                // The row the arrow keys reached, while the list has the keyboard's focus. Drawn
                // on the row's edge: the list clips what lies outside its rows.
                FocusRing {
                    objectName: "rowFocusRing"
                    anchors.margins: 0
                    radius: height / 2
                    control: entryColumn.ListView.view
                    visible: entryColumn.ListView.isCurrentItem && control !== null
                             && control.activeFocus
                }

                Text {
                    objectName: "entryName"
                    anchors.left: parent.left
                    anchors.leftMargin: 15 * root.s
                    anchors.right: timePill.left
                    // A right-to-left name starts at the pill: 15 from it, as a left-to-right
                    // one starts 15 from the row's left end.
                    anchors.rightMargin: (effectiveHorizontalAlignment === Text.AlignRight ? 15 : 3)
                                         * root.s
                    anchors.verticalCenter: parent.verticalCenter
                    // Keycap emoji as the keycap font's characters; screen readers get the name,
                    // as part of the row's.
                    text: KeycapText.shown(entryColumn.name)
                    textFormat: Text.PlainText
                    Accessible.ignored: true
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font.pixelSize: Math.round(11.89 * 1.2 * root.s)
                    font.weight: Font.Bold
                    color: CustomTheme.textColor
                }

                Rectangle {
                    id: timePill
                    objectName: "timePill"
                    anchors.right: parent.right
                    anchors.rightMargin: 3 * root.s
                    anchors.verticalCenter: parent.verticalCenter
                    width: 64 * 1.2 * root.s
                    height: 32 * 1.2 * root.s
                    radius: 28
                    color: CustomTheme.timePillColor

                    Text {
                        objectName: "entryTime"
                        anchors.centerIn: parent
                        text: KeycapText.shown(entryColumn.startTime)
                        textFormat: Text.PlainText
                        Accessible.ignored: true
                        font.pixelSize: Math.round(11.89 * 1.2 * root.s)
                        font.weight: Font.Bold
                        color: CustomTheme.lightTextColor
                    }
                }
            }
        }
    }
}
