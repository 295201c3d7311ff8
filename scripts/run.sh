#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/setup.sh

build="$root/build/release"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVISA_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target korvisa-device

exec "$build/app/korvisa-device" "$@"
