import QtQuick
import QtTest
import Velmora
import VelmoraTest

ScreenTestCase {
    id: testCase
    name: "HomeScreen"

    Component {
        id: screenComponent
        HomeScreen {
            property var calls: []
            onTogglePlay: calls = calls.concat([["togglePlay"]])
            onToggleQuality: (isBestQuality) => calls = calls.concat([["toggleQuality", isBestQuality]])
        }
    }
    RecordingOpener { id: recorder }

    function makeScreen(w, h, properties) {
        FigmaSizer.layoutPass(w, h)
        const values = Object.assign({ width: w, height: h }, properties || {})
        return createTemporaryObject(screenComponent, testCase, values)
    }

    function initTestCase() {
        recorder.install()
    }

    function init() {
        recorder.clear()
    }

    function test_portraitAndLandscapeLayouts_data() {
        return [
            { tag: "portrait", w: 532, h: 768, landscape: false },
            { tag: "landscape", w: 1280, h: 800, landscape: true },
        ]
    }

    function test_portraitAndLandscapeLayouts(data) {
        const screen = makeScreen(data.w, data.h)
        const top = findChild(screen, "socialTop"), bottom = findChild(screen, "socialBottom")
        const title = findChild(screen, "title"), fish = findChild(screen, "fishButton")
        const quality = findChild(screen, "quality")
        compare(top.visible, !data.landscape)
        compare(bottom.visible, data.landscape)
        compare(quality.visible, !data.landscape)
        compare(fish.portrait, !data.landscape)
        verify(!top.filled)
        verify(bottom.filled)
        const s = FigmaSizer.scale
        if (data.landscape) {
            // a gap of 4, the title, 20, the fish, 20, the filled messenger buttons
            fuzzyCompare(title.y, 4 * s, 0.5)
            fuzzyCompare(fish.y, title.y + title.height + 20 * s, 0.5)
            fuzzyCompare(bottom.y, fish.y + fish.height + 20 * s, 0.5)
            fuzzyCompare(bottom.y + bottom.height, data.h, 0.5)
        } else {
            fuzzyCompare(top.y, 0, 0.5)
            fuzzyCompare(title.y, top.y + top.height + 20 * s, 0.5)
            fuzzyCompare(fish.y, title.y + title.height + 20 * s, 0.5)
            fuzzyCompare(quality.y, fish.y + fish.height + 20 * s, 0.5)
            // The quality band closes the page, standing on the tab bar.
            fuzzyCompare(quality.y + quality.height, data.h, 0.5)
            fuzzyCompare(quality.width, 492 * s - 2 * FigmaSizer.baseOffset, 1e-6)
            verify(!quality.allCorners)
        }
        fuzzyCompare(fish.width, data.w - 40, 1e-6)
        fuzzyCompare(title.width, data.w, 1e-6)
    }

    // A window with H / W = 2: the title band 86 × 1.2 high, the quality band 70 × 1.8 high.
    function test_tallWindow() {
        const screen = makeScreen(400, 800)
        const s = FigmaSizer.scale
        verify(findChild(screen, "title").tall)
        fuzzyCompare(findChild(screen, "title").height, 86 * 1.2 * s, 1e-6)
        fuzzyCompare(findChild(screen, "quality").height, 70 * 1.8 * s, 1e-6)
        const normal = makeScreen(532, 768)
        verify(!findChild(normal, "title").tall)
        fuzzyCompare(findChild(normal, "quality").height, 70, 1e-6)
    }

    function test_handsItsValuesToTheControls() {
        const screen = makeScreen(532, 768, { title: "On air", isPlaying: true, isBestQuality: false,
                                              telegram: "tg://t", viber: "viber://v", whatsapp: "https://wa.me/1" })
        compare(findChild(screen, "title").title, "On air")
        verify(findChild(screen, "fishButton").isPlaying)
        verify(!findChild(screen, "quality").value)
        for (const name of ["socialTop", "socialBottom"]) {
            const links = findChild(screen, name)
            compare([links.telegram, links.viber, links.whatsapp], ["tg://t", "viber://v", "https://wa.me/1"])
        }
        screen.isOffline = true
        verify(findChild(screen, "fishButton").isOffline)
    }

    function test_sendsEvents() {
        const screen = makeScreen(532, 768, { isBestQuality: true, isOffline: true, whatsapp: "https://wa.me/1" })
        click(findChild(findChild(screen, "fishButton"), "face"))
        click(findChild(findChild(screen, "quality"), "qualitySwitch"))
        compare(screen.calls, [["togglePlay"], ["toggleQuality", false]])
        click(findChild(findChild(screen, "socialTop"), "social_whatsapp"))
        compare(recorder.opened, ["https://wa.me/1"])
    }
}
