#!/usr/bin/env bash
# Configures (once) and builds the tree in build/ (or $PENNARO_BUILD_DIR).
# Extra arguments are passed to the first configure only.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${PENNARO_BUILD_DIR:-$root/build}
if [ ! -f "$build/CMakeCache.txt" ]; then
  gen=()
  if command -v ninja >/dev/null 2>&1; then gen=(-G Ninja); fi
  cmake -S "$root" -B "$build" "${gen[@]}" -DCMAKE_BUILD_TYPE=${PENNARO_BUILD_TYPE:-Release} "$@"
fi
cmake --build "$build" --parallel "${PENNARO_JOBS:-$(nproc)}"
