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
        wait(50) // negative check: the cover stays
        verify(cover.visible)
        verify(!builder.frame.firstPageDrawn)

        builder.model.isInited = true
        // The schedule panel lays itself out and calls updateState; Home is then selected.
        tryCompare(WrapperState, "startingUp", false)
        compare(WrapperState.currentIndex, 0)
        tryCompare(cover, "visible", false)
        verify(findChild(builder.frame, "homePage").visible)
        verify(!findChild(builder.frame, "schedulePage").visible)
        // The frame after that reports the first page (what waited for it may start).
        tryVerify(() => builder.frame.firstPageDrawn, 5000, "the first page was reported")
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
        wait(20) // negative check: the tab stays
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
        wait(20) // negative check: the tab stays
        compare(WrapperState.currentIndex, 0)

        builder.model.isOffline = false
        mouseClick(findChild(tabBar, "scheduleTab"))
        compare(WrapperState.currentIndex, 1)
        wait(20) // negative check: the tab stays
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

    function shownFrame(w, h) {
        const builder = makeFrame()
        builder.width = w
        builder.height = h
        builder.model.isInited = true
        tryCompare(findChild(builder.frame, "startupCover"), "visible", false)
        return builder
    }

    // A window of its own, as large as a scale of 1.5 makes it (taller than the test's).
    Component {
        id: bigWindowComponent
        Window {
            property alias builder: bigBuilder
            Frame {
                id: bigBuilder
                anchors.fill: parent
            }
        }
    }

    // In portrait the tab bar's band continues the quality band of Home without a seam: no row
    // of the background between them, nor a darker row where both are drawn, also where the
    // bar's height is not a whole number of pixels (157.5 at 1.5, 87.5 at 0.8333).
    function test_noSeamUnderTheQualityBand_data() {
        return [
            { tag: "scale 1", w: 532, h: 768 },
            { tag: "scale 1.128", w: 600, h: 866 },
            { tag: "scale 1.5, bar 157.5 high", w: 798, h: 1152 },
            { tag: "scale 0.8333, bar 87.5 high", w: 450, h: 640 },
        ]
    }

    function test_noSeamUnderTheQualityBand(data) {
        // Without a frame: Windows holds a framed window within the screen, and the test desktop's
        // screen is 1080 high.
        const window = createTemporaryObject(bigWindowComponent, null,
                                             { width: data.w, height: data.h, flags: Qt.FramelessWindowHint })
        window.show()
        const builder = window.builder
        tryVerify(() => builder.width === data.w && builder.height === data.h)
        tryCompare(findChild(builder, "startupCover"), "visible", false, 10000)
        WrapperState.currentIndex = 0
        const quality = findChild(builder, "quality")
        const tabBar = findChild(builder, "tabBar")
        tryVerify(() => quality !== null && quality.visible && tabBar.height > 0, 5000)
        waitForRendering(builder)
        const image = grabImage(builder)
        const seam = tabBar.mapToItem(builder, 0, 0).y
        fuzzyCompare(quality.mapToItem(builder, 0, quality.height).y, seam, 1e-6)
        // Columns through both bands, clear of the switch, the caption and the tab pill's ends.
        const left = quality.mapToItem(builder, 0, 0).x
        let worst = 0, where = ""
        for (const x of [left + 4, left + 8, left + quality.width - 6]) {
            const px = Math.round(x)
            function brightness(y) {
                const c = image.pixel(px, y)
                return (c.r + c.g + c.b) / 3
            }
            const reference = (brightness(Math.floor(seam) - 4) + brightness(Math.floor(seam) + 3)) / 2
            for (let y = Math.floor(seam) - 2; y <= Math.floor(seam) + 2; ++y) {
                const off = Math.abs(brightness(y) - reference)
                if (off > worst) {
                    worst = off
                    where = "x " + px + ", row " + y + " (seam at " + seam + ")"
                }
            }
        }
        verify(worst < 0.05, "a line at " + where + ": " + worst)
    }

    // The background and the fish are decoded off the GUI thread at start; the cover stays until
    // both are there, so no frame shows the page without them. Later sizes decode them at once:
    // a resize never draws a frame without them either.
    function test_coverWaitsForThePictures() {
        const builder = makeFrame()
        const cover = findChild(builder.frame, "startupCover")
        const background = findChild(builder.frame, "backgroundImage")
        verify(background.asynchronous)
        let seen = null
        cover.visibleChanged.connect(() => {
            if (!cover.visible && seen === null) {
                const fish = findChild(builder.frame, "fish")
                seen = { background: background.status, fish: fish ? fish.status : -1,
                         startingUp: WrapperState.startingUp }
            }
        })
        builder.model.isInited = true
        tryVerify(() => seen !== null, 5000, "the cover went")
        compare(seen.background, Image.Ready)
        compare(seen.fish, Image.Ready)
        compare(seen.startingUp, false)

        const fish = findChild(builder.frame, "fish")
        verify(!fish.asynchronous && !background.asynchronous)
        const decoded = [fish.implicitWidth, background.implicitWidth]
        const statuses = []
        for (const image of [fish, background])
            image.statusChanged.connect(() => statuses.push(image.status))
        builder.width = 1400
        builder.height = 1000
        tryVerify(() => fish.implicitWidth > decoded[0] && background.implicitWidth > decoded[1],
                  5000, "larger pictures for the larger window")
        compare(statuses.indexOf(Image.Loading), -1, "a picture was missing while it loaded")
        verify(!cover.visible)
    }

    // While the window is hidden its size means nothing (a hidden maximized window on X11
    // reports its normal size): the pictures keep what they decoded, and showing the window
    // again at its old size decodes nothing.
    function test_hiddenWindowDecodesNothing() {
        const builder = shownFrame(1280, 800)
        const window = testCase.Window.window
        const pictures = [findChild(builder.frame, "backgroundImage"),
                          findChild(builder.frame, "fish"), findChild(builder.frame, "faceImage")]
        const decoded = pictures.map(image => image.implicitWidth)
        let loads = 0
        for (const image of pictures)
            image.implicitWidthChanged.connect(() => loads++)
        window.hide()
        try {
            builder.width = 360
            builder.height = 480
            wait(100) // negative check: nothing is decoded
            compare(loads, 0, "a picture was decoded for a hidden window")
            builder.width = 1280
            builder.height = 800
        } finally {
            window.show()
        }
        tryVerify(() => window.visibility !== Window.Hidden)
        wait(100) // negative check: nothing is decoded
        compare(loads, 0, "a picture was decoded again after showing")
        compare(pictures.map(image => image.implicitWidth), decoded)
        // A real change of size while shown still decodes at the new size.
        builder.width = 532
        builder.height = 768
        tryVerify(() => loads > 0, 5000, "no picture followed the new size")
    }

    // Everything that acts on a click shows a pointing hand; the text buttons show the theme's
    // overlay, black at 10 %, while hovered, pressed or focused from the keyboard, and only then;
    // a control reached by Tab shows the focus ring.
    function test_controlsAnswerThePointer_data() {
        return [
            { tag: "globe", name: "globeButton", focus: "globeLink", tab: 0, overlay: true },
            { tag: "messenger", name: "social_viber", tab: 0, overlay: true },
            // (its focus ring alone marks its focus: the face keeps its colours for the state)
            { tag: "play face", name: "face", tab: 0, overlay: true, focusOverlay: false },
            { tag: "quality band", name: "qualitySwitch", tab: 0, overlay: true },
            { tag: "Home tab", name: "homeTab", tab: 0, overlay: true },
            { tag: "Schedule tab", name: "scheduleTab", tab: 1, overlay: true },
            { tag: "day pill", name: "day_0", tab: 1, overlay: true },
        ]
    }

    function test_controlsAnswerThePointer(data) {
        const builder = shownFrame(532, 768)
        WrapperState.currentIndex = data.tab
        const control = findChild(builder.frame, data.name)
        verify(control !== null && control.visible)
        waitForRendering(builder)
        const hand = findChild(control, "pointingHand")
        compare(hand.cursorShape, Qt.PointingHandCursor)
        // The hand acts on the control itself, so it follows the control's shape (a mask too).
        compare(hand.parent, control)
        const overlay = findChild(control, "textButtonOverlay")
        const ring = findChild(control, "focusRing")
        verify(!ring.visible)
        if (!data.overlay) {
            compare(overlay, null)
        } else {
            compare(overlay.color, Qt.rgba(0, 0, 0, 0x1A / 255))
            verify(!overlay.visible)
            mouseMove(control)
            tryVerify(() => overlay.visible)
            mouseMove(builder, 2, 2)
            tryVerify(() => !overlay.visible)
            mousePress(control)
            verify(overlay.visible)
            mouseRelease(control)
            mouseMove(builder, 2, 2)
            tryVerify(() => !overlay.visible)
        }
        // A click gives no ring; Tab does (from elsewhere: a click focuses the quality band).
        verify(!ring.visible)
        // The item that takes the keyboard's focus (the globe's link holds its button).
        const focusTaker = data.focus ? findChild(builder.frame, data.focus) : control
        builder.forceActiveFocus()
        focusTaker.forceActiveFocus(Qt.TabFocusReason)
        verify(ring.visible)
        if (data.overlay)
            compare(overlay.visible, data.focusOverlay !== false)
    }

    // The play face and the globe are round: a press in the corners of their boxes does nothing.
    function test_roundButtonsTakeNoPressInTheirCorners_data() {
        return [
            { tag: "play face", name: "face" },
            { tag: "globe", name: "globeButton" },
        ]
    }

    function test_roundButtonsTakeNoPressInTheirCorners(data) {
        const builder = shownFrame(532, 768)
        const control = findChild(builder.frame, data.name)
        waitForRendering(builder)
        let clicks = 0
        const counter = () => { clicks += 1 }
        control.clicked.connect(counter)
        const w = control.width, h = control.height
        for (const corner of [[2, 2], [w - 2, 2], [2, h - 2], [w - 2, h - 2]]) {
            wait(Qt.styleHints.mouseDoubleClickInterval + 20) // no double click
            mouseClick(control, corner[0], corner[1])
        }
        compare(clicks, 0)
        // Just inside the circle, and its middle.
        wait(Qt.styleHints.mouseDoubleClickInterval + 20) // no double click
        mouseClick(control, w / 2 + 0.45 * w * Math.SQRT1_2, h / 2 + 0.45 * h * Math.SQRT1_2)
        wait(Qt.styleHints.mouseDoubleClickInterval + 20) // no double click
        mouseClick(control, w / 2, h / 2)
        compare(clicks, 2)
        control.clicked.disconnect(counter)
    }

    // Tab goes through the controls in reading order, and each acts on Space and on Enter.
    function test_tabOrder_data() {
        return [
            { tag: "Home, portrait", w: 532, h: 768, tab: 0, order: ["globeLink", "social_telegram",
              "social_viber", "social_whatsapp", "face", "qualitySwitch", "homeTab", "scheduleTab"] },
            { tag: "Home, landscape", w: 1280, h: 800, tab: 0, order: ["globeLink", "face",
              "social_telegram", "social_viber", "social_whatsapp", "qualitySwitch", "homeTab",
              "scheduleTab"] },
            // The day strip is one stop, the selected day.
            { tag: "Schedule, portrait", w: 532, h: 768, tab: 1, order: ["globeLink", "day_1",
              "rows", "homeTab", "scheduleTab"] },
        ]
    }

    function test_tabOrder(data) {
        const builder = shownFrame(data.w, data.h)
        WrapperState.currentIndex = data.tab
        waitForRendering(builder)
        builder.forceActiveFocus()
        // The focused item, named by itself or the nearest named item holding it; a list hands
        // its focus to its rows, which count as the list.
        function focused() {
            const start = testCase.Window.activeFocusItem
            for (let item = start; item; item = item.parent) {
                if (item.objectName === "rows")
                    return "rows"
            }
            let item = start
            while (item && item.objectName === "")
                item = item.parent
            return item ? item.objectName : ""
        }
        const seen = []
        for (let i = 0; i < data.order.length; ++i) {
            keyClick(Qt.Key_Tab)
            seen.push(focused())
        }
        compare(seen, data.order)
        // And round again.
        keyClick(Qt.Key_Tab)
        compare(focused(), data.order[0])
    }

    function test_keysAct_data() {
        return [
            { tag: "Space on the play face", name: "face", key: Qt.Key_Space, call: ["togglePlay"] },
            { tag: "Enter on the play face", name: "face", key: Qt.Key_Return, call: ["togglePlay"] },
            { tag: "Space on the quality band", name: "qualitySwitch", key: Qt.Key_Space,
              call: ["toggleQuality", false] },
            { tag: "Enter on a day", name: "day_0", key: Qt.Key_Return, tab: 1, call: ["selectDay", 0] },
            { tag: "Space on a day", name: "day_1", key: Qt.Key_Space, tab: 1, call: ["selectDay", 1] },
            // Space plays or pauses from anywhere a control does not take it itself.
            { tag: "Space on the list", name: "rows", key: Qt.Key_Space, tab: 1, call: ["togglePlay"] },
            { tag: "Space with no control focused", name: "", key: Qt.Key_Space, call: ["togglePlay"] },
            { tag: "Space on the Home tab", name: "homeTab", key: Qt.Key_Space, tab: 0 },
            { tag: "Space on a messenger", name: "social_viber", key: Qt.Key_Space, tab: 0 },
            { tag: "Space on the globe", name: "globeLink", key: Qt.Key_Space, tab: 0 },
        ]
    }

    function test_keysAct(data) {
        const builder = shownFrame(532, 768)
        WrapperState.currentIndex = data.tab || 0
        const control = data.name ? findChild(builder.frame, data.name) : builder.frame
        control.forceActiveFocus(Qt.TabFocusReason)
        keyClick(data.key)
        compare(builder.model.calls, data.call ? [data.call] : [])
    }

    // The icon-only buttons show their names after the usual delay while the pointer rests
    // on them, and hide them when it leaves.
    function test_iconButtonsShowTheirNames_data() {
        return [
            { tag: "globe", name: "globeButton", text: Texts.stationSite },
            { tag: "messenger", name: "social_telegram", text: "Telegram" },
        ]
    }

    function test_iconButtonsShowTheirNames(data) {
        const builder = shownFrame(532, 768)
        const button = findChild(builder.frame, data.name)
        const tip = findChild(button, "nameToolTip")
        verify(tip !== null)
        compare(tip.text, data.text)
        verify(tip.delay >= 500)
        mouseMove(button)
        wait(100) // negative check: not before its delay
        verify(!tip.visible)
        tryVerify(() => tip.visible, 3000)
        mouseMove(builder, 2, 2)
        tryVerify(() => !tip.visible, 3000)
    }

    function test_keysSelectTabsAndOpenTheSite() {
        const builder = shownFrame(532, 768)
        findChild(builder.frame, "scheduleTab").forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Space)
        compare(WrapperState.currentIndex, 1)
        findChild(builder.frame, "homeTab").forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Return)
        compare(WrapperState.currentIndex, 0)
        findChild(builder.frame, "globeLink").forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Return)
        compare(recordingOpener.opened, [Links.stationSite])
        keyClick(Qt.Key_Space)
        compare(recordingOpener.opened, [Links.stationSite, Links.stationSite])
    }

    // The media Play key presses the play face while the window has the focus, on either tab.
    // (Qt's key simulation knows no Pause or Play/Pause key: those shortcuts are checked by their
    // settings below.)
    function test_mediaKeys_data() {
        return [
            { tag: "Play, stopped", key: Qt.Key_MediaPlay, playing: false, calls: 1 },
            { tag: "Play, playing", key: Qt.Key_MediaPlay, playing: true, calls: 1 },
            { tag: "Play on the Schedule tab", key: Qt.Key_MediaPlay, playing: false, tab: 1, calls: 1 },
        ]
    }

    function test_mediaKeys(data) {
        const builder = shownFrame(532, 768)
        builder.model.isPlaying = data.playing
        WrapperState.currentIndex = data.tab || 0
        builder.forceActiveFocus()
        keyClick(data.key)
        compare(builder.model.calls.length, data.calls)
        if (data.calls)
            compare(builder.model.calls[0], ["togglePlay"])
    }

    // The volume while the window has the focus: + and − (or Ctrl+Up and Ctrl+Down) step it,
    // M mutes, on either tab; the wheel over the play face steps it a notch at a time.
    function test_volumeKeys_data() {
        return [
            { tag: "+", key: Qt.Key_Plus, call: ["stepVolume", 1] },
            { tag: "keypad +", key: Qt.Key_Plus, modifiers: Qt.KeypadModifier, call: ["stepVolume", 1] },
            { tag: "−", key: Qt.Key_Minus, call: ["stepVolume", -1] },
            { tag: "Ctrl+Up", key: Qt.Key_Up, modifiers: Qt.ControlModifier, call: ["stepVolume", 1] },
            { tag: "Ctrl+Down", key: Qt.Key_Down, modifiers: Qt.ControlModifier, call: ["stepVolume", -1] },
            { tag: "M", key: Qt.Key_M, call: ["toggleMute"] },
            { tag: "M on the Schedule tab", key: Qt.Key_M, tab: 1, call: ["toggleMute"] },
            { tag: "Up alone is no volume key", key: Qt.Key_Up, call: null },
        ]
    }

    function test_volumeKeys(data) {
        const builder = shownFrame(532, 768)
        WrapperState.currentIndex = data.tab || 0
        builder.forceActiveFocus()
        keyClick(data.key, data.modifiers || Qt.NoModifier)
        compare(builder.model.calls, data.call ? [data.call] : [])
    }

    function test_wheelOverTheFace() {
        const builder = shownFrame(532, 768)
        const face = findChild(builder.frame, "face")
        mouseWheel(face, face.width / 2, face.height / 2, 0, 120)
        mouseWheel(face, face.width / 2, face.height / 2, 0, -240)
        // A fine wheel's half notches add up to one.
        mouseWheel(face, face.width / 2, face.height / 2, 0, 60)
        compare(builder.model.calls, [["stepVolume", 1], ["stepVolume", -2]])
        mouseWheel(face, face.width / 2, face.height / 2, 0, 60)
        compare(builder.model.calls, [["stepVolume", 1], ["stepVolume", -2], ["stepVolume", 1]])
    }

    // The view model's volume reaches the face.
    function test_theFaceShowsTheVolume() {
        const builder = shownFrame(532, 768)
        const fish = findChild(builder.frame, "fishButton")
        compare([fish.volume, fish.muted], [100, false])
        builder.model.volume = 35
        builder.model.muted = true
        compare([fish.volume, fish.muted], [35, true])
    }

    // The Play key presses the face; the Pause key asks to pause, which the state machine's rule
    // grants only while playing (test_home_bloc).
    function test_pauseKeyOnlyAsksToPause() {
        const builder = shownFrame(532, 768)
        const fish = findChild(builder.frame, "fishButton")
        const pause = findChild(fish, "pauseKey"), play = findChild(fish, "playKey")
        compare(play.sequences, ["Media Play", "Toggle Media Play/Pause"])
        compare(pause.sequence, "Media Pause")
        verify(play.enabled && pause.enabled)
        builder.model.calls = []
        pause.activated()
        play.activated()
        compare(builder.model.calls, [["pausePlay"], ["togglePlay"]])
    }

    // Screen readers hear states: the selected tab and day, the switch's position. (The roles,
    // which the bridge takes from a control's type, are checked on the accessible interfaces in
    // test_frame_accessibility.)
    function test_rolesAndStates() {
        const builder = shownFrame(532, 768)
        const home = findChild(builder.frame, "homeTab"), schedule = findChild(builder.frame, "scheduleTab")
        verify(home.Accessible.selected)
        verify(!schedule.Accessible.selected)
        const toggle = findChild(builder.frame, "qualitySwitch")
        compare(toggle.Accessible.checked, builder.model.isBestQuality)
        WrapperState.currentIndex = 1
        verify(schedule.Accessible.selected)
        verify(!home.Accessible.selected)
        const today = findChild(builder.frame, "day_1"), earlier = findChild(builder.frame, "day_0")
        verify(today.Accessible.checked)
        verify(!earlier.Accessible.checked)
    }
}
