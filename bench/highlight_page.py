#!/usr/bin/env python3
"""Writes the highlighter benchmark page: the markdown documentation of
libbenchmark-dev, googletest and nlohmann-json3-dev, then the real source
files of highlight_samples.py as fenced code blocks, cut at 1 MiB. Nothing of
it is committed; it is made at build time from installed packages.

    highlight_page.py SAMPLES_SCRIPT OUTPUT [MESSAGES_SCRIPT]

With MESSAGES_SCRIPT (posseg_messages.py), every documentation file is
followed by paragraphs of the Chinese lines of Debian's message catalogues,
a hundred at a time, for the part-of-speech colouring.
"""
import gzip
import re
import subprocess
import sys

SIZE = 1 << 20
DOC_PACKAGES = ["libbenchmark-dev", "googletest", "nlohmann-json3-dev"]


def read(path):
    opener = gzip.open if path.endswith(".gz") else open
    with opener(path, "rb") as f:
        return f.read().decode("utf-8", "replace")


def package_files(package):
    out = subprocess.run(["dpkg", "-L", package], capture_output=True, text=True, check=False)
    return out.stdout.splitlines()


def fenced(language, text):
    longest = max((len(m) for m in re.findall(r"`+", text)), default=0)
    fence = "`" * max(3, longest + 1)
    return f"{fence}{language}\n{text.rstrip()}\n{fence}\n\n"


def chinese_paragraphs(messages_script):
    lines = subprocess.run([sys.executable, messages_script, "--lines"], capture_output=True,
                           text=True, check=True).stdout.splitlines()
    while True:
        for start in range(0, len(lines), 100):
            yield "".join(line.strip() + "\n\n" for line in lines[start:start + 100])


def main():
    samples_script, output = sys.argv[1], sys.argv[2]
    chinese = chinese_paragraphs(sys.argv[3]) if len(sys.argv) > 3 else None
    parts = []
    for package in DOC_PACKAGES:
        for path in sorted(package_files(package)):
            if re.search(r"\.md(\.gz)?$", path):
                parts.append(read(path).rstrip() + "\n\n")
                if chinese:
                    parts.append(next(chinese))
    samples = subprocess.run([sys.executable, samples_script], capture_output=True, text=True,
                             check=True).stdout.splitlines()
    for line in samples:
        language, path = line.split("\t")
        parts.append(fenced(language, read(path)))
    page = ""
    while len(page.encode("utf-8")) < SIZE:
        for part in parts:
            page += part
            if len(page.encode("utf-8")) >= SIZE:
                break
    data = page.encode("utf-8")[:SIZE]
    cut = data.rfind(b"\n\n")
    with open(output, "wb") as f:
        f.write(data[:cut + 1] if cut > 0 else data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
