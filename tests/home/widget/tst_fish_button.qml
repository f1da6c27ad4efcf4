import QtQuick
import QtTest
import Velmora
import VelmoraTest

ScreenTestCase {
    id: testCase
    name: "FishButtonWidget"

    Component {
        id: fishComponent
        FishButtonWidget {}
    }

    function init() {
        FigmaSizer.layoutPass(640, 800)
    }

    function test_faceWidth_data() {
        return [
            // The fish is bounded by the area's height once the area is wider than 1.711 × its height.
            { tag: "wide area, bounded by height", w: 600, h: 300, face: 300 / 2.47718631179 },
            { tag: "narrow area, bounded by width", w: 600, h: 400, face: 600 / 4.23954372624 },
            { tag: "exactly the fish's proportion", w: 1711.43514965, h: 1000, face: 1711.43514965 / 4.23954372624 },
            { tag: "just wider than the proportion", w: 1712, h: 1000, face: 1000 / 2.47718631179 },
            { tag: "no height", w: 600, h: 0, face: 0 },
        ]
    }

    function test_faceWidth(data) {
        const fish = createTemporaryObject(fishComponent, testCase, { width: data.w, height: data.h })
        compare(FishFace.width(data.w, data.h), data.face)
        const face = findChild(fish, "face")
        fuzzyCompare(face.width, data.face, 1e-6)
        // The face sits on the centre of the fish across the area.
        fuzzyCompare(face.mapToItem(fish, face.width / 2, 0).x, data.w / 2, 1e-6)
    }

    function test_faceWidthExamples() {
        // The worked examples: about 121.1 and 141.5 logical pixels.
        fuzzyCompare(FishFace.width(600, 300), 121.1, 0.05)
        fuzzyCompare(FishFace.width(600, 400), 141.5, 0.05)
    }

    function test_areaIsWindowWidthLess40() {
        FigmaSizer.layoutPass(500, 800)
        const fish = createTemporaryObject(fishComponent, testCase)
        compare(fish.implicitWidth, 460)
    }

    function test_faces_data() {
        return [
            { tag: "offline while playing", offline: true, playing: true, face: Assets.buttonOffline, name: Texts.stationUnreachable },
            { tag: "offline while paused", offline: true, playing: false, face: Assets.buttonOffline, name: Texts.stationUnreachable },
            { tag: "playing", offline: false, playing: true, face: Assets.buttonPause, name: Texts.pause },
            { tag: "paused", offline: false, playing: false, face: Assets.buttonPlay, name: Texts.play },
        ]
    }

    function test_faces(data) {
        const fish = createTemporaryObject(fishComponent, testCase,
                                           { width: 600, height: 400, isOffline: data.offline, isPlaying: data.playing })
        compare(findChild(fish, "faceImage").source, data.face)
        const face = findChild(fish, "face")
        verify(data.name.length > 0)
        compare(face.Accessible.name, data.name)
        // The button works in every state, offline included.
        const spy = createTemporaryObject(spyComponent, testCase, { target: fish, signalName: "clicked" })
        click(face)
        compare(spy.count, 1)
    }

    // Hovered or pressed, the face darkens within its circle as the text buttons do; the fish
    // around it does not change.
    function test_hoverAndPressFeedback() {
        const fish = createTemporaryObject(fishComponent, testCase, { width: 600, height: 400 })
        const face = findChild(fish, "face")
        tryVerify(() => fish.picturesLoaded)
        const centre = face.mapToItem(testCase, face.width / 2, face.height / 2)
        // (grabImage draws the window afresh)
        function brightness(x, y) {
            const c = grabImage(testCase).pixel(Math.round(x), Math.round(y))
            return (c.r + c.g + c.b) / 3
        }
        // Inside the circle, off its centre (clear of the play mark), and outside its box.
        const inX = centre.x - face.width * 0.3, inY = centre.y
        const outX = centre.x - face.width * 0.8, outY = centre.y
        mouseMove(testCase, testCase.width - 1, testCase.height - 1)
        tryVerify(() => !face.hovered)
        const idle = brightness(inX, inY), idleOutside = brightness(outX, outY)
        mouseMove(face, face.width / 2, face.height / 2)
        tryVerify(() => face.hovered)
        verify(brightness(inX, inY) < idle - 0.03, "idle " + idle + ", hovered " + brightness(inX, inY))
        fuzzyCompare(brightness(outX, outY), idleOutside, 0.01)
        mousePress(face, face.width / 2, face.height / 2)
        verify(face.pressed)
        verify(brightness(inX, inY) < idle - 0.03)
        mouseRelease(face, face.width / 2, face.height / 2)
        mouseMove(testCase, testCase.width - 1, testCase.height - 1)
        tryVerify(() => !face.hovered)
        fuzzyCompare(brightness(inX, inY), idle, 0.01)
    }

    // While the player connects, a ring turns around the face and the face's name says so;
    // never offline, never once the sound has come, and not while it can't be seen.
    function test_connectingRing_data() {
        return [
            { tag: "connecting", connecting: true, offline: false, shown: true },
            { tag: "playing", connecting: false, offline: false, shown: false },
            { tag: "offline", connecting: true, offline: true, shown: false },
        ]
    }

    function test_connectingRing(data) {
        const fish = createTemporaryObject(fishComponent, testCase, {
            width: 600, height: 400, isPlaying: true, isConnecting: data.connecting, isOffline: data.offline })
        const ring = findChild(fish, "connectingRing")
        const face = findChild(fish, "face")
        compare(ring.visible, data.shown)
        compare(ring.spinning, data.shown)
        compare(face.Accessible.name, data.offline ? Texts.stationUnreachable
                                      : data.shown ? Texts.pause + ". " + Texts.connecting
                                      : Texts.pause)
        if (!data.shown)
            return
        // Around the face, centred on it.
        verify(ring.width > face.width)
        const ringCentre = ring.mapToItem(fish, ring.width / 2, ring.height / 2)
        const faceCentre = face.mapToItem(fish, face.width / 2, face.height / 2)
        fuzzyCompare(ringCentre.x, faceCentre.x, 0.5)
        fuzzyCompare(ringCentre.y, faceCentre.y, 0.5)
        // Drawn: pixels of the theme's colour just outside the face.
        waitForRendering(fish)
        const image = grabImage(testCase)
        const region = regionOf(ring, testCase)
        verify(pixelsNear(image, CustomTheme.textColor, 0.1, region) > 20)
        // It turns: the ring is drawn elsewhere a moment later (the animator turns it on the
        // render thread, so the picture is compared, not a property).
        tryVerify(() => !grabImage(testCase).equals(image), 3000)
        fish.visible = false
        verify(!ring.spinning)
        fish.visible = true
        verify(ring.spinning)
        fish.isConnecting = false
        verify(!ring.visible)
        verify(!ring.spinning)
    }

    // The fish and the face are decoded at the width they are shown (rounded up to a step), not
    // at the size they were drawn; without mipmaps.
    function test_picturesDecodedAtTheirShownWidth_data() {
        return [
            { tag: "a small window", w: 492, h: 400 },
            { tag: "maximized", w: 1880, h: 700 },
        ]
    }

    function test_picturesDecodedAtTheirShownWidth(data) {
        const button = createTemporaryObject(fishComponent, testCase, { width: data.w, height: data.h })
        const fish = findChild(button, "fish"), face = findChild(button, "faceImage")
        for (const [image, drawn] of [[fish, Assets.naturalSize(Assets.fishPlay)],
                                      [face, Assets.naturalSize(Assets.buttonPlay)]]) {
            tryCompare(image, "status", Image.Ready)
            verify(!image.mipmap)
            compare(image.implicitWidth, Math.min(drawn.width, Assets.decodeWidth(image.width)))
            verify(image.implicitWidth < drawn.width)
            verify(image.implicitWidth >= image.width)
        }
        // The fish keeps the proportions it was drawn with.
        fuzzyCompare(fish.width / fish.height, 2230 / 1303, 1e-9)
    }

    function test_placement_data() {
        return [
            { tag: "portrait: a little above the middle", portrait: true, share: 0.4 },
            { tag: "landscape: centred", portrait: false, share: 0.5 },
        ]
    }

    function test_placement(data) {
        const fish = createTemporaryObject(fishComponent, testCase, { width: 600, height: 700, portrait: data.portrait })
        const face = findChild(fish, "face")
        const group = Math.max(findChild(fish, "fish").height, face.height)
        const centre = face.mapToItem(fish, 0, face.height / 2).y
        fuzzyCompare(centre, (700 - group) * data.share + group / 2, 1e-6)
    }

    // While muted the face wears a small mark and its accessible name says so.
    function test_mutedIsShownAndNamed_data() {
        return [
            { tag: "play face", playing: false, muted: false, name: "Грати" },
            { tag: "play face, muted", playing: false, muted: true, name: "Грати, звук вимкнено" },
            { tag: "pause face, muted", playing: true, muted: true, name: "Пауза, звук вимкнено" },
        ]
    }

    function test_mutedIsShownAndNamed(data) {
        const fish = createTemporaryObject(fishComponent, testCase,
                                           { width: 600, height: 400, isPlaying: data.playing, muted: data.muted })
        compare(findChild(fish, "face").Accessible.name, data.name)
        const mark = findChild(fish, "mutedMark")
        compare(mark.visible, data.muted)
        const face = findChild(fish, "face")
        // On the face's edge, small beside it.
        verify(mark.width > 0 && mark.width < face.width / 2)
        const corner = mark.mapToItem(face, mark.width, mark.height)
        fuzzyCompare(corner.x, face.width, 1e-6)
        fuzzyCompare(corner.y, face.height, 1e-6)
    }

    // The level ring is hidden until the volume changes, then shows around the face and fades
    // out by itself; a mute shows it too.
    function test_levelRingShowsAChangeThenFades() {
        const fish = createTemporaryObject(fishComponent, testCase, { width: 600, height: 400, volume: 40 })
        const ring = findChild(fish, "volumeRing")
        const face = findChild(fish, "face")
        verify(!ring.visible)
        fish.volume = 45
        verify(ring.visible)
        compare(ring.opacity, 1)
        compare(ring.level, 45)
        verify(ring.width > face.width)
        const centre = ring.mapToItem(face, ring.width / 2, ring.height / 2)
        fuzzyCompare(centre.x, face.width / 2, 1) // placed on whole pixels
        fuzzyCompare(centre.y, face.height / 2, 1)
        wait(1000) // negative check: it does not fade meanwhile
        compare(ring.opacity, 1) // still shown
        // Over the face, the shown ring takes neither the wheel nor the press.
        const steps = createTemporaryObject(spyComponent, testCase, { target: fish, signalName: "volumeStepped" })
        const presses = createTemporaryObject(spyComponent, testCase, { target: fish, signalName: "clicked" })
        mouseWheel(face, face.width / 2, face.height / 2, 0, 120)
        compare(steps.count, 1)
        compare(steps.signalArguments[0][0], 1)
        verify(ring.visible)
        click(face)
        compare(presses.count, 1)
        tryCompare(ring, "visible", false, 3000)
        fish.muted = true
        verify(ring.visible)
    }

    // The ring draws the level: solid over the part of the ring the level fills, from the top
    // clockwise (at 25 %: the quarter to the right of the top), the faint track elsewhere.
    function test_levelRingDrawsTheLevel() {
        const fish = createTemporaryObject(fishComponent, testCase, { width: 600, height: 400, volume: 30 })
        const ring = findChild(fish, "volumeRing")
        fish.volume = 25
        ring.lineWidth = 8
        let painted = false
        ring.painted.connect(() => { painted = true })
        ring.requestPaint()
        tryVerify(() => painted)
        // Taken while the ring is fully shown: it starts to fade 1.5 s after the change, which a
        // slow run (under Wine) has reached by the time the picture is taken. Its opacity only
        // falls between two flashes, so at 1 after the picture it was 1 in it.
        let image = null
        for (let attempt = 0; attempt < 5; ++attempt) {
            ring.flash()
            waitForRendering(fish)
            image = grabImage(fish) // at the window's top left
            if (ring.opacity === 1)
                break
        }
        compare(ring.opacity, 1, "the picture was taken while the ring was fully shown")
        const r = ring.width / 2 - 4
        const at = (degrees) => {
            const a = (degrees - 90) * Math.PI / 180
            const p = ring.mapToItem(fish, ring.width / 2 + r * Math.cos(a), ring.height / 2 + r * Math.sin(a))
            return image.pixel(Math.round(p.x), Math.round(p.y))
        }
        const colour = Qt.color(CustomTheme.textColor)
        const distance = (p) => Math.max(Math.abs(p.r - colour.r), Math.abs(p.g - colour.g), Math.abs(p.b - colour.b))
        const filled = at(45), track = at(200)
        verify(distance(filled) < 0.08, "the filled quarter is solid: " + filled)
        verify(distance(track) > 0.15, "the rest is the faint track: " + track)
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }
}
