#pragma once

#include <QObject>
#include <QPointF>
#include <QtQml/qqmlregistration.h>

// The containment mask of a round button: a point acts on the button only inside the circle (an
// ellipse for a box that is not square) that fills the button's box, not in the box's corners.
// Give it the button's size: `containmentMask: CircleMask { width: face.width; height: face.height
// }`.
class CircleMask : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal width MEMBER width_ NOTIFY sizeChanged)
    Q_PROPERTY(qreal height MEMBER height_ NOTIFY sizeChanged)

public:
    explicit CircleMask(QObject* parent = nullptr);

    // Whether `point`, in the button's coordinates, lies inside the circle.
    Q_INVOKABLE bool contains(const QPointF& point) const;

signals:
    void sizeChanged();

private:
    qreal width_ = 0;
    qreal height_ = 0;
};
