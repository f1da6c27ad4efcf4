import QtQuick
import Velmora
import VelmoraTest

// The main frame with a stand-in view model that has a configuration and a loaded day.
FigmaSizerBuilder {
    property alias model: fakeModel

    FakeViewModel {
        id: fakeModel
        title: "Ранкове шоу"
        telegram: "https://t.me/velmora"
        viber: "viber://chat?number=1"
        whatsapp: "whatsapp://send?phone=1"
        dayDates: ["14.12", "15.12"]
        selectedDayIndex: 1
        Component.onCompleted: schedule.load([{ name: "Новини", startTime: "08:00" }])
    }
    Wrapper {
        anchors.fill: parent
        viewModel: fakeModel
    }
}
