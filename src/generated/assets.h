#pragma once

#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// The catalogue of the program's pictures: the one place that spells their paths. Views take a
// picture from the `Assets` singleton (an image source), never a path of their own. Bitmaps are
// shown with an Image, vector pictures with `SvgPicture`. Every picture is drawn by the build in
// the colours it is shown in (the messenger icons once per colour, the tab marker with its
// shadows), so that no view needs a shader effect: the frame draws the same on every scene graph.
// Views decode a picture at the size it is shown (see `decodeWidth`).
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
    // Vector pictures. The messenger icons in brown (on the light buttons) and in white (on the
    // dark ones).
    Q_PROPERTY(QUrl globe READ globe CONSTANT)
    // The ring that turns around the play face while the player connects, in the text colour.
    Q_PROPERTY(QUrl connectingRing READ connectingRing CONSTANT)
    Q_PROPERTY(QUrl socTelegramBrown READ socTelegramBrown CONSTANT)
    Q_PROPERTY(QUrl socViberBrown READ socViberBrown CONSTANT)
    Q_PROPERTY(QUrl socWhatsappBrown READ socWhatsappBrown CONSTANT)
    Q_PROPERTY(QUrl socTelegramWhite READ socTelegramWhite CONSTANT)
    Q_PROPERTY(QUrl socViberWhite READ socViberWhite CONSTANT)
    Q_PROPERTY(QUrl socWhatsappWhite READ socWhatsappWhite CONSTANT)

public:
    explicit Assets(QObject* parent = nullptr);

    // Where an asset is among the resources: every asset is bundled under the root prefix,
    // "assets/images/bg.jpg" -> ":/assets/images/bg.jpg". The one place that spells it.
    static QString resourcePath(const QString& assetPath);
    // The same as an address: "assets/images/bg.jpg" -> qrc:/assets/images/bg.jpg
    static QUrl url(const QString& assetPath);
    // The program's icon by its asset path, as the tray service takes it.
    static QString appIconAsset() { return QStringLiteral("assets/images/app_icon.ico"); }

    static QUrl bg() { return url(QStringLiteral("assets/images/bg.jpg")); }
    static QUrl fishPlay() { return url(QStringLiteral("assets/images/fish_play.png")); }
    static QUrl buttonPlay() { return url(QStringLiteral("assets/images/button_play.png")); }
    static QUrl buttonPause() { return url(QStringLiteral("assets/images/button_pause.png")); }
    static QUrl buttonOffline() { return url(QStringLiteral("assets/images/button_offline.png")); }
    static QUrl appIcon() { return url(appIconAsset()); }
    static QUrl globe() { return url(QStringLiteral("assets/svg/globe.svg")); }
    static QUrl connectingRing() { return url(QStringLiteral("assets/svg/connecting_ring.svg")); }
    static QUrl socTelegramBrown() {
        return icon(QStringLiteral("telegram"), QStringLiteral("brown"));
    }
    static QUrl socViberBrown() { return icon(QStringLiteral("viber"), QStringLiteral("brown")); }
    static QUrl socWhatsappBrown() {
        return icon(QStringLiteral("whatsapp"), QStringLiteral("brown"));
    }
    static QUrl socTelegramWhite() {
        return icon(QStringLiteral("telegram"), QStringLiteral("white"));
    }
    static QUrl socViberWhite() { return icon(QStringLiteral("viber"), QStringLiteral("white")); }
    static QUrl socWhatsappWhite() {
        return icon(QStringLiteral("whatsapp"), QStringLiteral("white"));
    }

    // The tab marker with its shadows, a nine-patch drawn for one step of the frame's scale: the
    // marker (64 x 60 design units, round corners) stands 10 units in from every edge of the
    // picture, which is 84 x 80 units at `tabMarkerStep(scale)` pixels a unit. Its borders are
    // 40 units; the middle column stretches.
    Q_INVOKABLE static QUrl tabMarker(qreal step);
    // The step drawn for `scale`: the smallest one at least as large, or the largest one.
    Q_INVOKABLE static qreal tabMarkerStep(qreal scale);
    static QList<qreal> tabMarkerSteps();

    // The pixel width to decode a picture at when it is shown `shownPixels` wide (device pixels):
    // rounded up to the next of a few steps (each about 19 % above the last), so that resizing the
    // window decodes a picture again only now and then; never more than `naturalWidth` when that
    // is given (> 0), as a bitmap holds no more.
    Q_INVOKABLE static int decodeWidth(qreal shownPixels, int naturalWidth = 0);
    // The size a bitmap was drawn at, read from its file (cached): views lay pictures out by it,
    // since an Image's implicit size is the decoded one.
    Q_INVOKABLE static QSize naturalSize(const QUrl& picture);

    // The colour emoji font of the platform, a fallback of the theme's font family after the
    // bundled keycap font (see KeycapText).
    static QString emojiFontFamily();

    // Registers the bundled OpenSans faces under the theme's family name
    // (CustomTheme::fontFamily(), "OpenSans") and makes it the application's default font, with a
    // pixel size, so that the system's font DPI (its text-size setting) enlarges no text; and the
    // keycap font where the platform's font database draws colour bitmaps (not Windows' own). Every
    // text of the views takes this font unless it names another. Idempotent; needs the
    // application object. Returns false (and logs) when a face could not be registered.
    static bool installFonts();

private:
    static QUrl icon(const QString& name, const QString& colour);
};
