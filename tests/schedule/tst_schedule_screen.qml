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

    // The strip is one Tab stop, the selected day; Left and Right step to the neighbouring day
    // and select it, Home and End go to the first and the last day. The focus follows the keys.
    function test_dayStripKeys_data() {
        return [
            { tag: "Left from today", from: 6, keys: [Qt.Key_Left], focused: 5, calls: [5] },
            { tag: "Right from an earlier day", from: 2, keys: [Qt.Key_Right], focused: 3, calls: [3] },
            { tag: "Left twice", from: 6, keys: [Qt.Key_Left, Qt.Key_Left], focused: 4, calls: [5, 4] },
            { tag: "Home", from: 4, keys: [Qt.Key_Home], focused: 0, calls: [0] },
            { tag: "End", from: 1, keys: [Qt.Key_End], focused: 6, calls: [6] },
            { tag: "Right at the last day", from: 6, keys: [Qt.Key_Right], focused: 6, calls: [] },
            { tag: "Left at the first day", from: 0, keys: [Qt.Key_Left], focused: 0, calls: [] },
            { tag: "End on the last day", from: 6, keys: [Qt.Key_End], focused: 6, calls: [] },
        ]
    }

    function test_dayStripKeys(data) {
        const screen = makeScreen({ selectedDayIndex: data.from })
        screen.dayDates = fake.week(7)
        // The selection comes back as the frame's state does.
        screen.selectDay.connect((index) => screen.selectedDayIndex = index)
        waitForRendering(screen)
        // Only the selected day is a Tab stop.
        for (let p = 0; p < 7; ++p)
            compare(findChild(screen, "day_" + p).focusPolicy,
                    p === data.from ? Qt.TabFocus : Qt.NoFocus, "day " + p)
        const start = findChild(screen, "day_" + data.from)
        start.forceActiveFocus(Qt.TabFocusReason)
        for (const key of data.keys)
            keyClick(key)
        compare(screen.calls, data.calls.map((p) => ["selectDay", p]))
        const focused = findChild(screen, "day_" + data.focused)
        verify(focused.activeFocus)
        // It shows the ring (the keyboard's focus), and it is the strip's one stop now.
        verify(findChild(focused, "focusRing").visible)
        compare(focused.focusPolicy, Qt.TabFocus)
    }

    // Tab goes from the strip's one stop to the list, and Shift+Tab back.
    function test_stripIsOneTabStop() {
        const screen = makeScreen({ selectedDayIndex: 3 })
        screen.dayDates = fake.week(7)
        screen.schedule.load([{ name: "Новини", startTime: "08:00" }])
        tryVerify(() => rowItems(screen).length === 1)
        findChild(screen, "day_3").forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Tab)
        verify(findChild(screen, "rows").activeFocus)
        keyClick(Qt.Key_Backtab)
        verify(findChild(screen, "day_3").activeFocus)
    }

    // While the list has the keyboard's focus, its current row shows the ring, and the arrow
    // keys move it from row to row; without the focus no row shows it.
    function test_listShowsItsCurrentRow() {
        const screen = makeScreen({ selectedDayIndex: 6 })
        screen.dayDates = fake.week(7)
        screen.schedule.load([{ name: "Перша", startTime: "08:00" }, { name: "Друга", startTime: "09:00" },
                              { name: "Третя", startTime: "10:00" }])
        tryVerify(() => rowItems(screen).length === 3)
        const list = findChild(screen, "rows")
        function ringed() {
            return rowItems(screen).map((row) => findChild(row, "rowFocusRing").visible)
        }
        compare(ringed(), [false, false, false])
        list.forceActiveFocus(Qt.TabFocusReason)
        compare(ringed(), [true, false, false])
        keyClick(Qt.Key_Down)
        compare(list.currentIndex, 1)
        compare(ringed(), [false, true, false])
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Up)
        compare(ringed(), [false, true, false])
        findChild(screen, "day_6").forceActiveFocus(Qt.TabFocusReason)
        compare(ringed(), [false, false, false])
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

    // Keycap emoji in a name are drawn as keycaps, each as wide as another emoji, not as the
    // font's digit (in the text's brown) beside an empty frame; a long name keeps its two lines
    // and ellipsis. Screen readers get the names as sent.
    function test_keycapsInNames() {
        if (Qt.platform.os === "windows" && KeycapText.shown("1\u20E3") === "1\u20E3")
            skip("Windows' own font database draws no colour bitmaps: keycaps are shown as sent")
        const screen = makeScreen({ selectedDayIndex: 0 })
        screen.dayDates = fake.week(1)
        const keycaps = "1\uFE0F\u20E3 2\u20E3 3\uFE0F\u20E3 "
        const longName = [1, 2, 3, 4, 5, 6].map(() => keycaps + "Ранкова Ріка").join(" ")
        // In file order: the list shows the last entry first.
        screen.schedule.load([{ name: longName, startTime: "08:00" },
                              { name: "\uD83C\uDFB5", startTime: "09:00" },
                              { name: "7\uFE0F\u20E3", startTime: "10:00" }])
        tryVerify(() => rowItems(screen).length === 3)
        waitForRendering(screen)
        const items = rowItems(screen)
        const keycap = findChild(items[0], "entryName"), note = findChild(items[1], "entryName")
        const wrapped = findChild(items[2], "entryName")
        fuzzyCompare(keycap.implicitWidth, note.implicitWidth, 1)
        compare(pixelsNear(grabImage(screen), CustomTheme.textColor, 0.12, regionOf(keycap, screen)), 0)
        compare(wrapped.lineCount, 2)
        verify(wrapped.truncated)
        // The row says its texts as sent, once: the texts inside are not heard again.
        verify(items[0].Accessible.name.endsWith("10:00 7\uFE0F\u20E3"), items[0].Accessible.name)
        verify(items[2].Accessible.name.endsWith(longName))
        for (const name of ["entryName", "entryTime"])
            verify(findChild(items[0], name).Accessible.ignored, name)
    }

    // The station's dates and start times are drawn with whole keycaps too: each keycap as wide
    // as another emoji, not the font's digit beside an empty frame. Screen readers get the text
    // as sent.
    function test_keycapsInDayAndTimePills() {
        if (Qt.platform.os === "windows" && KeycapText.shown("1\u20E3") === "1\u20E3")
            skip("Windows' own font database draws no colour bitmaps: keycaps are shown as sent")
        const screen = makeScreen({ selectedDayIndex: 2 })
        screen.dayDates = ["1\uFE0F\u20E3", "\uD83C\uDFB5", "03.12"]
        screen.schedule.load([{ name: "A", startTime: "2\u20E3" }, { name: "B", startTime: "\uD83C\uDFB5" }])
        tryVerify(() => rowItems(screen).length === 2)
        waitForRendering(screen)
        const keycapDay = findChild(screen, "day_0"), noteDay = findChild(screen, "day_1")
        compare(keycapDay.contentItem.text, KeycapText.shown("1\uFE0F\u20E3"))
        verify(keycapDay.contentItem.text !== "1\uFE0F\u20E3")
        fuzzyCompare(keycapDay.contentItem.implicitWidth, noteDay.contentItem.implicitWidth, 1)
        compare(keycapDay.Accessible.name, "1\uFE0F\u20E3")
        // Rows list the last entry first.
        const items = rowItems(screen)
        const keycapTime = findChild(items[1], "entryTime"), noteTime = findChild(items[0], "entryTime")
        compare(keycapTime.text, KeycapText.shown("2\u20E3"))
        verify(keycapTime.text !== "2\u20E3")
        fuzzyCompare(keycapTime.implicitWidth, noteTime.implicitWidth, 1)
        // A screen reader hears the time as sent, within the row's name.
        verify(items[1].Accessible.name.indexOf("2\u20E3") >= 0, items[1].Accessible.name)
    }

    // A name starts 15 from the edge it is read from: the row's left end for a left-to-right
    // name, the time pill for a right-to-left one (the text aligned to the right).
    function test_nameStartsFifteenFromItsEdge_data() {
        return [
            { tag: "left to right", name: "Ранкова Ріка", rtl: false },
            { tag: "Hebrew", name: "\u05D1\u05D5\u05E7\u05E8 \u05D8\u05D5\u05D1", rtl: true },
            { tag: "Arabic", name: "\u0635\u0628\u0627\u062D \u0627\u0644\u062E\u064A\u0631", rtl: true },
        ]
    }

    function test_nameStartsFifteenFromItsEdge(data) {
        const screen = makeScreen({ selectedDayIndex: 0 })
        screen.dayDates = fake.week(1)
        screen.schedule.load([{ name: data.name, startTime: "08:00" }])
        tryVerify(() => rowItems(screen).length === 1)
        waitForRendering(screen)
        const row = rowItems(screen)[0]
        const name = findChild(row, "entryName"), pill = findChild(row, "timePill")
        const box = findChild(row, "rowBox")
        compare(name.effectiveHorizontalAlignment === Text.AlignRight, data.rtl)
        // Where the letters are drawn, read off the picture: the columns holding the text's brown.
        const image = grabImage(screen)
        const region = regionOf(box, screen)
        let first = -1, last = -1
        for (let x = region.x; x < region.x + region.width; ++x) {
            for (let y = region.y; y < region.y + region.height; ++y) {
                const p = image.pixel(x, y), c = CustomTheme.textColor
                if (Math.abs(p.r - c.r) < 0.1 && Math.abs(p.g - c.g) < 0.1 && Math.abs(p.b - c.b) < 0.1) {
                    if (first < 0)
                        first = x
                    last = x
                    break
                }
            }
        }
        verify(first >= 0)
        const pillLeft = Math.round(pill.mapToItem(screen, 0, 0).x)
        // (a letter's side bearing leaves up to 2 px more)
        if (data.rtl)
            verify(Math.abs(pillLeft - (last + 1) - 15) <= 2, "gap to the pill " + (pillLeft - last - 1))
        else
            verify(Math.abs(first - region.x - 15) <= 2, "gap from the left " + (first - region.x))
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
        wait(100) // negative check: it does not move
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

    // The design's measures of the Schedule screen, one rule a line: the rows, the time pill,
    // the now-playing label, the panel and the day strip, in portrait, landscape and at half
    // scale. Each line names its rule when it fails.
    function test_measures_data() {
        return [
            { tag: "portrait", w: 532, h: 768, landscape: false },
            { tag: "landscape", w: 1280, h: 800, landscape: true },
            { tag: "portrait, scale 0.5", w: 266, h: 384, landscape: false },
        ]
    }

    function test_measures(data) {
        const screen = makeScreen({ selectedDayIndex: 6 }, data.w, data.h)
        screen.dayDates = fake.week(7)
        const longName = "A name long enough to need more than the two lines that a row may take, "
                         + "so that it is cut short with an ellipsis at the end of its second line"
        // In file order: the long name first, so it comes second in the list.
        screen.schedule.load([{ name: [longName, longName, longName].join(" "), startTime: "08:00" },
                              { name: "Short", startTime: "09:00" }])
        tryVerify(() => rowItems(screen).length === 2)
        waitForRendering(screen)
        const s = FigmaSizer.scale, bo = FigmaSizer.baseOffset
        const first = rowItems(screen)[0], second = rowItems(screen)[1]
        // Row 1 holds the long name (the latest entry comes first: row 0 is "Short").
        const row = findChild(first, "rowBox"), longRow = findChild(second, "rowBox")
        const name = findChild(second, "entryName"), time = findChild(first, "entryTime")
        const pill = findChild(first, "timePill")
        const label = findChild(first, "nowPlayingBox"), labelText = findChild(first, "nowPlayingText")
        const labelSpace = findChild(first, "nowPlaying")
        const panel = findChild(screen, "panel"), tint = findChild(screen, "panelTint")
        const rows = findChild(screen, "rows"), strip = findChild(screen, "dayStrip")
        const dayList = findChild(screen, "dayList")
        const today = findChild(screen, "day_6"), earlier = findChild(screen, "day_5")
        const outline = findChild(earlier, "outline")
        const rowsAt = rows.mapToItem(panel, 0, 0)
        const pillAt = pill.mapToItem(row, 0, 0)
        const nameAt = findChild(first, "entryName").mapToItem(row, 0, 0)
        const brown = "#674921"

        const rules = [
            // the row
            ["row height 38 × 1.2", row.height, 38 * 1.2 * s],
            ["row white", row.color, "#ffffff"],
            ["row corner radius 36 fixed", row.radius, 36],
            ["row inner spacing 15 on the left", nameAt.x, 15 * s],
            ["rows 10 apart", rows.spacing, 10 * s],
            ["name colour", name.color, brown],
            ["name size 11.89 × 1.2", name.font.pixelSize, Math.round(11.89 * 1.2 * s)],
            ["name bold", name.font.weight, Font.Bold],
            ["name at most 2 lines", name.lineCount, 2],
            ["name cut with an ellipsis", name.truncated, true],
            ["name elided at the right", name.elide, Text.ElideRight],
            ["a long name stays in its row", name.height <= longRow.height, true],
            // the time pill
            ["pill width 64 × 1.2", pill.width, 64 * 1.2 * s],
            ["pill height 32 × 1.2", pill.height, 32 * 1.2 * s],
            ["pill colour FDC26C", pill.color, "#fdc26c"],
            ["pill corner radius 28 fixed", pill.radius, 28],
            ["pill margin 3 on the right", row.width - (pillAt.x + pill.width), 3 * s],
            // (centred items sit on whole pixels: half a pixel off at most)
            ["pill centred in the row's height", pillAt.y, (row.height - pill.height) / 2, 0.5],
            ["pill margin 3 from the name", pillAt.x - (findChild(first, "entryName").mapToItem(row, 0, 0).x
                                                         + findChild(first, "entryName").width), 3 * s],
            ["time white", time.color, "#ffffff"],
            ["time size 11.89 × 1.2", time.font.pixelSize, Math.round(11.89 * 1.2 * s)],
            ["time bold", time.font.weight, Font.Bold],
            ["time centred", time.mapToItem(pill, 0, 0).x, (pill.width - time.width) / 2, 0.5],
            // the now-playing label
            ["label space 32 × 1.1 high", labelSpace.height, 32 * 1.1 * s],
            ["label width 130 × 1.1", label.width, 130 * 1.1 * s],
            ["label height 22 × 1.1", label.height, 22 * 1.1 * s],
            ["label colour 877863", label.color, "#877863"],
            ["label corner radius 27 fixed", label.radius, 27],
            ["label at the space's bottom", label.y + label.height, labelSpace.height],
            ["label centred", label.x, (labelSpace.width - label.width) / 2, 0.5],
            ["label 10 above its row", row.mapToItem(first, 0, 0).y - labelSpace.height, 10 * s],
            ["label text white", labelText.color, "#ffffff"],
            ["label text size 11.89 × 1.1", labelText.font.pixelSize, Math.round(11.89 * 1.1 * s)],
            ["label text bold", labelText.font.weight, Font.Bold],
            // the panel
            ["panel tint FDC070 at 25 %", tint.color, Qt.rgba(0xFD / 255, 0xC0 / 255, 0x70 / 255, 0.25)],
            ["panel top corners radius 20 fixed", tint.radius, 20],
            ["panel bottom corners square", tint.height - tint.radius, panel.height],
            ["panel inner spacing 20 at the top", rowsAt.y, 20 * s],
            ["panel inner spacing on the left", rowsAt.x, data.landscape ? bo : 0],
            ["panel inner spacing on the right", panel.width - rowsAt.x - rows.width, data.landscape ? bo : 0],
            // the day strip
            ["strip height 44", strip.height, 44 * s],
            ["strip right spacing: bo in portrait, none in landscape",
             strip.width - dayList.x - dayList.width, data.landscape ? 0 : bo],
            ["selected pill filled 674921", today.background.color, brown],
            ["selected pill without outline", findChild(today, "outline").visible, false],
            ["pill height 30", earlier.height, 30 * s],
            ["pill at least 102 wide", earlier.width >= 102 * s, true],
            ["pill corner radius 130 fixed", earlier.background.radius, 130],
            ["unselected pill filled 0x14754222", earlier.background.color, "#14754222"],
            ["unselected pill outline black", outline.border.color, "#000000"],
            ["unselected pill outline 1 fixed", outline.border.width, 1],
            ["unselected pill outline set in from the edge", outline.x > 0 && outline.y > 0
                                                               && outline.width < earlier.width, true],
            ["unselected pill label 1C1C1C", earlier.contentItem.color, "#1c1c1c"],
            ["selected pill label white", today.contentItem.color, "#ffffff"],
            ["pill label size 11.89", earlier.contentItem.font.pixelSize, Math.round(11.89 * s)],
            ["pill label bold", earlier.contentItem.font.weight, Font.Bold],
        ]
        const broken = []
        for (const [rule, actual, expected, tolerance] of rules) {
            const same = typeof expected === "number" ? Math.abs(actual - expected) <= (tolerance || 0) + 1e-6
                       : typeof expected === "boolean" ? actual === expected
                       : Qt.colorEqual(actual, expected)
            if (!same)
                broken.push(rule + ": " + actual + ", not " + expected)
        }
        compare(broken, [])
    }
}
