#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs every test with CTest on Qt's offscreen platform, inside a private D-Bus session
# with an unlocked gnome-keyring so that the secret-store tests talk to a real keyring.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/setup.sh

build="$root/build/test"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DKORVISA_SANITIZE=ON -DKORVISA_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"

exec dbus-run-session -- bash "$root/scripts/ctest-in-keyring.sh" "$build" "$@"
