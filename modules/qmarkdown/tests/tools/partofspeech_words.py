#!/usr/bin/python3
"""Prints python3-jieba's words and part-of-speech tags of the colouring
test's sentences, using the C++ segmenter's own dictionary, as the C++ table
of speechhighlighter_test.cpp (kTaggedSentences): each word's start and
length in UTF-16 units and its tag.

Usage: /usr/bin/python3 partofspeech_words.py third_party/nodejieba/dict
"""
import logging
import sys

import jieba
import jieba.posseg

SENTENCES = [
    "\U0001F600 我们用Qt写程序，而且问题很复杂",
    "他们正在发展新的技术",
]


def utf16_length(text):
    return len(text.encode("utf-16-le")) // 2


def main():
    jieba.setLogLevel(logging.WARNING)
    tokenizer = jieba.Tokenizer(dictionary=sys.argv[1] + "/jieba.dict.utf8")
    tagger = jieba.posseg.POSTokenizer(tokenizer)
    for sentence in SENTENCES:
        words = []
        start = 0
        for pair in tagger.cut(sentence):
            length = utf16_length(pair.word)
            words.append('{ %d, %d, "%s" }' % (start, length, pair.flag))
            start += length
        escaped = "".join(c if ord(c) < 0x10000 else "\\U%08X" % ord(c) for c in sentence)
        print('    { u"%s", { %s } },' % (escaped, ", ".join(words)))


if __name__ == "__main__":
    main()
