#!/usr/bin/env bash
# Runs one command with a session bus of its own on which a keyring daemon
# answers as the desktop's secret service, its login keyring unlocked with a
# throwaway password and kept in a temporary directory. The saved sign-in
# keeps its password there; tests that read it back need one, and tests
# running side by side must not see each other's passwords (nor the user's).
set -euo pipefail

work=$(mktemp -d "${TMPDIR:-/tmp}/pennaro-secrets.XXXXXX")
bus=
keyring=
stop() {
  if [[ -n $1 ]]; then
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
  fi
}
cleanup() {
  stop "$keyring"
  stop "$bus"
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

fail() {
  echo "own-secret-service: $1:" >&2
  cat "$work"/*.log >&2 || true
  exit 1
}

mkdir -m 700 "$work/run" "$work/data"
mkfifo "$work/address"
dbus-daemon --session --nofork --nosyslog --print-address=3 \
  3>"$work/address" 2>"$work/bus.log" &
bus=$!
read -r address <"$work/address" || fail "the session bus did not start"
export DBUS_SESSION_BUS_ADDRESS=$address

# The daemon reads the login keyring's password on its standard input; its
# files and control socket stay in this run's directory.
printf 'throwaway-%s' "$RANDOM" |
  XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/run \
    gnome-keyring-daemon --foreground --unlock --components=secrets \
    >"$work/keyring.log" 2>&1 &
keyring=$!

# Ready once it owns the service's name (asked before, the bus would start
# another daemon from its service file, with the user's directories).
owned() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null |
    grep -q 'boolean true'
}
for _ in $(seq 100); do
  owned && break
  kill -0 "$keyring" 2>/dev/null || fail "the keyring daemon ended"
  sleep 0.1
done
owned || fail "the keyring daemon did not take the secret service's name"

status=0
"$@" || status=$?
exit "$status"
