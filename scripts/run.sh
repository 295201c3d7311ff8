#!/usr/bin/env bash
# Installs what is missing, builds the program, the demo and the developer tools (devsim,
# schemadump) into build/release, and starts the program:
#   scripts/run.sh [program options]        the program (korvisa-device --help lists them)
#   scripts/run.sh demo [--model NAME]      the demo: the program with a simulated device
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/setup.sh

build="$root/build/release"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVISA_TESTS=OFF >/dev/null
cmake --build "$build" -j 6 --target korvisa-device korvisa-device-demo devsim schemadump

if [ "${1:-}" = demo ]; then
  shift
  exec "$build/tools/demo/korvisa-device-demo" "$@"
fi
exec "$build/app/korvisa-device" "$@"
