#include "generated/assets.h"

#include "common/log.h"
#include "common/theme.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QStringList>

Assets::Assets(QObject* parent)
    : QObject(parent) {}

QUrl Assets::url(const QString& assetPath) {
    return QUrl(QStringLiteral("qrc:/") + assetPath);
}

QVariantList Assets::preloadOrder() {
    return {bg(), fishPlay(), buttonPlay(), buttonPause(), buttonOffline()};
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
    // The files name their family "Open Sans"; the views ask for "OpenSans".
    if (family != CustomTheme::fontFamily())
        QFont::insertSubstitution(CustomTheme::fontFamily(), family);
    QFont font(CustomTheme::fontFamily());
    font.setPixelSize(14);
    QGuiApplication::setFont(font);
    installed = complete;
    return complete;
}
