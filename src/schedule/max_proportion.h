#pragma once

#include <QObject>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

// The layout rule of the schedule panel: the panel takes the full height offered and the full
// width unless that would make it wider than `maxRatio` times its height (or narrower than
// `minRatio` times it).
namespace max_proportion {

// The box for a space `maxWidth` × `maxHeight` (logical pixels), with minRatio <= maxRatio. A
// space without height, or with a negative, infinite or not-a-number side, gives an empty box
// rather than a size nobody can draw.
QSizeF boxSize(double maxWidth, double maxHeight, double minRatio, double maxRatio);

} // namespace max_proportion

// The rule for QML (`MaxProportion.qml` lays its child out with it).
class CustomLayoutDelegate : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit CustomLayoutDelegate(QObject* parent = nullptr)
        : QObject(parent) {}

    Q_INVOKABLE QSizeF boxSize(double maxWidth, double maxHeight, double minRatio,
                               double maxRatio) const {
        return max_proportion::boxSize(maxWidth, maxHeight, minRatio, maxRatio);
    }
};
