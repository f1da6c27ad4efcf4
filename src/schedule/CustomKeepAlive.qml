import QtQuick

// Holds its child for as long as it exists, also while another tab page is shown, and keeps the
// scroll position of a scrolling child across that time: the position is noted when the page is
// hidden and put back when it is shown again (a hidden page may be laid out at another size,
// which would otherwise clamp the position).
Item {
    id: root

    default property alias content: holder.data
    // The scrolling child whose position is kept: the first Flickable child by default.
    property Flickable flickable: null

    property real _keptX: 0
    property real _keptY: 0

    Item {
        id: holder
        anchors.fill: parent
        onChildrenChanged: {
            for (let i = 0; i < children.length; ++i) {
                const child = children[i]
                child.anchors.fill = holder
                if (root.flickable === null && child instanceof Flickable)
                    root.flickable = child
            }
        }
    }

    onVisibleChanged: {
        if (!flickable)
            return
        if (!visible) {
            _keptX = flickable.contentX
            _keptY = flickable.contentY
        } else {
            const f = flickable
            f.contentX = Math.max(f.originX, Math.min(_keptX, f.originX + f.contentWidth - f.width))
            f.contentY = Math.max(f.originY, Math.min(_keptY, f.originY + f.contentHeight - f.height))
        }
    }
}
