#!/usr/bin/python3
"""Dumps HTML files as the script class HtmlNode sees them, read by html5lib.

For each file given: one line per element, depth first, with its depth,
tag, the attributes id, class, href and title ("nil" when missing) and its
clean text: the text of its descendants, where a text node gives its text
(nothing when it is whitespace only), "style", "script" and "template"
elements and comments give nothing, and before the text of every child but
the first one space is written when that text is not empty. Newlines in the
text are written as \\n. Output: a JSON object from file name to lines.
"""
import json
import sys
import xml.dom

import html5lib

WHITESPACE = set(" \t\n\f\r")
SILENT = ("style", "script", "template")
ATTRIBUTES = ("id", "class", "href", "title")


def clean_text(node):
    if node.nodeType == xml.dom.Node.TEXT_NODE:
        return "" if set(node.data) <= WHITESPACE else node.data
    if node.nodeType != xml.dom.Node.ELEMENT_NODE or node.tagName in SILENT:
        return ""
    out = []
    for index, child in enumerate(node.childNodes):
        text = clean_text(child)
        if index > 0 and text:
            out.append(" ")
        out.append(text)
    return "".join(out)


def attribute(element, name):
    return element.getAttribute(name) if element.hasAttribute(name) else "nil"


def dump(node, depth, lines):
    for child in node.childNodes:
        if child.nodeType != xml.dom.Node.ELEMENT_NODE or child.tagName == "template":
            continue
        fields = [str(depth), child.tagName] + [attribute(child, a) for a in ATTRIBUTES]
        text = clean_text(child).replace("\n", "\\n")
        lines.append(" ".join(fields) + " | " + text)
        dump(child, depth + 1, lines)


def main():
    sys.setrecursionlimit(10000)
    result = {}
    for path in sys.argv[1:]:
        with open(path, "rb") as f:
            text = f.read().decode("utf-8")
        document = html5lib.parse(text, treebuilder="dom", namespaceHTMLElements=False)
        # html5lib's DOM keeps the pieces of a text split by character
        # references apart; HTML5 (and gumbo) has one text node there.
        document.normalize()
        lines = []
        dump(document, 0, lines)
        result[path] = lines
    json.dump(result, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
