#!/usr/bin/env bash
# A bounded soak: random reads, writes and monitoring sessions on the USB link against the
# simulated device, with random faults (hang-up mid-reply, busy answers and storms, silence,
# garbage, split and oversize replies, refusals), for SOAK_SECONDS (600 by default) with
# SOAK_SEED (1). At the end: no crash, no command left unanswered, resident memory flat after
# the warm-up, every write reported as done present in the device; it prints the counts.
# KORVISA_QT=5 or 6 chooses the Qt (the other than the default builds into build/soak-qt5
# or build/soak-qt6).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
. scripts/qt.sh
korvisa_qt
build="$root/build/soak$qt_suffix"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVISA_TESTS=OFF -DKORVISA_BENCH=OFF \
  -DKORVISA_QT="$qt" >/dev/null
cmake --build "$build" -j6 --target korvisa-soak
exec "$build/tools/soak/korvisa-soak" --seconds "${SOAK_SECONDS:-600}" --seed "${SOAK_SEED:-1}"
