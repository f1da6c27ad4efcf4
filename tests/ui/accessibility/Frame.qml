import QtQuick
import Velmora

// The main frame with a stand-in view model that has a configuration and a loaded day.
FigmaSizerBuilder {
    property alias model: fakeModel

    QtObject {
        id: fakeModel
        property bool isInited: true
        property bool isOffline: false
        property bool isLoadingTimeline: false
        property string title: "Ранкове шоу"
        property bool isPlaying: false
        property bool isBestQuality: true
        property string telegram: "https://t.me/velmora"
        property string viber: "viber://chat?number=1"
        property string whatsapp: "whatsapp://send?phone=1"
        property var days: [{ date: "14.12", url: "/d1" }, { date: "15.12", url: "/d2" }]
        property int selectedDayIndex: 1
        property bool hasTimeline: true
        property var timeline: [{ name: "Новини", startTime: "08:00" }]
        function togglePlay() {}
        function toggleQuality(value) {}
        function selectDay(index) {}
    }
    Wrapper {
        anchors.fill: parent
        viewModel: fakeModel
    }
}
