#!/usr/bin/python3
"""Runs Debian's python3-diff-match-patch on the cases in a JSON file and
writes what it made, so that the C++ tests can compare byte for byte.

Input: a list of {"a": [units], "b": [units], "ours": patch text}, where a and
b are texts as UTF-16 code units (our offsets are UTF-16 units, the module
counts Python characters; handing it one character per unit makes them agree).

Output, one object per case:
  "ref":       the module's patch text from a to b (null when it split a
               surrogate pair, which we never do, so there is nothing to compare)
  "encoderOk": whether our encoding of the module's patches below equals the
               module's own patch_toText (checked where the texts are BMP only)
  "applied":   our patch applied by the module to a, as UTF-16 units
  "allOk":     whether every hunk of our patch applied
"""
import json
import sys
import urllib.parse

from diff_match_patch import diff_match_patch

SAFE = "!~*'();/?:@&=+$,# "


def units(text):
    data = text.encode("utf-16-le", "surrogatepass")
    return "".join(chr(data[i] | data[i + 1] << 8) for i in range(0, len(data), 2))


def text_of(unit_string):
    data = b"".join(ord(c).to_bytes(2, "little") for c in unit_string)
    return data.decode("utf-16-le", "surrogatepass")


def splits(unit_string):
    return unit_string[:1] and ("\udc00" <= unit_string[0] <= "\udfff") or (
        unit_string[-1:] and "\ud800" <= unit_string[-1] <= "\udbff")


def coords(start, length):
    if length == 0:
        return "%d,0" % start
    if length == 1:
        return "%d" % (start + 1)
    return "%d,%d" % (start + 1, length)


def encode(patches):
    """The patch text format, written for texts held as UTF-16 units."""
    out = []
    for p in patches:
        out.append("@@ -%s +%s @@\n" % (coords(p.start1, p.length1), coords(p.start2, p.length2)))
        for op, data in p.diffs:
            sign = {diff_match_patch.DIFF_INSERT: "+", diff_match_patch.DIFF_DELETE: "-"}.get(op, " ")
            out.append(sign + urllib.parse.quote(text_of(data).encode("utf-8"), SAFE) + "\n")
    return "".join(out)


def run(case, dmp):
    a = "".join(chr(u) for u in case["a"])
    b = "".join(chr(u) for u in case["b"])
    result = {}
    patches = dmp.patch_make(a, b)
    split = any(splits(data) for p in patches for _, data in p.diffs)
    result["ref"] = None if split else encode(patches)
    bmp = all(ord(c) < 0xD800 or ord(c) > 0xDFFF for c in a + b)
    result["encoderOk"] = (not bmp) or split or encode(patches) == dmp.patch_toText(patches)
    ours = dmp.patch_fromText(case["ours"])
    for p in ours:
        p.diffs = [(op, units(data)) for op, data in p.diffs]
    applied, flags = dmp.patch_apply(ours, a)
    result["applied"] = [ord(c) for c in applied]
    result["allOk"] = all(flags)
    return result


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        cases = json.load(f)
    dmp = diff_match_patch()
    json.dump([run(case, dmp) for case in cases], sys.stdout)


if __name__ == "__main__":
    main()
