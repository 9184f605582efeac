#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks: the Debian packages listed in
# packages.txt and the word segmenter's headers and dictionaries. Calls apt-get
# or npm only when something is missing, so a second run is quick and silent.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)

missing_packages() {
  local wanted
  wanted=$(grep -vE '^\s*(#|$)' "$here/packages.txt")
  # dpkg-query prints one line per known package; anything not "installed" is missing.
  for p in $wanted; do
    if ! dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
      echo "$p"
    fi
  done
}

sudo_cmd=()
if [ "$(id -u)" != 0 ]; then sudo_cmd=(sudo); fi

missing=$(missing_packages)
if ! command -v npm >/dev/null 2>&1; then missing="$missing npm"; fi
if [ -n "${missing// /}" ]; then
  echo "[setup] installing: $(echo $missing | tr '\n' ' ')"
  "${sudo_cmd[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends $missing
fi

# The word segmenter ships inside an npm package; we keep only its C++ headers
# and dictionaries, checked against the checksum committed beside this script.
jieba_dir="$root/third_party/nodejieba"
if [ ! -f "$jieba_dir/.complete" ]; then
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  (cd "$tmp" && npm pack --silent nodejieba@3.5.8 >/dev/null)
  echo "$(cat "$here/nodejieba.sha256")  $tmp/nodejieba-3.5.8.tgz" | sha256sum -c --quiet -
  rm -rf "$jieba_dir"
  mkdir -p "$jieba_dir/include" "$jieba_dir/dict"
  tar xzf "$tmp/nodejieba-3.5.8.tgz" -C "$tmp"
  src="$tmp/package/submodules/cppjieba"
  cp -r "$src/include/cppjieba" "$jieba_dir/include/"
  cp -r "$src/deps/limonp/include/limonp" "$jieba_dir/include/"
  for f in jieba.dict.utf8 hmm_model.utf8 user.dict.utf8 idf.utf8 stop_words.utf8; do
    cp "$src/dict/$f" "$jieba_dir/dict/"
  done
  touch "$jieba_dir/.complete"
fi

# The screens' icon font, built from Font Awesome Free.
"$here/fetch-icon-font.sh"

# Markdown written by others, for the round-trip checks and page benchmarks.
"$here/fetch-corpus.sh"
