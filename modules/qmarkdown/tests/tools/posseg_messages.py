#!/usr/bin/python3
"""Prints the Chinese lines of Debian's own message catalogues (the zh_CN
translations of apt, dpkg and coreutils) with python3-jieba's words and
part-of-speech tags for each, one JSON object a line:
{"text": line, "words": [[word, tag], ...]}. The segmenter is given the
dictionary of the C++ segmenter, so both cut with the same words.

Usage: /usr/bin/python3 posseg_messages.py DICT_DIR
       /usr/bin/python3 posseg_messages.py --lines   (the lines alone)
"""
import gettext
import json
import logging
import re
import sys

import jieba
import jieba.posseg

DOMAINS = ("apt", "dpkg", "coreutils")
HAN = re.compile("[\u4e00-\u9fff]")


def catalogue_lines():
    lines = set()
    for domain in DOMAINS:
        path = "/usr/share/locale/zh_CN/LC_MESSAGES/%s.mo" % domain
        with open(path, "rb") as catalogue:
            translations = gettext.GNUTranslations(catalogue)
        for text in translations._catalog.values():
            lines.update(line for line in text.split("\n") if HAN.search(line))
    return sorted(lines)


def main():
    if sys.argv[1] == "--lines":
        for line in catalogue_lines():
            print(line)
        return
    jieba.setLogLevel(logging.WARNING)
    tokenizer = jieba.Tokenizer(dictionary=sys.argv[1] + "/jieba.dict.utf8")
    tagger = jieba.posseg.POSTokenizer(tokenizer)
    for line in catalogue_lines():
        words = [[pair.word, pair.flag] for pair in tagger.cut(line)]
        print(json.dumps({"text": line, "words": words}))


if __name__ == "__main__":
    main()
