import QtQuick
import QtTest
import Velmora
import VelmoraTest

TestCase {
    id: testCase
    name: "Wrapper"
    width: 532
    height: 768
    when: windowShown
    // Shown, so that the items under test take taps.
    visible: true

    RecordingOpener { id: recordingOpener }

    Component {
        id: frameComponent
        FigmaSizerBuilder {
            id: builder
            property alias frame: frame
            property alias model: fakeModel
            width: testCase.width
            height: testCase.height
            // Not set up yet; a title and a loaded day to show once it is.
            FakeViewModel {
                id: fakeModel
                isInited: false
                title: "Ранкове шоу"
                dayDates: ["14.12", "15.12"]
                selectedDayIndex: 1
                Component.onCompleted: schedule.load([{ name: "Новини", startTime: "08:00" }])
            }
            Wrapper {
                id: frame
                anchors.fill: parent
                viewModel: fakeModel
            }
        }
    }

    // When the test window last drew a frame, and how many it drew.
    property real lastFrameAt: 0
    property int frames: 0
    Connections {
        target: testCase.Window.window
        function onFrameSwapped() {
            testCase.lastFrameAt = Date.now()
            testCase.frames += 1
        }
    }

    function initTestCase() {
        recordingOpener.install()
    }

    function init() {
        WrapperState.reset()
        recordingOpener.clear()
    }

    // Waits up to 5 s for half a second in which the window draws nothing; fails without one.
    function settles() {
        tryVerify(() => Date.now() - testCase.lastFrameAt > 500, 5000, "the window keeps redrawing")
    }

    function makeFrame() {
        const builder = createTemporaryObject(frameComponent, testCase)
        verify(builder !== null)
        return builder
    }

    function test_whiteUntilInitedThenHomeAfterTheScheduleLayout() {
        const builder = makeFrame()
        const cover = findChild(builder.frame, "startupCover")
        verify(cover.visible)
        compare(cover.color, Qt.color("white"))
        compare(WrapperState.currentIndex, 1)
        // Nothing of the page shows before the model is set up, even with the cover gone.
        compare(findChild(builder.frame, "appBar"), null)
        wait(50)
        verify(cover.visible)

        builder.model.isInited = true
        // The schedule panel lays itself out and calls updateState; Home is then selected.
        tryCompare(WrapperState, "startingUp", false)
        compare(WrapperState.currentIndex, 0)
        verify(!cover.visible)
        verify(findChild(builder.frame, "homePage").visible)
        verify(!findChild(builder.frame, "schedulePage").visible)
    }

    function test_updateStateActsAfterTheFrame() {
        makeFrame()
        WrapperState.updateState()
        WrapperState.updateState()
        // Not at once: after the current frame.
        verify(WrapperState.startingUp)
        compare(WrapperState.currentIndex, 1)
        tryCompare(WrapperState, "startingUp", false)
        compare(WrapperState.currentIndex, 0)
        // Later calls leave the selected tab alone.
        WrapperState.currentIndex = 1
        WrapperState.updateState()
        wait(20)
        compare(WrapperState.currentIndex, 1)
    }

    function test_offlineReturnsToHome() {
        const builder = makeFrame()
        builder.model.isInited = true
        tryCompare(WrapperState, "startingUp", false)
        WrapperState.currentIndex = 1
        builder.model.isOffline = true
        tryCompare(WrapperState, "currentIndex", 0)

        // While offline the Schedule tab can't be opened.
        const tabBar = findChild(builder.frame, "tabBar")
        mouseClick(findChild(tabBar, "scheduleTab"))
        compare(WrapperState.currentIndex, 0)
        wait(20)
        compare(WrapperState.currentIndex, 0)

        builder.model.isOffline = false
        mouseClick(findChild(tabBar, "scheduleTab"))
        compare(WrapperState.currentIndex, 1)
        wait(20)
        compare(WrapperState.currentIndex, 1)
    }

    function test_appBar() {
        const builder = makeFrame()
        builder.model.isInited = true
        tryCompare(WrapperState, "startingUp", false)
        const appBar = findChild(builder.frame, "appBar")
        compare(appBar.y, 20 + 10)
        compare(appBar.width, 532)
        const appName = findChild(builder.frame, "appNameText")
        compare(appName.text, Texts.appName.toUpperCase())
        compare(appName.font.family, "OpenSans") // the application's font
        compare(appName.font.pixelSize, 25)
        compare(appName.font.weight, 800)
        compare(appName.color, CustomTheme.textColor)
        const radio = findChild(builder.frame, "radioText")
        compare(radio.text, Texts.radio.toLowerCase())
        compare(radio.font.pixelSize, 20)

        const globe = findChild(builder.frame, "globeButton")
        compare(globe.width, 35)
        compare(globe.height, 35)
        // At the right end, inside a margin of bo + s.
        compare(globe.mapToItem(appBar, 0, 0).x + globe.width, 532 - (10 + 1))
        mouseClick(globe)
        compare(recordingOpener.opened, [Links.stationSite])
    }

    // Nothing redraws while nothing changes: a title that fits and a loaded schedule leave the
    // window still; a title too wide to fit, or placeholders on the shown tab, keep it drawing
    // until they go.
    function test_nothingRedrawsWhileNothingChanges() {
        const builder = makeFrame()
        builder.model.isInited = true
        tryCompare(WrapperState, "startingUp", false)
        settles()

        builder.model.title = "A title far too long to fit in the band of a window this narrow, so it scrolls"
        const scrolling = frames
        tryVerify(() => frames > scrolling + 10)
        builder.model.title = "Ранкове шоу"
        settles()

        WrapperState.currentIndex = 1
        builder.model.isLoadingTimeline = true
        const loading = frames
        tryVerify(() => frames > loading + 10)
        // Home shown: the placeholders can't be seen, and stop.
        WrapperState.currentIndex = 0
        settles()
        WrapperState.currentIndex = 1
        builder.model.isLoadingTimeline = false
        settles()
    }

    function test_backgroundCoversAlignedLeftOfCentre_data() {
        return [ { tag: "portrait", w: 532, h: 768 }, { tag: "landscape", w: 1280, h: 500 } ]
    }

    function test_backgroundCoversAlignedLeftOfCentre(data) {
        const builder = makeFrame()
        builder.width = data.w
        builder.height = data.h
        const image = findChild(builder.frame, "backgroundImage")
        tryCompare(image, "status", Image.Ready)
        const natural = Assets.naturalSize(Assets.bg)
        const scale = Math.max(data.w / natural.width, data.h / natural.height)
        compare(image.width, natural.width * scale)
        compare(image.height, natural.height * scale)
        verify(image.width >= data.w && image.height >= data.h)
        // Decoded at the shown width, up to the picture's own.
        compare(image.implicitWidth, Math.min(natural.width, Assets.decodeWidth(image.width)))
        compare(image.x, (data.w - image.width) * 0.3)
        compare(image.y, (data.h - image.height) / 2)
    }
}
