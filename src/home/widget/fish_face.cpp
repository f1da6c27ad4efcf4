/*
 * Finds which side of the area bounds the fish and scales the face from that side.
 */
#include "home/widget/fish_face.h"

#include <cmath>

namespace fish_face {

double width(double areaWidth, double areaHeight) {
    // Negated because comparisons with not-a-number are false, so such a side lands here too.
    if (!(areaWidth > 0) || !(areaHeight > 0)) {
        return 0;
    }
    if (areaWidth / areaHeight > kFishAspect) {
        return areaHeight / kHeightPerFace;
    }
    return areaWidth / kWidthPerFace;
}

} // namespace fish_face
