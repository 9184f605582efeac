#!/usr/bin/python3
"""Prints the word ranges python3-jieba finds in the double-click test's
sentences, using the segmenter's own dictionary file, as the C++ table of
quicktextcontrolmouse_test.cpp (kSegmenterSentences).

Usage: /usr/bin/python3 segmenter_words.py third_party/nodejieba/dict
"""
import logging
import sys

import jieba

SENTENCES = [
    "我来到北京清华大学",
    "他来到了网易杭研大厦",
    "小明硕士毕业于中国科学院计算所",
    "今天天气很好，我们去公园散步吧。",
    "深度学习 model 训练需要GPU",
]


def main():
    jieba.setLogLevel(logging.WARNING)
    tokenizer = jieba.Tokenizer(dictionary=sys.argv[1] + "/jieba.dict.utf8")
    tokenizer.initialize()
    for sentence in SENTENCES:
        ranges = ", ".join("{ %d, %d }" % (start, end)
                           for _, start, end in tokenizer.tokenize(sentence, HMM=True))
        print('    { u"%s", { %s } },' % (sentence, ranges))


if __name__ == "__main__":
    main()
