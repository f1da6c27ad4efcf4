#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The look of the main frame: colours and font of the themed text, and how controls react to a
// press. Views read these from the `CustomTheme` singleton instead of spelling colours. The font
// family is the application's default font (Assets::installFonts), so views never name it.
class CustomTheme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Body, title and label text.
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

public:
    explicit CustomTheme(QObject* parent = nullptr);

    static QString fontFamily() { return QStringLiteral("OpenSans"); }
    static QColor textColor() { return QColor::fromRgba(0xFF674921); }
    static QColor displayTextColor() { return QColor::fromRgba(0xFF22215B); }
    static QColor primaryColor() { return QColor::fromRgba(0xFF000000); }
    static QColor secondaryColor() { return QColor::fromRgba(0xFFFDC070); }
    static QColor highlightColor() { return QColor::fromRgba(0x00000000); }
    static QColor textButtonOverlayColor() { return QColor::fromRgba(0x1A000000); }
    static qreal appBarTitleSize();

signals:
    void appBarTitleSizeChanged();
};
