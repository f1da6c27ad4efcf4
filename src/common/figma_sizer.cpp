/*
 * Derives the scale and the values around it from the page area's size. The wrapper item starts a
 * pass once it is complete, and again when its size or top inset changes. Each pass writes the one
 * shared sizer and signals only if a value differs.
 */
#include "common/figma_sizer.h"

#include <tuple>

FigmaSizer::FigmaSizer(QObject* parent)
    : QObject(parent) {}

bool FigmaSizer::isTallWindow() const {
    return width_ > 0 && height_ / width_ > tallWindowRatio;
}

void FigmaSizer::setPlaylistItemListWidth2(qreal width) {
    if (playlistItemListWidth2_ == width)
        return;
    playlistItemListWidth2_ = width;
    emit playlistItemListWidth2Changed();
}

// An area of 400 x 768 gives a height ratio of 1, but 532 exceeds 400, so the scale becomes 400 /
// 532, about 0.75.
void FigmaSizer::updateScale() {
    qreal s = height_ / designHeight;
    // A comparison with a NaN is false: then the height ratio stays.
    if (s * designWidth > width_)
        s = width_ / designWidth;
    scale_ = s;
}

void FigmaSizer::layoutPass(qreal width, qreal height, qreal topInset) {
    const auto before =
        std::tuple(ready_, width_, height_, paddingTop_, orientation_, scale_, baseOffset_);
    paddingTop_ = topInset;
    width_ = width;
    height_ = height;
    const Orientation orientation = width > height ? Landscape : Portrait;
    baseOffset_ = orientation == Portrait ? 10 : 30;
    orientation_ = orientation;
    // Must follow the new width and height and precede the next line, which turns the offset from
    // design units into pixels.
    updateScale();
    baseOffset_ = baseOffset_ * scale_;
    ready_ = true;
    const auto after =
        std::tuple(ready_, width_, height_, paddingTop_, orientation_, scale_, baseOffset_);
    if (before != after)
        emit changed();
    // Each pass overwrites whatever width a view has written since the last one.
    setPlaylistItemListWidth2(width_);
}

void FigmaSizer::reset() {
    ready_ = false;
    width_ = height_ = paddingTop_ = scale_ = baseOffset_ = 0;
    orientation_ = Portrait;
    emit changed();
    setPlaylistItemListWidth2(0);
}

FigmaSizerBuilder::FigmaSizerBuilder(QQuickItem* parent)
    : QQuickItem(parent) {}

void FigmaSizerBuilder::setTopInset(qreal inset) {
    if (topInset_ == inset)
        return;
    topInset_ = inset;
    emit topInsetChanged();
    if (isComponentComplete())
        pass(size());
}

void FigmaSizerBuilder::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    // The pass runs first: the base class then notifies the size change, and the children laid
    // out from it already read the new values.
    if (isComponentComplete() && newGeometry.size() != oldGeometry.size())
        pass(newGeometry.size());
    QQuickItem::geometryChange(newGeometry, oldGeometry);
}

// Size changes during creation are skipped in geometryChange, so the first pass runs here; an
// empty size leaves it to a later change.
void FigmaSizerBuilder::componentComplete() {
    QQuickItem::componentComplete();
    if (!size().isEmpty())
        pass(size());
}

void FigmaSizerBuilder::pass(const QSizeF& size) {
    FigmaSizer::instance()->layoutPass(size.width(), size.height(), topInset_);
}
