import QtQuick
import Velmora

// A placeholder row of the schedule, shown while a day is loading: a box 200 wide at every scale
// and 38 × 1.1 high, painted by the shimmer. Every placeholder takes the screen's one `phase`:
// 0 → 1 sweeps the highlight from left to right. A delegate of a list.
Item {
    id: root

    property real phase: 0

    width: ListView.view.width
    height: 38 * 1.1 * FigmaSizer.scale

    Rectangle {
        id: placeholderBox
        objectName: "placeholder"
        width: 200
        height: parent.height
        radius: 36
        // The box's white is painted over by the shimmer: black at 15 %, with a highlight of
        // black at 12 % sweeping from left to right.
        readonly property real baseAlpha: 0.15
        readonly property real highlightAlpha: 0.12
        readonly property real spread: 0.3
        // The highlight's centre travels from just off the left edge to just off the right.
        readonly property real centre: -spread + root.phase * (1 + 2 * spread)

        function colourAt(position) {
            const t = Math.max(0, 1 - Math.abs(position - centre) / spread)
            return CustomTheme.withOpacity(CustomTheme.shimmerColor,
                                           baseAlpha + (highlightAlpha - baseAlpha) * t)
        }
        function clamped(position) {
            return Math.max(0, Math.min(1, position))
        }

        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: placeholderBox.colourAt(0) }
            GradientStop {
                readonly property real at: placeholderBox.clamped(placeholderBox.centre - placeholderBox.spread)
                position: at
                color: placeholderBox.colourAt(at)
            }
            GradientStop {
                readonly property real at: placeholderBox.clamped(placeholderBox.centre)
                position: at
                color: placeholderBox.colourAt(at)
            }
            GradientStop {
                readonly property real at: placeholderBox.clamped(placeholderBox.centre + placeholderBox.spread)
                position: at
                color: placeholderBox.colourAt(at)
            }
            GradientStop { position: 1; color: placeholderBox.colourAt(1) }
        }
    }
}
