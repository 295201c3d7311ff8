#!/usr/bin/env bash
# Takes the README's screenshots: builds the screenshot tour (tools/screenshots) and runs the
# demo program through every screen on an Xvfb screen of 1920 x 1080, so the window has the
# desktop size installers see; the pictures go to docs/screens (or the folder given). Then
# hidpi.png, the parameter tree on a 3840 x 2160 screen at 192 dpi.
#   scripts/screenshots.sh [OUTDIR]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
out=$(realpath -m "${1:-$root/docs/screens}")

bash scripts/setup.sh

build="$root/build/shots"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVISA_TESTS=ON -DKORVISA_BENCH=OFF >/dev/null
cmake --build "$build" -j 6 --target screenshots

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
unset QT_QPA_PLATFORM
# A private session bus, so the demo's keyring look-ups meet no one's real keyring.
HOME="$home" dbus-run-session -- xvfb-run -a -s "-screen 0 1920x1080x24" \
  "$build/tools/screenshots/screenshots" "$out"
HOME="$home" dbus-run-session -- xvfb-run -a -s "-screen 0 3840x2160x24 -dpi 192" \
  "$build/tools/screenshots/screenshots" "$out" --hidpi
