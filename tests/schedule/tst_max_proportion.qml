import QtQuick
import QtTest
import Velmora
import VelmoraTest

ScreenTestCase {
    id: testCase
    name: "MaxProportion"

    property int updates: 0

    Component {
        id: ratioComponent
        MaxProportion {
            minRatio: 0
            maxRatio: 2.2
            updateState: function () { testCase.updates += 1 }
            Rectangle { objectName: "child"; color: "red" }
        }
    }

    function init() {
        updates = 0
        FigmaSizer.layoutPass(1200, 800)
    }

    function test_rule_data() {
        return [
            { tag: "wide space: capped at 2.2 × height", w: 1000, h: 300, boxW: 660, boxH: 300 },
            { tag: "narrower than 2.2 × height: full width", w: 600, h: 400, boxW: 600, boxH: 400 },
            { tag: "exactly 2.2", w: 880, h: 400, boxW: 880, boxH: 400 },
            { tag: "no width", w: 0, h: 400, boxW: 0, boxH: 400 },
            { tag: "no height", w: 600, h: 0, boxW: 0, boxH: 0 },
            { tag: "nothing", w: 0, h: 0, boxW: 0, boxH: 0 },
            { tag: "unbounded height", w: 600, h: Infinity, boxW: 0, boxH: 0 },
        ]
    }

    function test_rule(data) {
        const size = CustomLayoutDelegate.boxSize(data.w, data.h, 0, 2.2)
        fuzzyCompare(size.width, data.boxW, 1e-9)
        compare(size.height, data.boxH)
    }

    function test_layout_data() {
        return [
            { tag: "1000 × 300", w: 1000, h: 300, boxW: 660, boxX: 170 },
            { tag: "600 × 400", w: 600, h: 400, boxW: 600, boxX: 0 },
        ]
    }

    function test_layout(data) {
        const ratio = createTemporaryObject(ratioComponent, testCase, { width: data.w, height: data.h })
        const box = findChild(ratio, "maxProportionBox")
        const child = findChild(ratio, "child")
        fuzzyCompare(box.width, data.boxW, 1e-9)
        compare(box.height, data.h)
        // centred across the space, the child filling the box
        fuzzyCompare(box.x, data.boxX, 1e-9)
        compare(child.x, 0)
        compare(child.y, 0)
        fuzzyCompare(child.width, data.boxW, 1e-9)
        compare(child.height, data.h)
        fuzzyCompare(FigmaSizer.playlistItemListWidth2, data.boxW, 1e-9)
    }

    function test_updateStateAfterFirstLayoutAndWidthChanges() {
        const ratio = createTemporaryObject(ratioComponent, testCase, { width: 1000, height: 300 })
        compare(updates, 1)
        compare(FigmaSizer.playlistItemListWidth2, 660)
        // Same width: nothing to redraw.
        ratio.width = 900
        compare(updates, 1)
        // A new width is stored and redrawn.
        ratio.height = 350
        compare(updates, 2)
        fuzzyCompare(FigmaSizer.playlistItemListWidth2, 770, 1e-9)
        // The page wrapper puts the window's width back on its layout pass; the panel's returns.
        FigmaSizer.playlistItemListWidth2 = 1200
        fuzzyCompare(FigmaSizer.playlistItemListWidth2, 770, 1e-9)
        compare(updates, 3)
    }

    function test_firstLayoutCountsEvenWithTheStoredWidth() {
        FigmaSizer.playlistItemListWidth2 = 600
        createTemporaryObject(ratioComponent, testCase, { width: 600, height: 400 })
        compare(updates, 1)
    }
}
