#!/usr/bin/python3
"""Builds the screens' icon font from a Font Awesome Free webfont.

Usage: make_icon_font.py SOURCE.ttf OUTPUT.ttf

The screens name a few icons by code points the free font lacks; each of
those is mapped to the glyph of a free icon that looks the same. The result
is a modified font, so it gets a family name of its own (an installed copy
of the original must never shadow it); its copyright entries stay.
"""
import sys

from fontTools.ttLib import TTFont

FAMILY = "Pennaro Icons"
STYLE = "Solid"
POSTSCRIPT = "PennaroIcons-Solid"

# wanted code point -> code point whose glyph it borrows
EXTRA_CODE_POINTS = {
    0xF2FA: 0xF2D0,  # window maximise
    0xF348: 0xF100,  # double angle left
    0xF347: 0xF101,  # double angle right
    0xF40F: 0xF35D,  # external link
}

# name ids: family, unique id, full name, PostScript name, typographic and
# WWS family, typographic full name
NEW_NAMES = {
    1: FAMILY,
    2: STYLE,
    3: FAMILY + " " + STYLE,
    4: FAMILY + " " + STYLE,
    6: POSTSCRIPT,
    16: FAMILY,
    17: STYLE,
    18: FAMILY + " " + STYLE,
    21: FAMILY,
    22: STYLE,
}


def add_code_points(font):
    unicode_tables = [t for t in font["cmap"].tables if t.isUnicode()]
    if not unicode_tables:
        sys.exit("no Unicode cmap in the source font")
    for table in unicode_tables:
        for wanted, source in EXTRA_CODE_POINTS.items():
            glyph = table.cmap.get(source)
            if glyph is None:
                sys.exit("source font lacks U+%04X" % source)
            table.cmap[wanted] = glyph


def rename(font):
    names = font["name"]
    for record in names.names:
        if record.nameID in NEW_NAMES:
            record.string = NEW_NAMES[record.nameID]


def main(argv):
    if len(argv) != 3:
        sys.exit(__doc__)
    font = TTFont(argv[1])
    add_code_points(font)
    rename(font)
    font.save(argv[2])


if __name__ == "__main__":
    main(sys.argv)
