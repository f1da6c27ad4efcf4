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
        fuzzyCompare(findChild(band, "qualitySwitch").height, data.switchHeight, 1e-9)
        compare(findChild(band, "qualityCaption").text, Texts.highQuality.toUpperCase())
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
