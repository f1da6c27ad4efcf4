import QtQuick
import QtTest
import Velmora
import VelmoraTest

TestCase {
    id: testCase
    name: "CustomTabBar"
    width: 1280
    height: 800
    when: windowShown
    // Shown, so that the items under test take taps.
    visible: true

    Component {
        id: tabBarComponent
        CustomTabBar {
            property var calls: []
            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            onToggleQuality: (isBestQuality) => calls = calls.concat([["toggleQuality", isBestQuality]])
        }
    }

    function init() {
        WrapperState.reset()
    }

    function makeBar(w, h, props) {
        FigmaSizer.layoutPass(w, h, 0)
        const bar = createTemporaryObject(tabBarComponent, testCase, props || {})
        verify(bar !== null)
        return bar
    }

    function test_heights_data() {
        return [
            { tag: "normal, Home", w: 532, h: 768, home: true, height: 63 + 42, label: 15 },
            { tag: "normal, Schedule", w: 532, h: 768, home: false, height: 63 + 62, label: 15 },
            { tag: "tall, Home", w: 400, h: 1000, home: true, height: 90 + 42, label: 18 },
            { tag: "tall, Schedule", w: 400, h: 1000, home: false, height: 90 + 62, label: 18 },
            { tag: "1.8 is not tall", w: 500, h: 900, home: true, height: 63 + 42, label: 15 },
        ]
    }

    function test_heights(data) {
        const bar = makeBar(data.w, data.h)
        WrapperState.currentIndex = data.home ? 0 : 1
        const s = FigmaSizer.scale
        // The design height, rounded to whole pixels (the page's quality band meets it there).
        compare(bar.height, Math.round(data.height * s))
        const homeTab = findChild(bar, "homeTab")
        // Font pixel sizes are whole pixels.
        compare(homeTab.contentItem.font.pixelSize, Math.round(data.label * s))
        compare(homeTab.contentItem.font.weight, 700)
    }

    function test_widths_data() {
        return [
            { tag: "portrait", w: 532, h: 768, panel: 0, landscape: false },
            { tag: "landscape", w: 1280, h: 800, panel: 900, landscape: true },
        ]
    }

    function test_widths(data) {
        const bar = makeBar(data.w, data.h, { isBestQuality: true })
        if (data.panel > 0)
            FigmaSizer.playlistItemListWidth2 = data.panel
        const s = FigmaSizer.scale
        const bo = FigmaSizer.baseOffset
        const pill = findChild(bar, "pill")
        const strip = findChild(bar, "strip")
        if (data.landscape) {
            compare(bar.width, data.panel - 2 * bo)
            compare(pill.width, 348 * s)
            compare(strip.width, 740 * s)
            const quality = findChild(bar, "tabBarQualitySwitch")
            verify(quality !== null)
            compare(quality.width, 304 * s)
            compare(quality.allCorners, true)
            compare(quality.heightFactor, 1.0)
            compare(quality.value, true)
            // The switch stands left of the pill.
            verify(quality.mapToItem(bar, 0, 0).x < pill.mapToItem(bar, 0, 0).x)
            quality.toggled(false)
            compare(bar.calls, [["toggleQuality", false]])
        } else {
            compare(bar.width, 532 - 2 * 10)
            compare(pill.width, 492 - 2 * 10)
            compare(strip.width, 492 - 2 * 10)
            compare(findChild(bar, "tabBarQualitySwitch"), null)
        }
        compare(pill.height, 70 * s)
        compare(pill.radius, 43)
    }

    function test_colours() {
        const bar = makeBar(532, 768)
        const background = findChild(bar, "bar")
        const strip = findChild(bar, "strip")
        const band = findChild(bar, "stripBand")
        const pill = findChild(bar, "pill")
        WrapperState.currentIndex = 0
        compare(background.color, Qt.rgba(0, 0, 0, 0))
        compare(strip.y, 0)
        verify(band.visible)
        compare(band.color, Qt.rgba(0xFD / 255, 0xC0 / 255, 0x70 / 255, 0.75))
        compare(pill.color, Qt.color("#F5CFA5"))

        WrapperState.currentIndex = 1
        compare(background.color, Qt.color("#40FDC070"))
        compare(strip.y, 20)
        verify(!band.visible)

        bar.offline = true
        compare(pill.color, Qt.color("#F8DCC1"))
    }

    function test_bandOnlyInPortrait() {
        const bar = makeBar(1280, 800)
        WrapperState.currentIndex = 0
        verify(!findChild(bar, "stripBand").visible)
    }

    function test_tapsSelectTabs_data() {
        return [
            { tag: "online", offline: false, afterScheduleTap: 1 },
            { tag: "offline", offline: true, afterScheduleTap: 0 },
        ]
    }

    function test_tapsSelectTabs(data) {
        const bar = makeBar(532, 768, { offline: data.offline })
        WrapperState.currentIndex = 0
        const pill = findChild(bar, "pill")
        const indicator = findChild(bar, "indicator")
        const s = FigmaSizer.scale
        mouseClick(findChild(bar, "scheduleTab"))
        compare(WrapperState.currentIndex, data.afterScheduleTap)
        compare(indicator.x, (data.afterScheduleTap === 1 ? pill.width / 2 : 0) + 5 * s)
        compare(indicator.width, pill.width / 2 - 10 * s)
        compare(indicator.height, pill.height - 10 * s)
        mouseClick(findChild(bar, "homeTab"))
        compare(WrapperState.currentIndex, 0)
        compare(indicator.x, 5 * s)
    }
}
