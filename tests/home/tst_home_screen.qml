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
    Component {
        id: qualityComponent
        ToggleQualityWidget { width: 304 }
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

    // The design's colours of the Home screen, one rule a line: the messenger buttons plain
    // (portrait) and filled (landscape), the caption and its box, the title band and the quality
    // switch. Each line names its rule when it fails.
    function test_colours_data() {
        return [
            { tag: "portrait", w: 532, h: 768, landscape: false },
            { tag: "landscape", w: 1280, h: 800, landscape: true },
            { tag: "portrait, scale 0.5", w: 266, h: 384, landscape: false },
        ]
    }

    function test_colours(data) {
        const screen = makeScreen(data.w, data.h, { isBestQuality: true })
        // The quality switch of the landscape page stands in the tab bar: one of its own here.
        const band = data.landscape ? createTemporaryObject(qualityComponent, testCase, { value: true })
                                    : findChild(screen, "quality")
        waitForRendering(screen)
        const s = FigmaSizer.scale
        const social = findChild(screen, data.landscape ? "socialBottom" : "socialTop")
        const caption = findChild(social, "writeToCaption"), box = findChild(social, "captionBox")
        const title = findChild(screen, "title")
        const brown = "#674921"
        const cap = (key) => key.charAt(0).toUpperCase() + key.slice(1)
        const rules = [
            ["title band 0x14754222", title.color, "#14754222"],
            ["caption colour", caption.color, brown],
            ["caption size 16", caption.font.pixelSize, Math.round(16 * s)],
            ["caption font OpenSans (the application's)", caption.font.family === "OpenSans", true],
            ["quality band FDC070 at 75 %", findChild(band, "qualityBand").color,
             Qt.rgba(0xFD / 255, 0xC0 / 255, 0x70 / 255, 0.75)],
            ["switch's active colour FFCC71", findChild(band, "switchThumb").color, "#ffcc71"],
        ]
        if (data.landscape) {
            rules.push(["caption box F6C06B at 75 %", box.color, Qt.rgba(0xF6 / 255, 0xC0 / 255, 0x6B / 255, 0.75)],
                       ["caption box radius 5 fixed", box.radius, 5],
                       ["caption box spacing 5 left and right", box.width - caption.width, 10 * s],
                       ["caption box spacing 3 above and below", box.height - caption.height, 6 * s])
        } else {
            rules.push(["plain caption without a box", box.color, "transparent"])
        }
        for (const key of ["telegram", "viber", "whatsapp"]) {
            const button = findChild(social, "social_" + key)
            const outline = findChild(button, "outline")
            if (data.landscape) {
                rules.push([key + " filled 674921 at 75 %", button.background.color,
                            Qt.rgba(0x67 / 255, 0x49 / 255, 0x21 / 255, 0.75)],
                           [key + " filled without outline", outline.visible, false],
                           [key + " icon white", findChild(button, "icon").source === Assets["soc" + cap(key) + "White"], true])
            } else {
                rules.push([key + " plain 0x14754222", button.background.color, "#14754222"],
                           [key + " plain outline shown", outline.visible, true],
                           // 0.5 × s drawn as one whole pixel, as dark as the thinner line
                           [key + " plain outline black", Qt.rgba(outline.border.color.r, outline.border.color.g, outline.border.color.b, 1), Qt.color("#000000")],
                           [key + " plain outline one pixel", outline.border.width, 1],
                           [key + " plain outline 0.5", Math.abs(outline.border.color.a - Math.min(1, 0.5 * s)) < 0.01, true],
                           [key + " icon brown", findChild(button, "icon").source === Assets["soc" + cap(key) + "Brown"], true])
            }
            rules.push([key + " corner radius 18 fixed", button.background.radius, 18])
        }
        const broken = []
        for (const [rule, actual, expected] of rules) {
            const same = typeof expected === "number" ? Math.abs(actual - expected) < 1e-6
                       : typeof expected === "boolean" ? actual === expected
                       : Qt.colorEqual(actual, expected)
            if (!same)
                broken.push(rule + ": " + actual + ", not " + expected)
        }
        compare(broken, [])
    }
}
