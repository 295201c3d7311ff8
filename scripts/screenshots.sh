#!/usr/bin/env bash
# Takes the README's screenshots: builds the screenshot tour (tools/screenshots) and runs the
# demo program through every screen on an Xvfb screen of 1920 x 1080, so the window has the
# desktop size installers see; the pictures go to docs/screens (or the folder given). Then
# hidpi.png, the parameter tree on a 3840 x 2160 screen at 192 dpi.
#   scripts/screenshots.sh [OUTDIR]
# KORVISA_QT=5 or 6 chooses the Qt (the other than the default builds into build/shots-qt5
# or build/shots-qt6).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
out=$(realpath -m "${1:-$root/docs/screens}")
. scripts/qt.sh
korvisa_qt

bash scripts/setup.sh $qt_setup

build="$root/build/shots$qt_suffix"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVISA_TESTS=ON -DKORVISA_BENCH=OFF \
  -DKORVISA_QT="$qt" >/dev/null
cmake --build "$build" -j 6 --target screenshots

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
unset QT_QPA_PLATFORM
# A private session bus, so the demo's keyring look-ups meet no one's real keyring.
HOME="$home" dbus-run-session -- xvfb-run -a -s "-screen 0 1920x1080x24" \
  "$build/tools/screenshots/screenshots" "$out"
HOME="$home" dbus-run-session -- xvfb-run -a -s "-screen 0 3840x2160x24 -dpi 192 -noreset" \
  bash "$root/scripts/xvfb-dpi.sh" 192 "$build/tools/screenshots/screenshots" "$out" --hidpi
