#!/usr/bin/env python3
"""Builds the embedded pinyin table from Unihan_Readings.txt(.bz2).

Output: UTF-8, one line per reading, "<character> <reading>", the reading in
lower-case a-z without tone marks and with u-umlaut written "v". A character
with several readings gets several lines, the customary one first, because
the loader keeps the first line it sees for each character:
  1. kMandarin (the customary reading),
  2. kHanyuPinlu, most frequent first (the count in parentheses),
  3. kXHC1983, in dictionary order.
Readings that become equal once their tones are stripped are listed once.
Only characters of the Basic Multilingual Plane are written: the table is
indexed by one UTF-16 code unit.

Usage: make_pinyin_table.py <Unihan_Readings.txt[.bz2]> <output>
"""

import bz2
import re
import sys
import unicodedata

FIELDS = ("kMandarin", "kHanyuPinlu", "kXHC1983")
READING = re.compile(r"^[a-z]+$")
PINLU_ENTRY = re.compile(r"^(\S+)\((\d+)\)$")


def toneless(reading):
    """'lǜ' -> 'lv', 'cān' -> 'can', 'ê̄' -> 'e'."""
    decomposed = unicodedata.normalize("NFD", reading.lower())
    decomposed = decomposed.replace("u\u0308", "v")
    plain = "".join(c for c in decomposed if not unicodedata.combining(c))
    if not READING.match(plain):
        raise ValueError("unexpected reading %r" % reading)
    return plain


def mandarin_readings(value):
    return value.split()


def pinlu_readings(value):
    entries = []
    for item in value.split():
        match = PINLU_ENTRY.match(item)
        if not match:
            raise ValueError("unexpected kHanyuPinlu entry %r" % item)
        entries.append((match.group(1), int(match.group(2))))
    # Stable: equal counts keep the file's order.
    entries.sort(key=lambda entry: -entry[1])
    return [reading for reading, _ in entries]


def xhc_readings(value):
    # "0102.040:cān 0110.050:cēn"; an entry may list several readings.
    readings = []
    for item in value.split():
        readings.extend(item.split(":", 1)[1].split(","))
    return readings


PARSERS = {
    "kMandarin": mandarin_readings,
    "kHanyuPinlu": pinlu_readings,
    "kXHC1983": xhc_readings,
}


def read_fields(path):
    opener = bz2.open if path.endswith(".bz2") else open
    fields = {}
    with opener(path, "rt", encoding="utf-8") as source:
        for line in source:
            if line.startswith("#") or not line.strip():
                continue
            code, field, value = line.rstrip("\n").split("\t", 2)
            if field not in PARSERS:
                continue
            codepoint = int(code[2:], 16)
            if codepoint > 0xFFFF:
                continue
            fields.setdefault(codepoint, {})[field] = PARSERS[field](value)
    return fields


def ordered_readings(by_field):
    readings = []
    for field in FIELDS:
        for reading in by_field.get(field, ()):
            plain = toneless(reading)
            if plain not in readings:
                readings.append(plain)
    return readings


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    fields = read_fields(argv[1])
    lines = []
    for codepoint in sorted(fields):
        for reading in ordered_readings(fields[codepoint]):
            lines.append("%s %s\n" % (chr(codepoint), reading))
    if not lines:
        sys.stderr.write("no readings found in %s\n" % argv[1])
        return 1
    with open(argv[2], "w", encoding="utf-8", newline="\n") as out:
        out.writelines(lines)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
