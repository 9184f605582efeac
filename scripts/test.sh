#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite, then prints ctest's summary.
# Each test labelled "gui" starts an X server of its own (Xvfb); the others
# use the offscreen platform or none.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${PENNARO_BUILD_DIR:-$root/build}
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
cd "$build"
exec ctest --output-on-failure --parallel "${PENNARO_JOBS:-$(nproc)}" --timeout 600 "$@"
