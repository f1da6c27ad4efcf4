#!/usr/bin/env python3
"""Derives the keycap font, assets/fonts/VelmoraKeycaps.ttf, from a colour emoji font.

Qt picks a font for each character, so a keycap sequence (a digit, # or *, an optional U+FE0F
and U+20E3) is drawn as the digit from the program's own font beside an empty keycap frame from
the emoji font. The views therefore show each keycap as one character of the Private Use Area
(src/generated/keycap_text.h), which this font draws: it holds the twelve keycap pictures of the
emoji font (its colour bitmaps, unchanged) and nothing else, at U+E000 + the position of the
keycap's base in "0123456789#*".

Run it again when the emoji font changes; it needs fontTools (Debian: python3-fonttools), which
only this tool uses. The build takes the committed font as it is.

    tools/fonts/make_keycaps.py [EMOJI_FONT [OUTPUT]]

EMOJI_FONT defaults to Debian's Noto Color Emoji, OUTPUT to assets/fonts/VelmoraKeycaps.ttf.
"""

import os
import sys

from fontTools import subset
from fontTools.ttLib import TTFont, newTable
from fontTools.ttLib.tables._c_m_a_p import CmapSubtable

BASES = "0123456789#*"
FIRST = 0xE000
FAMILY = "Velmora Keycaps"
POSTSCRIPT = "VelmoraKeycaps-Regular"
FRAME = 0x20E3
EMOJI_STYLE = 0xFE0F

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_SOURCE = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"
DEFAULT_OUTPUT = os.path.normpath(os.path.join(HERE, "..", "..", "assets", "fonts",
                                               "VelmoraKeycaps.ttf"))


def ligature_subtables(font):
    """Every ligature substitution subtable of the font's GSUB, extensions unwrapped."""
    for lookup in font["GSUB"].table.LookupList.Lookup:
        for table in lookup.SubTable:
            if lookup.LookupType == 7:
                table = table.ExtSubTable
            if table.LookupType == 4:
                yield table


def keycap_glyphs(font):
    """The glyph the emoji font draws for each keycap sequence, in the order of BASES."""
    cmap = font.getBestCmap()
    frame = cmap[FRAME]
    style = cmap.get(EMOJI_STYLE)
    endings = [[frame]] + ([[style, frame]] if style else [])
    found = {}
    for table in ligature_subtables(font):
        for first, ligatures in table.ligatures.items():
            for ligature in ligatures:
                if ligature.Component in endings:
                    found.setdefault(first, ligature.LigGlyph)
    glyphs = []
    for base in BASES:
        glyph = found.get(cmap.get(ord(base)))
        if glyph is None:
            sys.exit(f"{base} + U+20E3: no keycap in the emoji font")
        glyphs.append(glyph)
    return glyphs


def set_names(font):
    """Names the font as a font of its own (a derivative), keeping the copyright and licence."""
    name = font["name"]
    kept = {0, 7, 8, 9, 11, 12, 13, 14}
    name.names = [record for record in name.names if record.nameID in kept]
    version = font["head"].fontRevision
    for name_id, text in [
        (1, FAMILY),
        (2, "Regular"),
        (3, f"{POSTSCRIPT};{version:.3f}"),
        (4, FAMILY),
        (5, f"Version {version:.3f}"),
        (6, POSTSCRIPT),
        (10, "The keycap pictures of Noto Color Emoji at U+E000 to U+E00B, "
             "for 0 to 9, # and * in that order."),
    ]:
        name.setName(text, name_id, 3, 1, 0x409)
    if "CFF " not in font:
        font["post"].formatType = 3.0


def set_cmap(font, glyphs):
    mapping = {FIRST + i: glyph for i, glyph in enumerate(glyphs)}
    tables = []
    for platform, encoding in [(0, 3), (3, 1)]:
        table = CmapSubtable.newSubtable(4)
        table.platformID, table.platEncID, table.language = platform, encoding, 0
        table.cmap = dict(mapping)
        tables.append(table)
    cmap = newTable("cmap")
    cmap.tableVersion = 0
    cmap.tables = tables
    font["cmap"] = cmap


def main():
    source = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_SOURCE
    output = sys.argv[2] if len(sys.argv) > 2 else DEFAULT_OUTPUT
    # The timestamps stay those of the emoji font, so the same input gives the same file.
    font = TTFont(source, recalcTimestamp=False)
    glyphs = keycap_glyphs(font)

    options = subset.Options()
    options.layout_features = []
    options.drop_tables += ["GSUB", "GPOS", "GDEF", "DSIG"]
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.recalc_timestamp = False
    subsetter = subset.Subsetter(options)
    subsetter.populate(glyphs=glyphs)
    subsetter.subset(font)

    for table in ["CBDT", "CBLC"]:
        if table not in font:
            sys.exit(f"the colour bitmaps ({table}) did not survive the subset")
    set_cmap(font, glyphs)
    set_names(font)
    # Bit 60 of the Unicode ranges: Private Use Area.
    font["OS/2"].ulUnicodeRange2 = 1 << (60 - 32)
    font["OS/2"].ulUnicodeRange1 = font["OS/2"].ulUnicodeRange3 = 0
    font["OS/2"].ulUnicodeRange4 = 0
    font.save(output)
    print(f"{output}: {len(glyphs)} keycaps from {source}")


if __name__ == "__main__":
    main()
