import QtQuick
import QtTest
import Velmora
import VelmoraTest

ScreenTestCase {
    id: testCase
    name: "ToggleQualityWidget"

    Component {
        id: qualityComponent
        ToggleQualityWidget {}
    }
    Component {
        id: spyComponent
        SignalSpy {}
    }

    function init() {
        FigmaSizer.layoutPass(532, 768)
    }

    function test_measures_data() {
        return [
            { tag: "k = 1", k: 1.0, w: 532, h: 768, height: 70, caption: 18, switchHeight: 32 },
            { tag: "k = 1.8 (tall window)", k: 1.8, w: 532, h: 768, height: 126, caption: 27, switchHeight: 40 },
            { tag: "k = 1, scale 0.5", k: 1.0, w: 266, h: 384, height: 35, caption: 9, switchHeight: 16 },
        ]
    }

    function test_measures(data) {
        FigmaSizer.layoutPass(data.w, data.h)
        const band = createTemporaryObject(qualityComponent, testCase, { width: 304, heightFactor: data.k })
        compare(band.width, 304)
        fuzzyCompare(band.height, data.height, 1e-9)
        compare(findChild(band, "qualityCaption").font.pixelSize, Math.round(data.caption))
        // The drawn switch, not a box around it, is that high; the control is the whole band.
        fuzzyCompare(findChild(band, "switchTrack").height, data.switchHeight, 1e-9)
        compare(findChild(band, "qualitySwitch").height, band.height)
        compare(findChild(band, "qualityCaption").text, Texts.highQuality.toUpperCase())
    }

    // Whether two colours look the same, within `tolerance` per channel (0..1).
    function near(a, b, tolerance) {
        const c = Qt.color(b)
        return Math.abs(a.r - c.r) <= tolerance && Math.abs(a.g - c.g) <= tolerance
            && Math.abs(a.b - c.b) <= tolerance
    }

    // The switch as it is painted: its extent read off the window's pixels, the thumb's side and
    // the colours on and off. On: a brown track, the thumb in the active colour FFCC71 at the
    // right end. Off: a light outlined track, a brown thumb at the left end.
    function test_drawnSwitch_data() {
        return [
            { tag: "k = 1, off", k: 1.0, value: false, switchHeight: 32 },
            { tag: "k = 1, on", k: 1.0, value: true, switchHeight: 32 },
            { tag: "k = 1.8, off", k: 1.8, value: false, switchHeight: 40 },
            { tag: "k = 1.8, on", k: 1.8, value: true, switchHeight: 40 },
        ]
    }

    function test_drawnSwitch(data) {
        const band = createTemporaryObject(qualityComponent, testCase,
                                           { width: 400, heightFactor: data.k, value: data.value })
        waitForRendering(band)
        const image = grabImage(band)
        const track = findChild(band, "switchTrack")
        const at = track.mapToItem(band, 0, 0)
        const mid = Math.round(at.y + track.height / 2)
        const bandColour = image.pixel(6, mid)
        verify(near(bandColour, band.children[0].color, 0.3))
        // Painted rows down a column a quarter into the track (clear of the thumb when on),
        // painted columns along its middle row.
        const column = Math.round(at.x + track.width / 4)
        let top = -1, bottom = -1, left = -1, right = -1
        for (let y = 0; y < image.height; ++y) {
            if (!near(image.pixel(column, y), bandColour, 0.03)) {
                if (top < 0)
                    top = y
                bottom = y
            }
        }
        // (from the caption's end on: the caption's letters are painted too)
        const captionEnd = Math.ceil(findChild(band, "qualityCaption").contentWidth + 20)
        verify(captionEnd < at.x - 4)
        for (let x = captionEnd; x < image.width; ++x) {
            if (!near(image.pixel(x, mid), bandColour, 0.03)) {
                if (left < 0)
                    left = x
                right = x
            }
        }
        fuzzyCompare(bottom - top + 1, data.switchHeight, 1.5)
        fuzzyCompare(right - left + 1, data.switchHeight * 52 / 32, 1.5)
        // Centred in the band, 20 in from its right edge.
        fuzzyCompare((top + bottom + 1) / 2, band.height / 2, 1)
        fuzzyCompare(band.width - right - 1, 20, 1)

        const leftEnd = image.pixel(Math.round(left + data.switchHeight / 2), mid)
        const rightEnd = image.pixel(Math.round(right - data.switchHeight / 2), mid)
        const centre = image.pixel(column, mid)
        if (data.value) {
            verify(near(rightEnd, "#FFCC71", 0.02), "thumb " + rightEnd)
            verify(near(leftEnd, "#674921", 0.02), "track " + leftEnd)
            verify(near(centre, "#674921", 0.02), "track " + centre)
            // No outline: the brown runs to the track's edge.
            verify(near(image.pixel(column, top + 1), "#674921", 0.1), "edge " + image.pixel(column, top + 1))
        } else {
            verify(near(leftEnd, "#8C7355", 0.02), "thumb " + leftEnd)
            verify(near(rightEnd, "#FFF6E6", 0.02), "track " + rightEnd)
            // The off track's outline is drawn top and bottom.
            verify(near(image.pixel(column, top + 1), "#8C7355", 0.06), "outline " + image.pixel(column, top + 1))
        }
    }

    // The whole band is the tap target: a tap on the caption flips the switch as a tap on the
    // drawn switch does.
    function test_wholeBandIsTheTapTarget_data() {
        return [
            { tag: "on the caption's left end", where: "caption" },
            { tag: "on the drawn switch", where: "track" },
            { tag: "in the gap right of the switch", where: "gap" },
        ]
    }

    function test_wholeBandIsTheTapTarget(data) {
        const band = createTemporaryObject(qualityComponent, testCase, { width: 400, value: false })
        const spy = createTemporaryObject(spyComponent, testCase, { target: band, signalName: "toggled" })
        const track = findChild(band, "switchTrack")
        const at = track.mapToItem(band, track.width / 2, track.height / 2)
        const x = data.where === "caption" ? 25 : data.where === "track" ? at.x : band.width - 8
        wait(Qt.styleHints.mouseDoubleClickInterval + 20) // no double click with the last case
        mouseClick(band, x, band.height / 2)
        compare(spy.count, 1)
        compare(spy.signalArguments[0][0], true)
    }

    // Hovered or pressed, the band darkens as the text buttons do (their overlay over it).
    function test_hoverAndPressFeedback() {
        const band = createTemporaryObject(qualityComponent, testCase, { width: 400, value: false })
        const control = findChild(band, "qualitySwitch")
        // (grabImage draws the window afresh)
        function brightness() {
            const c = grabImage(band).pixel(10, Math.round(band.height / 2))
            return (c.r + c.g + c.b) / 3
        }
        mouseMove(testCase, testCase.width - 1, testCase.height - 1)
        tryVerify(() => !control.hovered)
        const idle = brightness()
        mouseMove(band, 30, band.height / 2)
        tryVerify(() => control.hovered)
        const hovered = brightness()
        verify(hovered < idle - 0.04, "idle " + idle + ", hovered " + hovered)
        mousePress(band, 30, band.height / 2)
        verify(control.pressed)
        verify(brightness() < idle - 0.04)
        mouseRelease(band, 30, band.height / 2)
        mouseMove(testCase, testCase.width - 1, testCase.height - 1)
        tryVerify(() => !control.hovered)
        fuzzyCompare(brightness(), idle, 0.01)
    }

    // Space and Enter flip it; screen readers hear a check box with its state.
    function test_keyboardAndScreenReader() {
        const band = createTemporaryObject(qualityComponent, testCase, { width: 400, value: true })
        const spy = createTemporaryObject(spyComponent, testCase, { target: band, signalName: "toggled" })
        const toggle = findChild(band, "qualitySwitch")
        compare(toggle.Accessible.role, Accessible.CheckBox)
        verify(toggle.Accessible.checked)
        toggle.forceActiveFocus(Qt.TabFocusReason)
        verify(findChild(band, "focusRing").visible)
        keyClick(Qt.Key_Space)
        keyClick(Qt.Key_Return)
        compare(spy.count, 2)
        compare(spy.signalArguments[0][0], false)
        compare(spy.signalArguments[1][0], false)
        band.value = false
        verify(!toggle.Accessible.checked)
        // A click gives no focus ring.
        toggle.focus = false
        click(toggle)
        verify(!findChild(band, "focusRing").visible)
    }

    function test_flipSendsNewValueAndKeepsPosition_data() {
        return [
            { tag: "from on", value: true },
            { tag: "from off", value: false },
        ]
    }

    function test_flipSendsNewValueAndKeepsPosition(data) {
        const band = createTemporaryObject(qualityComponent, testCase, { width: 400, value: data.value })
        const spy = createTemporaryObject(spyComponent, testCase, { target: band, signalName: "toggled" })
        const toggle = findChild(band, "qualitySwitch")
        compare(toggle.checked, data.value)
        click(toggle)
        compare(spy.count, 1)
        compare(spy.signalArguments[0][0], !data.value)
        // The band's position is the value's until the value changes.
        compare(toggle.checked, data.value)
        band.value = !data.value
        compare(toggle.checked, !data.value)
        verify(Texts.highQuality.length > 0)
        compare(toggle.Accessible.name, Texts.highQuality)
    }
}
