#!/usr/bin/python3
"""Prints pygments' token class for every UTF-16 offset of a source file, for
the highlighter's differential test: one line per run of equal classes,
"start<TAB>length<TAB>class", offsets in UTF-16 units of the file read as
UTF-8, classes as pygments names them ("Token.Comment.Single", ...).

Usage: /usr/bin/python3 pygments_classes.py LANGUAGE FILE
LANGUAGE is the code frame's language name (c, cpp, python, sh, ...).
"""
import sys

from pygments.lexers import get_lexer_by_name

LEXERS = {"sh": "bash", "js": "javascript", "make": "makefile"}


def utf16_length(text):
    return len(text.encode("utf-16-le")) // 2


def main():
    language, path = sys.argv[1], sys.argv[2]
    with open(path, "rb") as source:
        text = source.read().decode("utf-8", "replace")
    lexer = get_lexer_by_name(LEXERS.get(language, language), stripnl=False, stripall=False,
                              ensurenl=False, tabsize=0)
    runs = []  # [start, length, class], equal neighbours merged
    offset = 0
    for _, token, value in lexer.get_tokens_unprocessed(text):
        length = utf16_length(value)
        if length and runs and runs[-1][2] == str(token) and runs[-1][0] + runs[-1][1] == offset:
            runs[-1][1] += length
        elif length:
            runs.append([offset, length, str(token)])
        offset += length
    for start, length, name in runs:
        print("%d\t%d\t%s" % (start, length, name))
    return 0


if __name__ == "__main__":
    sys.exit(main())
