#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The size of the play button's face on the fish drawing. The fish is 1115 × 651.5 units and the
// face 263 of those units wide, so the face keeps its size relative to the fish whether the fish
// is bounded by the height or by the width of its area.
namespace fish_face {

// Width / height of the fish drawing (1115 / 651.5).
inline constexpr double kFishAspect = 1.71143514965;
// Area height / face width when the fish is bounded by the height.
inline constexpr double kHeightPerFace = 2.47718631179;
// Area width / face width when the fish is bounded by the width.
inline constexpr double kWidthPerFace = 4.23954372624;

// Face width for an area `areaWidth` wide and `areaHeight` high (logical pixels). An area with a
// negative or not-a-number side has no face (0).
double width(double areaWidth, double areaHeight);

} // namespace fish_face

// The rule for QML.
class FishFace : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit FishFace(QObject* parent = nullptr)
        : QObject(parent) {}

    Q_INVOKABLE double width(double areaWidth, double areaHeight) const {
        return fish_face::width(areaWidth, areaHeight);
    }
};
