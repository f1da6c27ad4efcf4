import QtQuick
import QtTest

// A test case of the screens: a shown window and a click that is never taken for the second
// half of a double click (a press soon after the last one on the same spot would be).
TestCase {
    width: 1280
    height: 900
    visible: true
    when: windowShown

    function click(item) {
        wait(Qt.styleHints.mouseDoubleClickInterval + 20)
        mouseClick(item)
    }
}
