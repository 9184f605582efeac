#!/usr/bin/env python3
"""Writes the markdown benchmark corpus: a deterministic mix of what pages
hold (headings, paragraphs with emphasis and links, nested lists, tables,
fenced code, quotes, CJK text), at least the requested size.

    markdown_corpus.py OUTPUT [MEGABYTES]   (default 6)
"""
import random
import sys

WORDS = ("note page section idea plan draft list table code link quote text "
         "value result build test review merge branch sync store render").split()
CJK = "笔记本页面段落标题列表表格代码引用文字内容同步保存渲染编辑器"


def words(rng, n):
    return " ".join(rng.choice(WORDS) for _ in range(n))


def paragraph(rng):
    parts = []
    for _ in range(rng.randint(3, 7)):
        kind = rng.randint(0, 9)
        w = words(rng, rng.randint(2, 6))
        if kind == 0:
            parts.append(f"*{w}*")
        elif kind == 1:
            parts.append(f"**{w}**")
        elif kind == 2:
            parts.append(f"[{w}](https://example.org/{rng.randint(1, 999)})")
        elif kind == 3:
            parts.append(f"`{w}`")
        elif kind == 4:
            parts.append(f"~~{w}~~")
        else:
            parts.append(w + ".")
    return " ".join(parts) + "\n"


def block(rng):
    kind = rng.randint(0, 9)
    if kind == 0:
        return "#" * rng.randint(1, 3) + " " + words(rng, 3).title() + "\n"
    if kind == 1:
        lines = []
        for depth in (0, 1, 2, 1, 0):
            lines.append("  " * depth + "- " + words(rng, 4))
        return "\n".join(lines) + "\n"
    if kind == 2:
        rows = ["| a | b | c |", "|:---|:---:|---:|"]
        for i in range(4):
            rows.append(f"| {words(rng, 2)} | {i} | **{rng.randint(1, 99)}** |")
        return "\n".join(rows) + "\n"
    if kind == 3:
        body = "\n".join(f"    let {w} = {i};" for i, w in enumerate(words(rng, 5).split()))
        return "```js\nfunction f() {\n" + body + "\n}\n```\n"
    if kind == 4:
        return "> " + paragraph(rng) + "> " + words(rng, 5) + "\n"
    if kind == 5:
        return "".join(rng.choice(CJK) for _ in range(rng.randint(40, 120))) + "。\n"
    if kind == 6:
        return "\n".join(f"{i}. {words(rng, 5)}" for i in range(1, 5)) + "\n"
    return paragraph(rng)


def main():
    out = sys.argv[1]
    size = int(float(sys.argv[2]) * 1024 * 1024) if len(sys.argv) > 2 else 6 * 1024 * 1024
    rng = random.Random(20261212)
    chunks = []
    total = 0
    while total < size:
        b = block(rng) + "\n"
        chunks.append(b)
        total += len(b.encode("utf-8"))
    with open(out, "w", encoding="utf-8", newline="\n") as f:
        f.write("".join(chunks))


if __name__ == "__main__":
    main()
