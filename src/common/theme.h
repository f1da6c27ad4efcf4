#pragma once

#include "palette.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The look of the main frame: the colours of the views and the font of the themed text, and how
// controls react to a press. Views read every colour from the `CustomTheme` singleton, by what it
// paints, and never spell one; the values are the palette's (common/palette.cmake), which the
// build also paints pictures from. The font family is the application's default font
// (Assets::installFonts), so views never name it.
class CustomTheme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Body, title and label text, and the marks and fills drawn in it (the selected day, the
    // switch's track while on, the muted mark).
    Q_PROPERTY(QColor textColor READ textColor CONSTANT)
    // Display and headline text.
    Q_PROPERTY(QColor displayTextColor READ displayTextColor CONSTANT)
    Q_PROPERTY(QColor appBarTitleColor READ textColor CONSTANT)
    // 20 x FigmaSizer.scale, following the scale.
    Q_PROPERTY(qreal appBarTitleSize READ appBarTitleSize NOTIFY appBarTitleSizeChanged)
    Q_PROPERTY(QColor primaryColor READ primaryColor CONSTANT)
    Q_PROPERTY(QColor secondaryColor READ secondaryColor CONSTANT)
    // Pressing a control shows no ink: both are transparent.
    Q_PROPERTY(QColor highlightColor READ highlightColor CONSTANT)
    Q_PROPERTY(QColor splashColor READ highlightColor CONSTANT)
    // Laid over a text button while it is hovered, focused or pressed: black at 10 %.
    Q_PROPERTY(QColor textButtonOverlayColor READ textButtonOverlayColor CONSTANT)
    // The ring around the control that has the keyboard focus: the dark blue of headlines.
    Q_PROPERTY(QColor focusRingColor READ displayTextColor CONSTANT)
    // No line under the tab bar.
    Q_PROPERTY(QColor tabBarDividerColor READ highlightColor CONSTANT)
    // The window, the white page before the frame is set up, the start-up cover and the
    // schedule's rows: white.
    Q_PROPERTY(QColor pageColor READ white CONSTANT)
    // Text and marks on a dark fill (the selected day, the now-playing label, the time pill, the
    // loudspeaker of the muted mark): white.
    Q_PROPERTY(QColor lightTextColor READ white CONSTANT)
    // A shape that only holds an outline, an overlay or a ring fills nothing.
    Q_PROPERTY(QColor clearColor READ highlightColor CONSTANT)
    // Outlines (the days, the plain messenger buttons at an opacity): black.
    Q_PROPERTY(QColor outlineColor READ primaryColor CONSTANT)
    // The placeholders' shimmer, at the opacities of its sweep: black.
    Q_PROPERTY(QColor shimmerColor READ primaryColor CONSTANT)
    // The light brown wash of the title band, the plain messenger buttons and the days not
    // selected.
    Q_PROPERTY(QColor washColor READ washColor CONSTANT)
    // The quality band, and the upper half of the tab bar's strip that continues it.
    Q_PROPERTY(QColor bandColor READ bandColor CONSTANT)
    // The tab bar behind the pill while Schedule is selected; the pill, and the pill offline.
    Q_PROPERTY(QColor tabBarTintColor READ tabBarTintColor CONSTANT)
    Q_PROPERTY(QColor tabPillColor READ tabPillColor CONSTANT)
    Q_PROPERTY(QColor tabPillOfflineColor READ tabPillOfflineColor CONSTANT)
    // The caption box over the filled messenger buttons, and the filled buttons.
    Q_PROPERTY(QColor captionBoxColor READ captionBoxColor CONSTANT)
    Q_PROPERTY(QColor messengerFilledColor READ messengerFilledColor CONSTANT)
    // The quality switch: its thumb while on, its track while off, its outline (and its thumb
    // while off).
    Q_PROPERTY(QColor switchThumbOnColor READ switchThumbOnColor CONSTANT)
    Q_PROPERTY(QColor switchTrackOffColor READ switchTrackOffColor CONSTANT)
    Q_PROPERTY(QColor switchOutlineColor READ switchOutlineColor CONSTANT)
    // The text of a day that is not selected.
    Q_PROPERTY(QColor dayTextColor READ dayTextColor CONSTANT)
    // The schedule's panel, the now-playing label's box and a programme's time pill.
    Q_PROPERTY(QColor panelTintColor READ panelTintColor CONSTANT)
    Q_PROPERTY(QColor nowPlayingColor READ nowPlayingColor CONSTANT)
    Q_PROPERTY(QColor timePillColor READ timePillColor CONSTANT)
    // The view shown when start-up failed: its background and its text.
    Q_PROPERTY(QColor errorBackgroundColor READ errorBackgroundColor CONSTANT)
    Q_PROPERTY(QColor errorTextColor READ errorTextColor CONSTANT)

public:
    explicit CustomTheme(QObject* parent = nullptr);

    static QString fontFamily() { return QStringLiteral("OpenSans"); }
    static QColor textColor() { return Palette::text(); }
    static QColor displayTextColor() { return Palette::displayText(); }
    static QColor primaryColor() { return Palette::black(); }
    static QColor secondaryColor() { return Palette::secondary(); }
    static QColor highlightColor() { return Palette::transparent(); }
    static QColor textButtonOverlayColor() { return Palette::textButtonOverlay(); }
    static QColor white() { return Palette::white(); }
    static QColor washColor() { return Palette::wash(); }
    static QColor bandColor() { return Palette::band(); }
    static QColor tabBarTintColor() { return Palette::tabBarTint(); }
    static QColor tabPillColor() { return Palette::tabPill(); }
    static QColor tabPillOfflineColor() { return Palette::tabPillOffline(); }
    static QColor captionBoxColor() { return Palette::captionBox(); }
    static QColor messengerFilledColor() { return Palette::messengerFilled(); }
    static QColor switchThumbOnColor() { return Palette::switchThumbOn(); }
    static QColor switchTrackOffColor() { return Palette::switchTrackOff(); }
    static QColor switchOutlineColor() { return Palette::switchOutline(); }
    static QColor dayTextColor() { return Palette::dayText(); }
    static QColor panelTintColor() { return Palette::panelTint(); }
    static QColor nowPlayingColor() { return Palette::nowPlaying(); }
    static QColor timePillColor() { return Palette::timePill(); }
    static QColor errorBackgroundColor() { return Palette::errorBackground(); }
    static QColor errorTextColor() { return Palette::errorText(); }
    static qreal appBarTitleSize();

    // `colour` at `opacity` (0 to 1): for a colour whose opacity the view works out (an outline
    // as thin as the screen allows, the shimmer's sweep).
    Q_INVOKABLE static QColor withOpacity(const QColor& colour, qreal opacity);

signals:
    void appBarTitleSizeChanged();
};
