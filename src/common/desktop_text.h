#pragma once

#include <QString>

// Text the station sent, made fit to hand to the desktop (the media controls' metadata, the tray
// icon's tooltip): sound menus, lock screens and notifications show it outside our window, where
// invisible characters could hide or reorder what the listener reads. The window's own views
// show the text as it came.

// The characters that change how the text around them is ordered or joined without being seen
// themselves: the bidirectional marks, embeddings, overrides and isolates (U+061C, U+200E,
// U+200F, U+202A to U+202E, U+2066 to U+2069), the zero-width characters (U+200B to U+200D)
// and the byte-order mark (U+FEFF). The logger escapes them too.
bool isHiddenFormatCharacter(char32_t c);

// `text` on one line with nothing hidden in it: each line break (LF, CR, CR LF, NEL, U+2028,
// U+2029) and tab becomes one space; the other control characters (C0, DEL, C1) and the hidden
// format characters are removed; a broken UTF-16 sequence becomes U+FFFD. Everything else,
// emoji included, stays as it is.
QString desktopText(const QString& text);
