/*
 * Replaces keycap sequences with single Private Use characters, provided a trial drawing shows
 * that the platform paints the font's colour bitmaps. shown() looks for the frame character first,
 * so a text without one never starts the trial. The trial runs once and its answer holds for the
 * rest of the process.
 */
#include "generated/keycap_text.h"

#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>

namespace {
constexpr char16_t kFirstKeycap = 0xE000;
constexpr char16_t kEmojiStyle = 0xFE0F;
constexpr char16_t kKeycapFrame = 0x20E3;
// The order is fixed by the font: the index here is the offset from U+E000, so '7' gives U+E007,
// '#' U+E00A and '*' U+E00B.
constexpr QStringView kBases = u"0123456789#*";
} // namespace

KeycapText::KeycapText(QObject* parent)
    : QObject(parent) {}

QChar KeycapText::keycap(QChar base) {
    const qsizetype position = kBases.indexOf(base);
    return position < 0 ? QChar() : QChar(char16_t(kFirstKeycap + position));
}

QString KeycapText::replaceKeycaps(const QString& text) {
    if (!text.contains(QChar(kKeycapFrame)))
        return text;
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar character = keycap(text.at(i));
        if (!character.isNull()) {
            qsizetype frame = i + 1;
            if (frame < text.size() && text.at(frame) == QChar(kEmojiStyle))
                ++frame;
            if (frame < text.size() && text.at(frame) == QChar(kKeycapFrame)) {
                result.append(character);
                // Leaves i on the frame character, and the loop's ++i steps past it. A base with
                // no frame after it falls through and is copied unchanged.
                i = frame;
                continue;
            }
        }
        result.append(text.at(i));
    }
    return result;
}

bool KeycapText::drawnInColour() {
    static const bool colour = [] {
        // Without the family Qt would substitute another font, and the trial would judge that one.
        if (!QFontDatabase::families().contains(fontFamily()))
            return false;
        // A keycap drawn in black: a font engine that draws the colour bitmap gives light
        // pixels too (the keycap's face), one that doesn't draws nothing or a black box.
        QFont font(fontFamily());
        font.setPixelSize(32);
        QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(image.rect(), Qt::AlignCenter, QString(keycap(QLatin1Char('1'))));
        painter.end();
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = QColor::fromRgba(image.pixel(x, y));
                // A black box has lightness 0 and fails the second test; the alpha test keeps out
                // the transparent background and faint edges.
                if (pixel.alpha() > 200 && pixel.lightness() > 128)
                    return true;
            }
        }
        return false;
    }();
    return colour;
}

QString KeycapText::shown(const QString& text) {
    if (!text.contains(QChar(kKeycapFrame)) || !drawnInColour())
        return text;
    return replaceKeycaps(text);
}
