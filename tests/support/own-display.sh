#!/usr/bin/env bash
# Runs one command on an X server of its own. GUI tests run side by side: on a
# shared display the windows of one test take the focus, the active window and
# the clipboard's selection from another, and keys or pastes go astray. The
# server picks a free display itself (-displayfd), so parallel starts cannot
# race for a number, and only holders of this run's cookie may connect.
set -euo pipefail

work=$(mktemp -d "${TMPDIR:-/tmp}/pennaro-display.XXXXXX")
server=
cleanup() {
  if [[ -n $server ]]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

# A wildcard entry (any address, any display number): the number is only
# known once the server has started.
auth=$work/Xauthority
: >"$auth"
printf 'ffff 0000  0000  0012 %s 0010 %s\n' \
  "$(printf 'MIT-MAGIC-COOKIE-1' | od -An -tx1 | tr -d ' \n')" "$(mcookie)" |
  xauth -q -f "$auth" nmerge -

mkfifo "$work/ready"
Xvfb -displayfd 3 -auth "$auth" -nolisten tcp -screen 0 1280x1024x24 \
  3>"$work/ready" 2>"$work/server.log" &
server=$!
if ! read -r number <"$work/ready"; then
  echo "own-display: the X server did not start:" >&2
  cat "$work/server.log" >&2
  exit 1
fi

status=0
DISPLAY=:$number XAUTHORITY=$auth "$@" || status=$?
exit "$status"
