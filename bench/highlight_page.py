#!/usr/bin/env python3
"""Writes the highlighter benchmark page: the markdown documentation of
libbenchmark-dev, googletest and nlohmann-json3-dev, then the real source
files of highlight_samples.py as fenced code blocks, cut at 1 MiB. Nothing of
it is committed; it is made at build time from installed packages.

    highlight_page.py SAMPLES_SCRIPT OUTPUT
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


def main():
    samples_script, output = sys.argv[1], sys.argv[2]
    parts = []
    for package in DOC_PACKAGES:
        for path in sorted(package_files(package)):
            if re.search(r"\.md(\.gz)?$", path):
                parts.append(read(path).rstrip() + "\n\n")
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
