#pragma once

#include "common/process_singleton.h"

#include <QObject>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// The design-size scaling of the views. The views were drawn for a 532 x 768 portrait page; every
// design measure in them is multiplied by `scale`, the smaller of width / 532 and height / 768 of
// the page area. The values are process-wide and hold the result of the latest layout pass of the
// page wrapper (`FigmaSizerBuilder`), which the shell puts around the page.
//
// Before the first pass `ready` is false and the sizes read as 0; the shell builds the page only
// once `ready` is true, so no view ever sees them unset.
//
// Text scaling of the operating system is off for the whole program: every text size is a pixel
// size (design size x scale), never a point size, so a larger font DPI setting (QT_FONT_DPI,
// Xft.dpi, the system's text-size setting) does not enlarge text. Whole-screen scaling (device
// pixel ratio, QT_SCALE_FACTOR) shrinks the logical page and thereby the scale, so the window's
// content keeps its design proportions on every screen.
class FigmaSizer : public QObject, public ProcessSingleton<FigmaSizer> {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool ready READ ready NOTIFY changed)
    Q_PROPERTY(qreal width READ width NOTIFY changed)
    Q_PROPERTY(qreal height READ height NOTIFY changed)
    Q_PROPERTY(qreal paddingTop READ paddingTop NOTIFY changed)
    Q_PROPERTY(Orientation orientation READ orientation NOTIFY changed)
    Q_PROPERTY(bool isLandscape READ isLandscape NOTIFY changed)
    Q_PROPERTY(bool isTallWindow READ isTallWindow NOTIFY changed)
    // What the Home page's bands grow by in a tall window: the tall-window ratio itself; 1 in
    // any other window.
    Q_PROPERTY(qreal tallFactor READ tallFactor NOTIFY changed)
    Q_PROPERTY(qreal scale READ scale NOTIFY changed)
    Q_PROPERTY(qreal baseOffset READ baseOffset NOTIFY changed)
    // Looks odd, keep it: the schedule panel's width under its design name, "2" included;
    // MaxProportion.qml writes it, CustomTabBar.qml reads it, and their QML tests and
    // test_figma_sizer use the name.
    Q_PROPERTY(qreal playlistItemListWidth2 READ playlistItemListWidth2 WRITE
                   setPlaylistItemListWidth2 NOTIFY playlistItemListWidth2Changed)

public:
    enum Orientation { Portrait, Landscape };
    Q_ENUM(Orientation)

    static constexpr qreal designWidth = 532;
    static constexpr qreal designHeight = 768;
    // A window is tall when its height / width is greater than this (the one place that holds it).
    static constexpr qreal tallWindowRatio = 1.8;

    bool ready() const { return ready_; }
    qreal width() const { return width_; }
    qreal height() const { return height_; }
    qreal paddingTop() const { return paddingTop_; }
    Orientation orientation() const { return orientation_; }
    bool isLandscape() const { return orientation_ == Landscape; }
    bool isTallWindow() const;
    qreal tallFactor() const { return isTallWindow() ? tallWindowRatio : 1.0; }
    qreal scale() const { return scale_; }
    qreal baseOffset() const { return baseOffset_; }
    qreal playlistItemListWidth2() const { return playlistItemListWidth2_; }
    void setPlaylistItemListWidth2(qreal width);

    // Recomputes `scale` from `width` and `height`: the height ratio, unless that would make the
    // design page wider than the area, then the width ratio. Neither clamped nor rounded.
    Q_INVOKABLE void updateScale();

    // One layout pass of the page wrapper: the page area is `width` x `height` logical pixels and
    // the system reserves `topInset` at its top. Sets every value in order, then notifies once.
    Q_INVOKABLE void layoutPass(qreal width, qreal height, qreal topInset = 0);

    // Back to the state before the first pass (for tests).
    void reset();

signals:
    void changed();
    void playlistItemListWidth2Changed();

private:
    friend ProcessSingleton<FigmaSizer>;
    explicit FigmaSizer(QObject* parent = nullptr);

    bool ready_ = false;
    qreal width_ = 0;
    qreal height_ = 0;
    qreal paddingTop_ = 0;
    Orientation orientation_ = Portrait;
    qreal scale_ = 0;
    qreal baseOffset_ = 0;
    qreal playlistItemListWidth2_ = 0;
};

// The page wrapper: an item that fills the page area and, on every change of its size, runs a
// layout pass of `FigmaSizer` before its children are laid out at the new size, so that every
// view below reads the values of this pass. The children are the page.
class FigmaSizerBuilder : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // The part of the page reserved at the top by the system. Desktop windows have none; a
    // platform with a status bar or notch would set it here.
    Q_PROPERTY(qreal topInset READ topInset WRITE setTopInset NOTIFY topInsetChanged)

public:
    explicit FigmaSizerBuilder(QQuickItem* parent = nullptr);

    qreal topInset() const { return topInset_; }
    void setTopInset(qreal inset);

signals:
    void topInsetChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void componentComplete() override;

private:
    void pass(const QSizeF& size);

    qreal topInset_ = 0;
};
