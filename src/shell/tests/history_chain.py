#!/usr/bin/python3
"""Makes a page history chain with Debian's python3-diff-match-patch.

Input (stdin): a JSON list of page texts, oldest first.
Output (stdout): a JSON list of patch texts, one per text: the first from the
empty text, each next one from the text before it.
"""
import json
import sys

from diff_match_patch import diff_match_patch


def main():
    texts = json.load(sys.stdin)
    dmp = diff_match_patch()
    patches = []
    previous = ""
    for text in texts:
        patches.append(dmp.patch_toText(dmp.patch_make(previous, text)))
        previous = text
    json.dump(patches, sys.stdout)


if __name__ == "__main__":
    main()
