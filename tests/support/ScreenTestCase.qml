import QtQuick
import QtTest

// A test case of the screens: a shown window and a click that is never taken for the second
// half of a double click (a press soon after the last one on the same spot would be).
TestCase {
    width: 1280
    height: 900
    visible: true
    when: windowShown

    // The part of `image`, grabbed from `grabbed`, where `item` is drawn. (grabImage crops the
    // window at an item's position in its parent, so grab an item at the window's top left and
    // look at the part of it you need.)
    function regionOf(item, grabbed) {
        const at = item.mapToItem(grabbed, 0, 0)
        return { x: Math.round(at.x), y: Math.round(at.y), width: Math.round(item.width),
                 height: Math.round(item.height) }
    }

    // How many pixels of `image` (from grabImage) lie within `tolerance` (0-1, in each channel)
    // of `colour`; only in `region` (see regionOf) when it is given.
    function pixelsNear(image, colour, tolerance, region) {
        const c = Qt.color(colour)
        const r = region || { x: 0, y: 0, width: image.width, height: image.height }
        let count = 0
        for (let y = r.y; y < r.y + r.height; ++y) {
            for (let x = r.x; x < r.x + r.width; ++x) {
                const p = image.pixel(x, y)
                if (Math.abs(p.r - c.r) <= tolerance && Math.abs(p.g - c.g) <= tolerance
                        && Math.abs(p.b - c.b) <= tolerance)
                    count += 1
            }
        }
        return count
    }

    function click(item) {
        wait(Qt.styleHints.mouseDoubleClickInterval + 20) // no double click with the last click
        mouseClick(item)
    }
}
