#!/usr/bin/env bash
# Gathers markdown written by others into the git-ignored third_party/corpus:
#   docs/<package>/<path>.md   every markdown file of each package in corpus.txt
#   spec/<nnnn>.md             each example of the CommonMark specification
#                              (its markdown part, numbered from 1)
# Tarballs are checked against the pinned sha256; nothing here is committed.
# Safe to repeat: a complete corpus is left alone. Needs npm and network only
# on the first run; the tests use the corpus when it is present.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)
out="$root/third_party/corpus"
[ -f "$out/.complete" ] && exit 0

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
rm -rf "$out"
mkdir -p "$out/docs" "$out/spec"

grep -vE '^\s*(#|$)' "$here/corpus.txt" | while read -r spec sum; do
  name=${spec%@*}
  version=${spec##*@}
  (cd "$tmp" && npm pack --silent "$spec" >/dev/null)
  tgz="$tmp/${name}-${version}.tgz"
  echo "$sum  $tgz" | sha256sum -c --quiet -
  mkdir -p "$tmp/$name"
  tar xzf "$tgz" -C "$tmp/$name"
  (cd "$tmp/$name/package" && find . -type f -iname '*.md' -print0) |
    while IFS= read -r -d '' f; do
      mkdir -p "$(dirname "$out/docs/$name/$f")"
      cp "$tmp/$name/package/$f" "$out/docs/$name/$f"
    done
  if [ "$name" = commonmark-spec ]; then
    /usr/bin/python3 - "$tmp/$name/package/spec.txt" "$out/spec" <<'PY'
# An example is the text between a line of 32 backticks followed by
# "example" and a line holding a single dot; an arrow stands for a tab.
import os, sys
fence = "`" * 32
n, lines, inside = 0, [], False
for line in open(sys.argv[1], encoding="utf-8"):
    if line.startswith(fence + " example"):
        inside, lines = True, []
    elif inside and line == ".\n":
        inside, n = False, n + 1
        with open(os.path.join(sys.argv[2], "%04d.md" % n), "w",
                  encoding="utf-8", newline="") as f:
            f.write("".join(lines).replace("\u2192", "\t"))
    elif inside:
        lines.append(line)
PY
  fi
done
touch "$out/.complete"
echo "[corpus] $(find "$out/docs" -name '*.md' | wc -l) documentation pages, $(ls "$out/spec" | wc -l) specification examples in $out"
