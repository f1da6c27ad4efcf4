import QtQuick
import QtTest
import Velmora
import VelmoraTest

ScreenTestCase {
    id: testCase
    name: "SocialMediaLinksWidget"

    RecordingOpener { id: recorder }

    Component {
        id: linksComponent
        SocialMediaLinksWidget {}
    }

    function initTestCase() {
        recorder.install()
    }

    function init() {
        FigmaSizer.layoutPass(532, 768)
        recorder.clear()
    }

    function test_buttonsOpenTheirAddresses_data() {
        return [
            { tag: "telegram", key: "telegram", name: "Telegram" },
            { tag: "viber", key: "viber", name: "Viber" },
            { tag: "whatsapp", key: "whatsapp", name: "WhatsApp" },
        ]
    }

    function test_buttonsOpenTheirAddresses(data) {
        const links = createTemporaryObject(linksComponent, testCase, {
            telegram: "tg://resolve?domain=station",
            viber: "viber://pa?chatURI=station",
            whatsapp: "https://wa.me/380000000000?text=Hi%20there"
        })
        const button = findChild(links, "social_" + data.key)
        compare(button.Accessible.name, data.name)
        click(button)
        // Handed over exactly as the configuration gives it.
        compare(recorder.opened, [links[data.key]])
    }

    function test_emptyAddressDoesNothing() {
        const links = createTemporaryObject(linksComponent, testCase, { telegram: "", viber: "viber://x", whatsapp: "" })
        for (const key of ["telegram", "whatsapp"]) {
            const button = findChild(links, "social_" + key)
            verify(button.visible)
            click(button)
        }
        compare(recorder.opened, [])
        click(findChild(links, "social_viber"))
        compare(recorder.opened, ["viber://x"])
    }

    // A link that can't be opened is told in the caption for a while, then the caption reads
    // "write to" again; one that opens changes nothing.
    function test_linkNotOpenedIsTold_data() {
        return [
            { tag: "no application takes it", address: "viber://pa?chatURI=station", accept: false, told: true },
            { tag: "refused address", address: "file:///etc/passwd", accept: true, told: true },
            { tag: "opened", address: "viber://pa?chatURI=station", accept: true, told: false },
        ]
    }

    function test_linkNotOpenedIsTold(data) {
        const links = createTemporaryObject(linksComponent, testCase, { viber: data.address, noticeDuration: 400 })
        const caption = findChild(links, "writeToCaption")
        recorder.accept = data.accept
        click(findChild(links, "social_viber"))
        compare(caption.text, data.told ? Texts.linkNotOpened : Texts.writeTo.toUpperCase())
        compare(caption.Accessible.name, caption.text)
        verify(Texts.linkNotOpened.length > 0)
        tryCompare(caption, "text", Texts.writeTo.toUpperCase(), 2000)
    }

    // The app bar's globe opens through the same Links: its failure shows here too.
    function test_globeNotOpenedIsTold() {
        const links = createTemporaryObject(linksComponent, testCase)
        recorder.accept = false
        verify(!Links.open(Links.stationSite))
        compare(findChild(links, "writeToCaption").text, Texts.linkNotOpened)
    }

    function test_forms_data() {
        return [
            { tag: "plain", filled: false, colour: "Brown" },
            { tag: "filled", filled: true, colour: "White" },
        ]
    }

    function test_forms(data) {
        const links = createTemporaryObject(linksComponent, testCase, { filled: data.filled })
        compare(findChild(links, "writeToCaption").text, Texts.writeTo.toUpperCase())
        for (const key of ["telegram", "viber", "whatsapp"]) {
            const button = findChild(links, "social_" + key)
            const icon = findChild(button, "icon")
            // The icon as the build painted it: white on the dark buttons, brown on the light.
            compare(icon.source, Assets["soc" + key.charAt(0).toUpperCase() + key.slice(1) + data.colour])
            compare(icon.width, 20)
            verify(button.width >= 117)
            verify(button.height >= 50)
            const outline = findChild(button, "outline")
            compare(outline.visible, !data.filled)
            // 0.5 at scale 1 is drawn as one whole pixel of the screen, half as dark.
            compare(outline.border.width, 1)
            fuzzyCompare(outline.border.color.a, 0.5, 0.01)
        }
        // Telegram, Viber, WhatsApp from left to right, 20 apart.
        const t = findChild(links, "social_telegram"), v = findChild(links, "social_viber"),
              w = findChild(links, "social_whatsapp")
        compare(v.x - (t.x + t.width), 20)
        compare(w.x - (v.x + v.width), 20)
    }

    // The plain form's outline is as dark on all four sides, wherever the buttons stand between
    // two pixels, and scales with the design.
    function test_outlineEvenOnEverySide_data() {
        return [
            { tag: "scale 1, on whole pixels", w: 532, h: 768, x: 0, y: 0 },
            { tag: "scale 1, between pixels", w: 532, h: 768, x: 0.5, y: 10.5 },
            { tag: "scale 1, a quarter off", w: 532, h: 768, x: 0.25, y: 0.75 },
            { tag: "scale 2, between pixels", w: 1064, h: 1536, x: 0.3, y: 0.6 },
        ]
    }

    function test_outlineEvenOnEverySide(data) {
        FigmaSizer.layoutPass(data.w, data.h)
        const links = createTemporaryObject(linksComponent, testCase, { x: data.x, y: data.y })
        const button = findChild(links, "social_viber")
        waitForRendering(links)
        const image = grabImage(testCase)
        const p = button.mapToItem(testCase, 0, 0)
        // The darkest grey across each edge, half way along it.
        function darkest(x0, y0, dx, dy) {
            let value = 1
            for (let i = -3; i <= 3; ++i) {
                const c = image.pixel(Math.floor(x0) + i * dx, Math.floor(y0) + i * dy)
                value = Math.min(value, (c.r + c.g + c.b) / 3)
            }
            return value
        }
        const sides = {
            left: darkest(p.x, p.y + button.height / 2, 1, 0),
            right: darkest(p.x + button.width, p.y + button.height / 2, 1, 0),
            top: darkest(p.x + button.width / 4, p.y, 0, 1),
            bottom: darkest(p.x + button.width / 4, p.y + button.height, 0, 1),
        }
        const all = [sides.left, sides.right, sides.top, sides.bottom]
        verify(Math.max(...all) < 0.75, JSON.stringify(sides))
        verify(Math.max(...all) - Math.min(...all) < 0.06, JSON.stringify(sides))
    }

    // Every edge of every plain button shows its outline in the rendered picture, at every scale
    // of the design, wherever the row stands between two pixels, hovered or not: across each
    // edge, half way along it, a pixel clearly darker than the button's own fill.
    Rectangle {
        id: page
        // the page's light background, as behind the buttons in the window
        width: 1280
        height: 900
        color: "#F3E3C3"
        visible: false
    }

    function test_outlineOnFourEdgesAtEveryScale_data() {
        const rows = []
        for (const scale of [0.625, 1, 1.128, 1.5, 2]) {
            for (const offset of [{ x: 0, y: 0 }, { x: 0.5, y: 0.5 }, { x: 0.3, y: 0.7 }]) {
                for (const hovered of [false, true])
                    rows.push({ tag: "scale " + scale + ", at " + offset.x + "/" + offset.y
                                     + (hovered ? ", hovered" : ""),
                                scale: scale, x: offset.x, y: offset.y, hovered: hovered })
            }
        }
        return rows
    }

    function test_outlineOnFourEdgesAtEveryScale(data) {
        FigmaSizer.layoutPass(532 * data.scale, 768 * data.scale)
        fuzzyCompare(FigmaSizer.scale, data.scale, 1e-9)
        page.visible = true
        const links = createTemporaryObject(linksComponent, page, { x: 40 + data.x, y: 40 + data.y })
        const button = findChild(links, "social_viber")
        if (data.hovered)
            mouseMove(button, button.width / 2, button.height / 2)
        else
            mouseMove(page, 1, page.height - 1)
        tryVerify(() => button.hovered === data.hovered)
        waitForRendering(links)
        const image = grabImage(page)
        page.visible = false
        const p = button.mapToItem(page, 0, 0)
        function brightness(x, y) {
            const c = image.pixel(x, y)
            return (c.r + c.g + c.b) / 3
        }
        // The button's fill, inside, away from the icon and the edges.
        const fill = brightness(Math.floor(p.x + button.width / 6), Math.floor(p.y + button.height / 2))
        // The darkest pixel across an edge: the three pixels on either side of where it is.
        function darkest(x0, y0, dx, dy) {
            let value = 1
            for (let i = -2; i <= 2; ++i)
                value = Math.min(value, brightness(Math.floor(x0) + i * dx, Math.floor(y0) + i * dy))
            return value
        }
        const sides = {
            fill: fill,
            left: darkest(p.x, p.y + button.height / 2, 1, 0),
            right: darkest(p.x + button.width - 0.5, p.y + button.height / 2, 1, 0),
            top: darkest(p.x + button.width / 2, p.y, 0, 1),
            bottom: darkest(p.x + button.width / 2, p.y + button.height - 0.5, 0, 1),
        }
        for (const side of ["left", "right", "top", "bottom"])
            verify(sides[side] < fill * 0.8, side + " edge too faint: " + JSON.stringify(sides))
        const edges = [sides.left, sides.right, sides.top, sides.bottom]
        verify(Math.max(...edges) - Math.min(...edges) < 0.25, "uneven: " + JSON.stringify(sides))
    }
}
