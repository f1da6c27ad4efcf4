#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The catalogue of the program's pictures: the one place that spells their paths. Views take a
// picture from the `Assets` singleton (an image source), never a path of their own. Bitmaps are
// shown with an Image, vector pictures with `SvgPicture` (which can paint them in one colour).
class Assets : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Bitmaps.
    Q_PROPERTY(QUrl bg READ bg CONSTANT)
    Q_PROPERTY(QUrl fishPlay READ fishPlay CONSTANT)
    Q_PROPERTY(QUrl buttonPlay READ buttonPlay CONSTANT)
    Q_PROPERTY(QUrl buttonPause READ buttonPause CONSTANT)
    Q_PROPERTY(QUrl buttonOffline READ buttonOffline CONSTANT)
    Q_PROPERTY(QUrl appIcon READ appIcon CONSTANT)
    // Vector pictures.
    Q_PROPERTY(QUrl globe READ globe CONSTANT)
    Q_PROPERTY(QUrl socTelegram READ socTelegram CONSTANT)
    Q_PROPERTY(QUrl socViber READ socViber CONSTANT)
    Q_PROPERTY(QUrl socWhatsapp READ socWhatsapp CONSTANT)
    // The bitmaps the main frame loads into the image cache ahead of need, in this order.
    Q_PROPERTY(QVariantList preloadOrder READ preloadOrder CONSTANT)

public:
    explicit Assets(QObject* parent = nullptr);

    // The icon's resource path (":/assets/..."). No caller in the program; tests use it.
    static QString appIconPath() { return QStringLiteral(":/assets/images/app_icon.ico"); }
    static QUrl
    url(const QString& assetPath); // "assets/images/bg.jpg" -> qrc:/assets/images/bg.jpg

    static QUrl bg() { return url(QStringLiteral("assets/images/bg.jpg")); }
    static QUrl fishPlay() { return url(QStringLiteral("assets/images/fish_play.png")); }
    static QUrl buttonPlay() { return url(QStringLiteral("assets/images/button_play.png")); }
    static QUrl buttonPause() { return url(QStringLiteral("assets/images/button_pause.png")); }
    static QUrl buttonOffline() { return url(QStringLiteral("assets/images/button_offline.png")); }
    static QUrl appIcon() { return url(QStringLiteral("assets/images/app_icon.ico")); }
    static QUrl globe() { return url(QStringLiteral("assets/svg/globe.svg")); }
    static QUrl socTelegram() { return url(QStringLiteral("assets/svg/soc_telegram.svg")); }
    static QUrl socViber() { return url(QStringLiteral("assets/svg/soc_viber.svg")); }
    static QUrl socWhatsapp() { return url(QStringLiteral("assets/svg/soc_whatsapp.svg")); }
    static QVariantList preloadOrder();

    // Registers the bundled OpenSans faces under the theme's family name
    // (CustomTheme::fontFamily(), "OpenSans") and makes it the application's default font, with a
    // pixel size, so that the system's font DPI (its text-size setting) enlarges no text. Every
    // text of the views takes this font unless it names another. Idempotent; needs the
    // application object. Returns false (and logs) when a face could not be registered.
    static bool installFonts();
};
