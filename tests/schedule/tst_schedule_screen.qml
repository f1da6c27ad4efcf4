import QtQuick
import QtQuick.Layouts
import QtTest
import Velmora
import VelmoraTest

ScreenTestCase {
    id: testCase
    name: "ScheduleScreen"

    property int updates: 0

    // The helpers that make days and entries.
    FakeViewModel { id: fake }

    Component {
        id: screenComponent
        ScheduleScreen {
            property var calls: []
            schedule: ScheduleFixture {}
            updateState: function () { testCase.updates += 1 }
            onSelectDay: (index) => calls = calls.concat([["selectDay", index]])
        }
    }
    // Two tab pages, the way the main frame holds them.
    Component {
        id: tabsComponent
        StackLayout {
            property alias schedule: schedule
            currentIndex: 1
            Item {}
            ScheduleScreen {
                id: schedule
                schedule: ScheduleFixture {}
                updateState: function () {}
            }
        }
    }

    // A window of its own holding a screen that is loading a day.
    Component {
        id: windowComponent
        Window {
            width: 532
            height: 768
            property alias screen: loadingScreen
            property int frames: 0
            onFrameSwapped: frames++
            ScheduleScreen {
                id: loadingScreen
                anchors.fill: parent
                loading: true
                selectedDayIndex: 6
                dayDates: fake.week(7)
                updateState: function () {}
            }
        }
    }

    function setWindow(w, h) {
        FigmaSizer.layoutPass(w, h)
    }

    function makeScreen(properties, w, h) {
        setWindow(w || 532, h || 768)
        const values = Object.assign({ width: w || 532, height: h || 768 }, properties || {})
        return createTemporaryObject(screenComponent, testCase, values)
    }

    function init() {
        updates = 0
    }

    // The rows shown in a list, in list order (row 0 first).
    function shownRows(list) {
        const result = []
        for (let i = 0; i < list.count; ++i) {
            const row = list.itemAtIndex(i)
            if (row)
                result.push(row)
        }
        return result
    }
    function rowItems(screen) {
        return shownRows(findChild(screen, "rows"))
    }
    // The placeholder list while a day is loading, or null.
    function placeholderList(screen) {
        return findChild(screen, "placeholders").item
    }

    function test_dayStrip_data() {
        return [
            { tag: "current day selected", selected: 6 },
            { tag: "earlier day selected", selected: 2 },
        ]
    }

    function test_dayStrip(data) {
        const screen = makeScreen({ selectedDayIndex: data.selected })
        screen.dayDates = fake.week(7)
        waitForRendering(screen)
        const right = findChild(screen, "day_6"), next = findChild(screen, "day_5")
        // The right-most button is the current day, labelled with today's text in capitals.
        verify(Texts.today.length > 0)
        compare(right.text, Texts.today.toUpperCase())
        compare(right.Accessible.name, right.text)
        compare(next.text, "15.12")
        compare(findChild(screen, "day_0").text, "10.12")
        // laid out from the right: each earlier day left of the later one, 5 apart
        for (let p = 1; p < 7; ++p) {
            const later = findChild(screen, "day_" + p), earlier = findChild(screen, "day_" + (p - 1))
            compare(later.x - (earlier.x + earlier.width), 5)
        }
        for (let p = 0; p < 7; ++p) {
            const button = findChild(screen, "day_" + p)
            compare(button.selected, p === data.selected)
            compare(button.background.color, p === data.selected ? "#674921" : "#14754222")
            verify(button.width >= 102)
            compare(button.height, 30)
        }
    }

    function test_pressingADaySendsItsPosition() {
        const screen = makeScreen({ selectedDayIndex: 6 })
        screen.dayDates = fake.week(7)
        waitForRendering(screen)
        // the third button from the right
        click(findChild(screen, "day_4"))
        // the selected day too
        click(findChild(screen, "day_6"))
        compare(screen.calls, [["selectDay", 4], ["selectDay", 6]])
    }

    function test_stripOpensAtItsRightEnd() {
        const screen = makeScreen({ selectedDayIndex: 29 })
        screen.dayDates = fake.week(30)
        waitForRendering(screen)
        const list = findChild(screen, "dayList")
        verify(list.contentWidth > list.width)
        fuzzyCompare(list.contentX, list.contentWidth - list.width, 1e-6)
        // The current day's button is in view at the right end.
        const today = findChild(screen, "day_29")
        const p = today.mapToItem(list, 0, 0)
        verify(p.x >= 0 && p.x + today.width <= list.width + 1e-6)
    }

    function test_noDays() {
        const screen = makeScreen({ dayDates: [], selectedDayIndex: -1 })
        compare(findChild(screen, "day_0"), null)
        compare(findChild(screen, "rows").count, 0)
    }

    function test_rowsLatestFirst_data() {
        return [
            { tag: "current day: label on the first row", selected: 6, marked: true },
            { tag: "earlier day: no label", selected: 3, marked: false },
        ]
    }

    function test_rowsLatestFirst(data) {
        const screen = makeScreen({ selectedDayIndex: data.selected }, 532, 2000)
        screen.dayDates = fake.week(7)
        screen.schedule.load(fake.entries(12))
        const rows = findChild(screen, "rows")
        compare(rows.count, 12)
        tryVerify(() => rowItems(screen).length === 12)
        const items = rowItems(screen)
        for (let i = 0; i < 12; ++i) {
            compare(findChild(items[i], "entryName").text, "Entry " + (11 - i))
            compare(findChild(items[i], "nowPlaying").visible, data.marked && i === 0)
        }
        compare(findChild(items[0], "entryTime").text, "11:00")
        compare(findChild(items[11], "entryTime").text, "00:00")
    }

    function test_entryWithoutFields() {
        const screen = makeScreen({ selectedDayIndex: 0 })
        screen.dayDates = fake.week(1)
        screen.schedule.load([{ name: null, startTime: null }, {}])
        tryVerify(() => rowItems(screen).length === 2)
        for (const item of rowItems(screen)) {
            compare(findChild(item, "entryName").text, "")
            compare(findChild(item, "entryTime").text, "")
        }
    }

    function test_loadingShowsHundredShimmeringPlaceholders() {
        const screen = makeScreen({ selectedDayIndex: 6, loading: true }, 532, 768)
        screen.dayDates = fake.week(7)
        screen.schedule.load(fake.entries(3))
        const rows = findChild(screen, "rows")
        verify(!rows.visible)
        const placeholders = placeholderList(screen)
        compare(placeholders.count, 100)
        verify(placeholders.visible)
        tryVerify(() => shownRows(placeholders).length > 0)
        for (const item of shownRows(placeholders))
            verify(findChild(item, "placeholder") !== null)
        verify(screen.shimmerRunning)
        // The shimmer stops while the screen can't be seen.
        screen.visible = false
        verify(!screen.shimmerRunning)
        screen.visible = true
        verify(screen.shimmerRunning)
        // Loaded: the entries replace the placeholders, and the shimmer stops.
        screen.loading = false
        compare(placeholderList(screen), null)
        verify(rows.visible)
        compare(rows.count, 3)
        verify(!screen.shimmerRunning)
        tryVerify(() => rowItems(screen).length === 3)
        for (const item of rowItems(screen))
            verify(findChild(item, "placeholder") === null)
    }

    function test_placeholderRow_data() {
        return [
            { tag: "scale 1", w: 532, h: 768 },
            { tag: "scale 0.5", w: 266, h: 384 },
        ]
    }

    // A placeholder is 200 wide at every scale and 38 × 1.1 high, corner radius 36; its shimmer is
    // black at 15 % with a highlight of black at 12 % that sweeps from left to right.
    function test_placeholderRow(data) {
        const screen = makeScreen({ selectedDayIndex: 0, loading: true }, data.w, data.h)
        screen.dayDates = fake.week(1)
        tryVerify(() => shownRows(placeholderList(screen)).length > 0)
        const box = findChild(shownRows(placeholderList(screen))[0], "placeholder")
        const s = FigmaSizer.scale
        compare(box.width, 200)
        fuzzyCompare(box.height, 38 * 1.1 * s, 1e-9)
        compare(box.radius, 36)
        // Held still, the sweep can be set to any point of its pass.
        screen.visible = false
        verify(!screen.shimmerRunning)
        let lastLightest = -1
        for (const phase of [0.2, 0.5, 0.8]) {
            screen.shimmerPhase = phase
            const stops = box.gradient.stops
            let lightest = stops[0]
            let darkest = stops[0]
            for (let i = 0; i < stops.length; ++i) {
                if (stops[i].color.a < lightest.color.a)
                    lightest = stops[i]
                if (stops[i].color.a > darkest.color.a)
                    darkest = stops[i]
                compare(stops[i].color.r, 0)
                compare(stops[i].color.g, 0)
                compare(stops[i].color.b, 0)
            }
            fuzzyCompare(darkest.color.a, 0.15, 0.004)
            fuzzyCompare(lightest.color.a, 0.12, 0.004)
            verify(lightest.position > lastLightest)
            lastLightest = lightest.position
        }
    }

    // Nothing redraws for a window that can't be seen: the shimmer stops while its window is
    // minimized or hidden, and sweeps again once the window is shown.
    function test_shimmerStopsWhileWindowHiddenOrMinimized() {
        setWindow(532, 768)
        const window = createTemporaryObject(windowComponent, null)
        window.show()
        tryVerify(() => window.visibility !== Window.Hidden)
        const screen = window.screen
        compare(placeholderList(screen).count, 100)
        tryVerify(() => screen.shimmerRunning)
        // Drawn at least once, so that the desktop has mapped the window before it is minimized.
        tryVerify(() => window.frames > 0)
        window.showMinimized()
        tryVerify(() => window.visibility === Window.Minimized, 3000)
        verify(!screen.shimmerRunning)
        // Stopped means still: the highlight stays where it was.
        const phase = screen.shimmerPhase
        wait(100)
        compare(screen.shimmerPhase, phase)
        window.showNormal()
        tryVerify(() => screen.shimmerRunning, 3000)
        tryVerify(() => screen.shimmerPhase !== phase)
        window.hide()
        verify(!screen.shimmerRunning)
    }

    function test_panelUnderMaxProportion() {
        // Landscape 1280 × 500: the space below the strip is capped at 2.2 × its height.
        const screen = makeScreen({}, 1280, 500)
        const area = findChild(screen, "panelArea")
        const box = findChild(area, "maxProportionBox")
        const expected = Math.min(1280, 2.2 * area.height)
        fuzzyCompare(box.width, expected, 1e-6)
        fuzzyCompare(box.x, (1280 - expected) / 2, 1e-6)
        fuzzyCompare(FigmaSizer.playlistItemListWidth2, expected, 1e-6)
        verify(updates >= 1)
        // The panel box sits bo in from the box's left, top and right.
        const panel = findChild(screen, "panel")
        fuzzyCompare(panel.width, expected - 2 * FigmaSizer.baseOffset, 1e-6)
        fuzzyCompare(panel.mapToItem(box, 0, 0).y, FigmaSizer.baseOffset, 1e-6)
    }

    function test_scrollPositionSurvivesNewStatesAndTabChanges() {
        setWindow(532, 768)
        const tabs = createTemporaryObject(tabsComponent, testCase, { width: 532, height: 768 })
        const schedule = tabs.schedule
        schedule.selectedDayIndex = 6
        schedule.dayDates = fake.week(7)
        schedule.schedule.load(fake.entries(60))
        const rows = findChild(schedule, "rows")
        tryVerify(() => rows.contentHeight > rows.height)
        rows.contentY = 700
        // A new state with the same entries (the title poll) leaves the list where it was.
        schedule.schedule.load(fake.entries(60))
        compare(rows.contentY, 700)
        // Home shown, then Schedule again.
        tabs.currentIndex = 0
        verify(!tabs.schedule.visible)
        tabs.currentIndex = 1
        verify(tabs.schedule.visible)
        compare(rows.contentY, 700)
    }
}
