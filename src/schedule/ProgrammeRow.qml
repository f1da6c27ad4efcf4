import QtQuick
import Velmora

// A row of the schedule: the programme's name and, at its right end, its start time in a pill.
// The current day's first row (`marked`) has the now-playing label above it. A delegate of a list
// of the schedule's entries (roles `name` and `startTime`); screen readers hear the row as one
// list item, its name the time and the programme's name.
Column {
    id: root

    required property int index
    required property string name
    required property string startTime
    property bool marked: false

    readonly property real s: FigmaSizer.scale

    objectName: "row"
    width: ListView.view.width
    spacing: 10 * s
    Accessible.role: Accessible.ListItem
    Accessible.name: (marked ? Texts.nowPlaying + ": " : "") + startTime + " " + name

    Item {
        objectName: "nowPlaying"
        visible: root.marked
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

        // The row the arrow keys reached, while the list has the keyboard's focus. Drawn on the
        // row's edge: the list clips what lies outside its rows.
        FocusRing {
            objectName: "rowFocusRing"
            anchors.margins: 0
            radius: height / 2
            control: root.ListView.view
            visible: root.ListView.isCurrentItem && control !== null && control.activeFocus
        }

        Text {
            objectName: "entryName"
            anchors.left: parent.left
            anchors.leftMargin: 15 * root.s
            anchors.right: timePill.left
            // A right-to-left name starts at the pill: 15 from it, as a left-to-right one starts
            // 15 from the row's left end.
            anchors.rightMargin: (effectiveHorizontalAlignment === Text.AlignRight ? 15 : 3)
                                 * root.s
            anchors.verticalCenter: parent.verticalCenter
            // Keycap emoji as the keycap font's characters; screen readers get the name, as part
            // of the row's.
            text: KeycapText.shown(root.name)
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
                text: KeycapText.shown(root.startTime)
                textFormat: Text.PlainText
                Accessible.ignored: true
                font.pixelSize: Math.round(11.89 * 1.2 * root.s)
                font.weight: Font.Bold
                color: CustomTheme.lightTextColor
            }
        }
    }
}
