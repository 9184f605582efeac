#!/usr/bin/env python3
"""Prints the pygments token class of a source file, one token a line:
"start<TAB>length<TAB>class", offsets and lengths in UTF-16 units of the
file's text (as the highlighter test measures them).

    pygments_classes.py LEXER FILE
"""
import sys

from pygments.lexers import get_lexer_by_name


def utf16_length(text):
    return len(text.encode("utf-16-le")) // 2


def main():
    lexer_name, path = sys.argv[1], sys.argv[2]
    with open(path, "rb") as f:
        text = f.read().decode("utf-8", "replace")
    lexer = get_lexer_by_name(lexer_name, stripnl=False, stripall=False, ensurenl=False)
    position = 0
    out = []
    for _, token, value in lexer.get_tokens_unprocessed(text):
        length = utf16_length(value)
        if length:
            out.append(f"{position}\t{length}\t{token}")
        position += length
    sys.stdout.write("\n".join(out) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
