#!/usr/bin/env bash
# Builds the screens' icon font into third_party/icon-font/ (git-ignored):
# fetches the Font Awesome Free npm package, checks it against the checksum
# committed beside this script, and derives our own font from its solid
# webfont with fonttools (Debian's python3-fonttools, hence /usr/bin/python3).
# The package's LICENSE.txt (fonts under the SIL OFL 1.1) stays beside it.
# Does nothing when the font is already built.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)
out="$root/third_party/icon-font"
version=5.15.4
[ -f "$out/.complete" ] && exit 0

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
(cd "$tmp" && npm pack --silent "@fortawesome/fontawesome-free@$version" >/dev/null)
package="$tmp/fortawesome-fontawesome-free-$version.tgz"
echo "$(cat "$here/fontawesome-free.sha256")  $package" | sha256sum -c --quiet -
tar xzf "$package" -C "$tmp" package/webfonts/fa-solid-900.ttf package/LICENSE.txt
rm -rf "$out"
mkdir -p "$out"
/usr/bin/python3 "$here/make_icon_font.py" "$tmp/package/webfonts/fa-solid-900.ttf" "$out/pennaro-icons.ttf"
cp "$tmp/package/LICENSE.txt" "$out/LICENSE.txt"
touch "$out/.complete"
