/*
 * Computes the app bar title's size from FigmaSizer's scale at each read, and forwards that
 * scale's change signal so QML bindings read it again.
 */
#include "common/theme.h"

#include "common/figma_sizer.h"

CustomTheme::CustomTheme(QObject* parent)
    : QObject(parent) {
    connect(FigmaSizer::instance(), &FigmaSizer::changed, this,
            &CustomTheme::appBarTitleSizeChanged);
}

qreal CustomTheme::appBarTitleSize() {
    return 20 * FigmaSizer::instance()->scale();
}

QColor CustomTheme::withOpacity(const QColor& colour, qreal opacity) {
    QColor shown = colour;
    shown.setAlphaF(static_cast<float>(opacity));
    return shown;
}
