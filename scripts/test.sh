#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs every test with CTest on Qt's offscreen platform, inside a private D-Bus session
# with an unlocked gnome-keyring so that the secret-store tests talk to a real keyring.
#   scripts/test.sh [ctest options]        both suites: Qt 5, then Qt 6 (what CI runs)
#   scripts/test.sh qt5|qt6 [ctest options]  one suite
# Each Qt has its own build folder: build/test for the default one (cmake/QtVersion.cmake),
# build/test-qt5 or build/test-qt6 for the other. JOBS sets the build's parallel jobs (all cores).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
. scripts/qt.sh

versions=(5 6)
case ${1:-} in
  qt5 | qt6) versions=("${1#qt}"); shift ;;
esac

setup=()
for v in "${versions[@]}"; do
  [ "$v" = 6 ] && setup=(qt6)
done
bash scripts/setup.sh "${setup[@]}"

# Each suite runs whether or not the one before passed; the status says whether all did.
status=0
for v in "${versions[@]}"; do
  korvisa_qt "$v"
  build="$root/build/test$qt_suffix"
  echo "=== Qt $qt: $build"
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DKORVISA_SANITIZE=ON -DKORVISA_BENCH=OFF \
    -DKORVISA_QT="$qt" >/dev/null
  if ! cmake --build "$build" -j "${JOBS:-$(nproc)}"; then
    status=1
    continue
  fi
  dbus-run-session -- bash "$root/scripts/ctest-in-keyring.sh" "$build" "$@" || status=1
done
exit $status
