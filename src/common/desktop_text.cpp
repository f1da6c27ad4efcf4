/*
 * Rewrites text one code point at a time, replacing breaks and tabs with spaces and dropping
 * control and hidden characters.
 */
#include "common/desktop_text.h"

#include <QList>

namespace {

bool isLineBreakOrTab(char32_t c) {
    return c == u'\n' || c == u'\r' || c == u'\t' || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isControl(char32_t c) {
    return c < 0x20 || (c >= 0x7f && c <= 0x9f);
}

} // namespace

bool isHiddenFormatCharacter(char32_t c) {
    return c == 0x061c || (c >= 0x200b && c <= 0x200f) || (c >= 0x202a && c <= 0x202e) ||
           (c >= 0x2066 && c <= 0x2069) || c == 0xfeff;
}

QString desktopText(const QString& text) {
    QString shown;
    shown.reserve(text.size());
    char32_t previous = 0;
    for (const char32_t c : QStringView(text).toUcs4()) {
        if (c == u'\n' && previous == u'\r') {
            // CR LF is one line break: its space is already there.
        } else if (isLineBreakOrTab(c)) {
            // Tested before isControl(), which also matches LF, CR, tab and NEL and would drop
            // them without leaving a space.
            shown += u' ';
        } else if (!isControl(c) && !isHiddenFormatCharacter(c)) {
            shown += QString::fromUcs4(&c, 1);
        }
        // Removed characters count too: CR, U+200B, LF gives two spaces.
        previous = c;
    }
    return shown;
}
