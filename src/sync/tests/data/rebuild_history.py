#!/usr/bin/python3
"""Rebuilds a page's text from its history chain with Debian's
python3-diff-match-patch, independently of the client's own patch code.

Input: one history entry per line, oldest first, each the JSON text the
server stores ({"time", "md5", "diff"}, the diff being the Base64 of a
patch text). Output: the UTF-8 text after applying every patch in turn to
the empty text; exit status 1 when a hunk did not apply.
"""
import base64
import json
import sys

from diff_match_patch import diff_match_patch

dmp = diff_match_patch()
text = ""
for line in sys.stdin.read().splitlines():
    if not line:
        continue
    entry = json.loads(line)
    patches = dmp.patch_fromText(base64.b64decode(entry["diff"]).decode("utf-8"))
    text, applied = dmp.patch_apply(patches, text)
    if not all(applied):
        sys.exit(1)
sys.stdout.buffer.write(text.encode("utf-8"))
