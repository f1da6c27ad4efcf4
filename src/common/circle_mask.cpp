/*
 * Tests a point against the ellipse that fills a box, its edge included.
 */
#include "common/circle_mask.h"

CircleMask::CircleMask(QObject* parent)
    : QObject(parent) {}

bool CircleMask::contains(const QPointF& point) const {
    // Also keeps a zero radius out of the divisions below.
    if (width_ <= 0 || height_ <= 0)
        return false;
    const qreal rx = width_ / 2;
    const qreal ry = height_ / 2;
    const qreal dx = (point.x() - rx) / rx;
    const qreal dy = (point.y() - ry) / ry;
    return dx * dx + dy * dy <= 1;
}
