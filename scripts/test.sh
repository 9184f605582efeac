#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite, then prints ctest's summary.
# Everything runs inside one Xvfb server so that tests labelled "gui" get a
# display; the others use the offscreen platform or none.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${PENNARO_BUILD_DIR:-$root/build}
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
cd "$build"
exec xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --output-on-failure --parallel "${PENNARO_JOBS:-$(nproc)}" --timeout 600 "$@"
