/*
 * Fits a box to the full height by clamping its width-to-height ratio.
 */
#include "schedule/max_proportion.h"

#include <algorithm>
#include <cmath>

namespace max_proportion {

QSizeF boxSize(double maxWidth, double maxHeight, double minRatio, double maxRatio) {
    if (!std::isfinite(maxWidth) || !std::isfinite(maxHeight) || !(maxWidth >= 0) ||
        !(maxHeight > 0)) {
        return {0, 0};
    }
    // For 1000 x 500 with ratios 0.5 to 1.5, 2 is clamped to 1.5, giving 750 x 500.
    const double ratio = std::clamp(maxWidth / maxHeight, minRatio, maxRatio);
    return {ratio * maxHeight, maxHeight};
}

} // namespace max_proportion
