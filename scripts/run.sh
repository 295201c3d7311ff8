#!/usr/bin/env bash
# Installs what is missing, builds the program, the demo and the developer tools (devsim,
# schemadump) into build/release (a Release build), and starts the program:
#   scripts/run.sh [program options]        the program (korvisa-device --help lists them)
#   scripts/run.sh demo [--model NAME]      the demo: the program with a simulated device
# What the set-up and the build print goes to build/release/build.log, so that only the
# program speaks (scripts/run.sh --version prints the version alone); when the build fails,
# the end of that log is shown with its path. KORVISA_QT=5 or 6 chooses the Qt (the other
# than the default builds into build/release-qt5 or build/release-qt6).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
. scripts/qt.sh
korvisa_qt

build="$root/build/release$qt_suffix"
log="$build/build.log"
mkdir -p "$build"
: >"$log"

failed() {
  echo "scripts/run.sh: $1 failed; the end of $log:" >&2
  tail -n 30 "$log" >&2
  exit 1
}

bash scripts/setup.sh $qt_setup >>"$log" 2>&1 || failed "installing the packages"
# The same options every time (the README's cipher values stay in the cache), so that a
# build configured by hand is not rebuilt from scratch.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKORVISA_TESTS=OFF -DKORVISA_BENCH=OFF \
  -DKORVISA_QT="$qt" >>"$log" 2>&1 || failed "configuring"
cmake --build "$build" -j 6 --target korvisa-device korvisa-device-demo devsim schemadump \
  >>"$log" 2>&1 || failed "the build"

if [ "${1:-}" = demo ]; then
  shift
  exec "$build/tools/demo/korvisa-device-demo" "$@"
fi
exec "$build/app/korvisa-device" "$@"
