#include "generated/assets.h"

#include "common/log.h"
#include "common/theme.h"
#include "generated/keycap_text.h"
#include "tab_marker_steps.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QImageReader>
#include <QStringList>
#include <QtMath>
#include <cmath>

namespace {
// Whether the platform's font database draws the keycap font, which holds colour bitmaps only.
// FreeType's does (Linux, and the offscreen and minimal platforms on every system). Windows' own
// does not: Qt's GDI engine draws no colour bitmaps (its DirectWrite one draws only colour layers,
// of fonts with a palette); and the font must not even be registered there: Wine's GDI takes it
// for a bitmap font without outline metrics (GetOutlineTextMetrics answers 0), which Qt 6.4's
// GDI engine reads all the same, and the first text it falls back to the font for (a keycap, an
// emoji) ends the program with an access violation.
bool drawsTheKeycapFont() {
#ifdef Q_OS_WIN
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("windows") && platform != QLatin1String("direct2d");
#else
    return true;
#endif
}
} // namespace

Assets::Assets(QObject* parent)
    : QObject(parent) {}

QString Assets::resourcePath(const QString& assetPath) {
    return QStringLiteral(":/") + assetPath;
}

QUrl Assets::url(const QString& assetPath) {
    return QUrl(QStringLiteral("qrc") + resourcePath(assetPath));
}

QUrl Assets::icon(const QString& name, const QString& colour) {
    return url(QStringLiteral("assets/svg/soc_%1_%2.svg").arg(name, colour));
}

QList<qreal> Assets::tabMarkerSteps() {
    // The build draws one picture for each of these (src/generated/generated.cmake).
    QList<qreal> steps;
    for (const int hundredths : kTabMarkerSteps)
        steps.append(hundredths / 100.0);
    return steps;
}

qreal Assets::tabMarkerStep(qreal scale) {
    const QList<qreal> steps = tabMarkerSteps();
    for (const qreal step : steps) {
        if (step >= scale)
            return step;
    }
    return steps.constLast();
}

QUrl Assets::tabMarker(qreal step) {
    return url(QStringLiteral("assets/images/tab_marker_%1.png").arg(qRound(step * 100)));
}

int Assets::decodeWidth(qreal shownPixels, int naturalWidth) {
    // Steps of 2^(1/4), rounded up: 16, 20, 23, 27, 32, 39, 46, 54, 64, ...
    int width = 16;
    for (int quarter = 0; width < shownPixels; ++quarter)
        width = qCeil(16 * std::pow(2.0, (quarter + 1) / 4.0));
    return naturalWidth > 0 ? qMin(width, naturalWidth) : width;
}

QSize Assets::naturalSize(const QUrl& picture) {
    static QHash<QUrl, QSize> sizes;
    const auto found = sizes.constFind(picture);
    if (found != sizes.constEnd())
        return *found;
    const QString path = picture.scheme() == QLatin1String("qrc")
                             ? QLatin1Char(':') + picture.path()
                             : picture.toLocalFile();
    const QSize size = QImageReader(path).size();
    sizes.insert(picture, size);
    return size;
}

QString Assets::emojiFontFamily() {
#ifdef Q_OS_WIN
    return QStringLiteral("Segoe UI Emoji");
#else
    return QStringLiteral("Noto Color Emoji");
#endif
}

bool Assets::installFonts() {
    static bool installed = false;
    if (installed)
        return true;
    const QStringList faces = {QStringLiteral("Regular"), QStringLiteral("Semibold"),
                               QStringLiteral("Bold"), QStringLiteral("ExtraBold")};
    QString family;
    bool complete = true;
    for (const QString& face : faces) {
        const QString file = QStringLiteral(":/assets/fonts/OpenSans-%1.ttf").arg(face);
        const int id = QFontDatabase::addApplicationFont(file);
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (id < 0 || families.isEmpty()) {
            Log::error(QStringLiteral("Font not registered: ") + file);
            complete = false;
            continue;
        }
        if (family.isEmpty())
            family = families.first();
    }
    if (family.isEmpty())
        return false;
    // The keycap font draws the characters that the views show for keycap emoji (KeycapText).
    // Without it they show the keycaps as sent, so it is not a face the views need.
    const bool keycapFont = drawsTheKeycapFont();
    const QString keycaps = QStringLiteral(":/assets/fonts/VelmoraKeycaps.ttf");
    if (keycapFont && QFontDatabase::addApplicationFont(keycaps) < 0)
        Log::warning(QStringLiteral("Font not registered: ") + keycaps);
    // The files name their family "Open Sans"; the views ask for "OpenSans". Emoji in the
    // station's titles and schedules come from the system's colour emoji font, before any other
    // fallback (which may draw them in black and white or not at all); keycaps from the keycap
    // font, before it.
    QStringList substitutes;
    if (family != CustomTheme::fontFamily())
        substitutes.append(family);
    if (keycapFont)
        substitutes.append(KeycapText::fontFamily());
    substitutes.append(emojiFontFamily());
    QFont::insertSubstitutions(CustomTheme::fontFamily(), substitutes);
    QFont font(CustomTheme::fontFamily());
    font.setPixelSize(14);
    QGuiApplication::setFont(font);
    installed = complete;
    return complete;
}
