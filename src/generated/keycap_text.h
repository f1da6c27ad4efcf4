#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Keycap emoji in the texts the station sends, as the views show them.
//
// A keycap is a sequence: a digit, # or *, optionally U+FE0F, then U+20E3 (e.g. "1\uFE0F\u20E3").
// Qt picks a font for each character, so it would draw the digit from the program's font beside
// an empty keycap frame from the emoji font. The bundled keycap font (`fontFamily()`, made by
// tools/fonts/make_keycaps.py) draws each keycap as one character of the Private Use Area:
// U+E000 + the position of its base in "0123456789#*". The views show `KeycapText.shown(text)`
// and keep the text itself for everything else (Accessible.name, and whatever is stored, logged
// or compared).
//
//     Text { text: KeycapText.shown(root.title); Accessible.name: root.title }
class KeycapText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit KeycapText(QObject* parent = nullptr);

    // The family name of the bundled keycap font.
    static QString fontFamily() { return QStringLiteral("Velmora Keycaps"); }
    // The character that stands for the keycap of `base` ('0'-'9', '#', '*'), or a null QChar.
    static QChar keycap(QChar base);
    // `text` with every keycap sequence replaced by its character; all else as it stands.
    static QString replaceKeycaps(const QString& text);
    // Whether the keycap font is registered and the platform draws it in colour (it holds colour
    // bitmaps only: a font engine that draws no such bitmaps would show nothing). Found out once,
    // by drawing a keycap.
    static bool drawnInColour();

    // What a view shows for `text`: `replaceKeycaps(text)` where the keycap font is drawn in
    // colour, else `text` itself.
    Q_INVOKABLE static QString shown(const QString& text);
};
