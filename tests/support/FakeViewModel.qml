import QtQuick
import Velmora
import VelmoraTest

// Stands in for HomeViewModel: the same properties, and the invokables record their calls.
QtObject {
    property bool isInited: true
    property bool isOffline: false
    property bool isLoadingTimeline: false
    property string title: ""
    property bool isPlaying: false
    property bool isBestQuality: true
    property bool isConnecting: false
    property string telegram: ""
    property string viber: ""
    property string whatsapp: ""
    property var dayDates: []
    property int selectedDayIndex: -1
    property ScheduleListModel schedule: ScheduleFixture {}
    property int volume: 100
    property bool muted: false

    property var calls: []

    function togglePlay() { calls = calls.concat([["togglePlay"]]) }
    function pausePlay() { calls = calls.concat([["pausePlay"]]) }
    function toggleQuality(isBestQuality) { calls = calls.concat([["toggleQuality", isBestQuality]]) }
    function selectDay(index) { calls = calls.concat([["selectDay", index]]) }
    function stepVolume(notches) { calls = calls.concat([["stepVolume", notches]]) }
    function toggleMute() { calls = calls.concat([["toggleMute"]]) }

    // The dates of `count` days, the last one the current day: "10.12", "11.12", ...
    function week(count) {
        const result = []
        for (let i = 0; i < count; ++i)
            result.push((10 + i) + ".12")
        return result
    }
    // `count` entries in file order: "Entry 0" at 00:00, "Entry 1" at 01:00, ...
    function entries(count) {
        const result = []
        for (let i = 0; i < count; ++i)
            result.push({ name: "Entry " + i, startTime: (i < 10 ? "0" : "") + i + ":00" })
        return result
    }
}
