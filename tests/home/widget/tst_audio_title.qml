import QtQuick
import QtTest
import Velmora
import VelmoraTest

ScreenTestCase {
    id: testCase
    name: "AudioTitleWidget"

    Component {
        id: titleComponent
        AudioTitleWidget {}
    }
    Component {
        id: windowComponent
        Window {
            width: 600
            height: 200
            property alias band: band
            AudioTitleWidget { id: band; title: "A title much wider than the window that holds it, on one line" }
        }
    }

    function init() {
        // landscape, scale 1, W = 600
        FigmaSizer.layoutPass(600, 768)
    }

    function test_bandMeasures_data() {
        return [
            { tag: "normal", tall: false, w: 600, h: 768, height: 86, pixelSize: 28 },
            { tag: "tall", tall: true, w: 600, h: 768, height: 86 * 1.2, pixelSize: 28 * 1.2 },
            { tag: "scaled", tall: false, w: 600, h: 384, height: 43, pixelSize: 14 },
        ]
    }

    function test_bandMeasures(data) {
        FigmaSizer.layoutPass(data.w, data.h)
        const band = createTemporaryObject(titleComponent, testCase, { title: "On air", tall: data.tall })
        compare(band.width, 600)
        fuzzyCompare(band.height, data.height, 1e-9)
        // Text sizes are whole pixels.
        compare(findChild(band, "stillTitle").font.pixelSize, Math.round(data.pixelSize))
    }

    // The measured width is the width the title takes when drawn on one line.
    function test_measureMatchesDrawing() {
        const band = createTemporaryObject(titleComponent, testCase, { title: "Ранкове шоу — гість студії" })
        verify(band.titleWidth > 0)
        fuzzyCompare(band.titleWidth, findChild(band, "stillTitle").implicitWidth, 1)
    }

    // A keycap emoji is drawn as one keycap, as wide as another emoji, not as the font's digit
    // (in the text's brown) beside an empty frame; it is measured as drawn. Screen readers get
    // the title as sent.
    function test_keycapDrawnWhole_data() {
        return [
            { tag: "with U+FE0F", title: "1\uFE0F\u20E3" },
            { tag: "without U+FE0F", title: "1\u20E3" },
            { tag: "hash", title: "#\uFE0F\u20E3" },
        ]
    }

    function test_keycapDrawnWhole(data) {
        if (Qt.platform.os === "windows" && KeycapText.shown("1\u20E3") === "1\u20E3")
            skip("Windows' own font database draws no colour bitmaps: keycaps are shown as sent")
        const note = createTemporaryObject(titleComponent, testCase, { title: "\uD83C\uDFB5" })
        const noteWidth = findChild(note, "stillTitle").implicitWidth
        note.visible = false
        const band = createTemporaryObject(titleComponent, testCase, { title: data.title })
        const text = findChild(band, "stillTitle")
        verify(text.visible)
        fuzzyCompare(text.implicitWidth, noteWidth, 1)
        fuzzyCompare(band.titleWidth, text.implicitWidth, 1)
        compare(band.Accessible.name, data.title)
        // Said once, by the band: the text inside is not heard again.
        verify(text.Accessible.ignored)
        waitForRendering(band)
        const image = grabImage(band)
        const region = regionOf(text, band)
        // No pixel in the text's brown: the digit is the keycap's own.
        compare(pixelsNear(image, CustomTheme.textColor, 0.12, region), 0)
        // The keycap covers a good part of the text's box.
        const area = region.width * region.height
        verify(area - pixelsNear(image, image.pixel(2, 2), 0.05, region) > area / 4)
    }

    function test_threshold_data() {
        // The window width at which the title is exactly 0.95 of it, times a factor.
        return [
            { tag: "window far wider", factor: 2, scrolls: false },
            { tag: "title just under 0.95 × W", factor: 1.001, scrolls: false },
            { tag: "title at 0.95 × W", factor: 1, scrolls: true },
            { tag: "title wider than the window", factor: 0.8, scrolls: true },
        ]
    }

    function test_threshold(data) {
        // Height 384 holds the scale at 0.5 for every width here, so the title keeps its size. The
        // title is long enough that 0.8 of its threshold stays above the narrowest window (266)
        // in Windows' hinted text too, which is narrower than FreeType's.
        FigmaSizer.layoutPass(1000, 384)
        const band = createTemporaryObject(titleComponent, testCase,
                                           { title: "Вечірній ефір із гостями студії та новинами дня" })
        const width = band.titleWidth
        const threshold = width / 0.95
        verify(threshold * 0.8 > 266, "the title is " + width + " wide")
        FigmaSizer.layoutPass(threshold * data.factor, 384)
        compare(FigmaSizer.scale, 0.5)
        compare(band.titleWidth, width)
        compare(band.scrolls, data.scrolls)
        compare(findChild(band, "stillTitle").visible, !data.scrolls)
        compare(findChild(band, "marquee").visible, data.scrolls)
        compare(band.marqueeRunning, data.scrolls)
    }

    function test_emptyTitleIsStill() {
        const band = createTemporaryObject(titleComponent, testCase, { title: "" })
        verify(!band.scrolls)
        compare(findChild(band, "stillTitle").text, "")
    }

    function test_newTitleSwitchesBetweenStillAndScrolling() {
        const band = createTemporaryObject(titleComponent, testCase, { title: "Short" })
        verify(!band.marqueeRunning)
        band.title = "A title so long that it cannot possibly fit in six hundred pixels of band"
        verify(band.scrolls)
        verify(band.marqueeRunning)
        band.title = "Short again"
        verify(!band.marqueeRunning)
    }

    function test_marqueeMovesLeftAt50PerSecondWithGapOfW() {
        const band = createTemporaryObject(titleComponent, testCase,
                                           { title: "A title so long that it cannot possibly fit in six hundred pixels of band" })
        const marquee = findChild(band, "marquee")
        compare(marquee.spacing, 600)
        const pass = band.titleWidth + 600
        // One pass is the title and the gap, at 50 logical pixels per second.
        const animation = findChild(band, "marqueeAnimation")
        compare(animation.from, 0)
        fuzzyCompare(animation.to, -pass, 1e-6)
        fuzzyCompare(animation.duration, pass / 50 * 1000, 1)
        verify(animation.loops < 0) // for ever
        tryVerify(() => marquee.x < -5, 2000)
    }

    // A stopwatch on the animations' own clock: a line moving left at exactly 50 px/s. Started
    // in the same turn of the event loop as the marquee, it has run exactly as long as the
    // marquee at every frame, so comparing distances needs no wall clock.
    Item { id: reference }
    NumberAnimation {
        id: referenceAnimation
        target: reference
        property: "x"
        from: 0
        to: -1000000
        duration: 1000000 / 50 * 1000
    }

    // The first pass after a new title runs at 50 px/s whatever the title before it was.
    function test_firstPassAfterNewTitleAt50PerSecond_data() {
        return [
            { tag: "still to long", before: "Short" },
            { tag: "long to long", before: "A long title that scrolls as well, though it is shorter than the next" },
            { tag: "long to shorter long", before: "The title that comes before is longer still than the next one: it scrolls across the band, three times over, and more" },
        ]
    }

    function test_firstPassAfterNewTitleAt50PerSecond(data) {
        const band = createTemporaryObject(titleComponent, testCase, { title: data.before })
        const animation = findChild(band, "marqueeAnimation")
        const marquee = findChild(band, "marquee")
        wait(200) // the first title shows a while
        band.title = "The title that comes next is far too long to fit: it scrolls across the band, twice over"
        referenceAnimation.restart()
        verify(band.scrolls)
        verify(band.marqueeRunning)
        const pass = band.titleWidth + band.bandWidth
        fuzzyCompare(animation.to, -pass, 1e-6)
        fuzzyCompare(animation.duration, pass / 50 * 1000, 1)
        tryVerify(() => reference.x < -20, 3000)
        animation.pause()
        referenceAnimation.stop()
        const moved = -marquee.x, expected = -reference.x
        animation.resume()
        // Within one frame's step of the line moving at 50 px/s.
        verify(Math.abs(moved - expected) < 2, "moved " + moved + " px while 50 px/s makes " + expected)
    }

    function test_marqueeStopsWhileHidden() {
        const band = createTemporaryObject(titleComponent, testCase,
                                           { title: "A title so long that it cannot possibly fit in six hundred pixels of band" })
        verify(band.marqueeRunning)
        band.visible = false
        verify(!band.marqueeRunning)
        band.visible = true
        verify(band.marqueeRunning)
    }

    function test_marqueeStopsWhileWindowHiddenOrMinimized() {
        const window = createTemporaryObject(windowComponent, null)
        window.show()
        tryVerify(() => window.visibility !== Window.Hidden)
        verify(window.band.scrolls)
        tryVerify(() => window.band.marqueeRunning)
        window.showMinimized()
        tryVerify(() => window.visibility === Window.Minimized, 3000)
        verify(!window.band.marqueeRunning)
        window.showNormal()
        tryVerify(() => window.band.marqueeRunning, 3000)
        window.hide()
        verify(!window.band.marqueeRunning)
    }
}
