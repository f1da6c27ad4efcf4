import QtQuick
import QtQuick.Controls.Basic
import Velmora

// The Schedule tab's strip of day buttons, laid out from the right: button i is for the day at
// position d − 1 − i, the current day at the right end. In portrait it is as wide as its buttons
// (at most `maxWidth`) and keeps a margin of the base offset on its right; in landscape it takes
// `maxWidth`. A press on a day button emits `selectDay` with the day's position.
Item {
    id: root

    // The `date` of each day of the configuration, in order; the last one is the current day.
    property var dayDates: []
    property int selectedDayIndex: -1
    property real maxWidth: 0

    signal selectDay(int index)

    readonly property real s: FigmaSizer.scale
    readonly property bool landscape: FigmaSizer.isLandscape
    readonly property int dayCount: dayDates.length
    readonly property real rightInset: landscape ? 0 : FigmaSizer.baseOffset

    // The day's label: today's in capitals, another day's date as the station gives it.
    function dayLabel(position) {
        return position === dayCount - 1 ? Texts.today.toUpperCase() : dayDates[position]
    }
    // The selected day's label (the name of its list); empty while none is.
    readonly property string selectedDayLabel: selectedDayIndex >= 0 && selectedDayIndex < dayCount
                                               ? dayLabel(selectedDayIndex) : ""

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

    objectName: "dayStrip"
    width: landscape ? maxWidth : Math.min(dayRow.width + rightInset, maxWidth)
    height: 44 * s

    Flickable {
        id: dayList
        objectName: "dayList"
        anchors.fill: parent
        anchors.rightMargin: root.rightInset
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.DragAndOvershootBounds
        contentWidth: Math.max(dayRow.width, width)
        contentHeight: height
        clip: true

        // Opens at its right end, and keeps its distance from the right end when the strip or
        // its content changes width.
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

                // A radio button (its type gives it the role), checked while selected: the
                // state, not a press, sets it.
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
                    onClicked: root.selectDay(position)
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

                    contentItem: Text {
                        id: dayText
                        // Keycap emoji in the station's dates as the keycap font's characters;
                        // screen readers get the date (the button's name).
                        text: KeycapText.shown(dayButton.text)
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        font.pixelSize: Math.round(11.89 * root.s)
                        font.weight: Font.Bold
                        color: dayButton.selected ? CustomTheme.lightTextColor
                                                  : CustomTheme.dayTextColor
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
                        // A screen reader's Toggle selects the day too.
                        Clickable {
                            control: dayButton
                            toggles: true
                        }
                    }
                }
            }
        }
    }
}
