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
            compare(button.background.border.width, data.filled ? 0 : 0.5)
        }
        // Telegram, Viber, WhatsApp from left to right, 20 apart.
        const t = findChild(links, "social_telegram"), v = findChild(links, "social_viber"),
              w = findChild(links, "social_whatsapp")
        compare(v.x - (t.x + t.width), 20)
        compare(w.x - (v.x + v.width), 20)
    }
}
