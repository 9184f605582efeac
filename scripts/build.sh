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
# Builds started from inside this one (the fuzz targets' clang tree) take the
# same job count.
export CMAKE_BUILD_PARALLEL_LEVEL=${PENNARO_JOBS:-$(nproc)}
cmake --build "$build" --parallel "$CMAKE_BUILD_PARALLEL_LEVEL"
