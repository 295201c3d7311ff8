#!/usr/bin/env bash
# Draws the built-in images, animations and sounds into resources/ with tools/mediagen.
# The GIFs are assembled with ImageMagick, installed here when it is missing.
# KORVISA_QT=5 or 6 chooses the Qt to draw with.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/qt.sh"
korvisa_qt
build=${MEDIAGEN_BUILD:-$root/build-mediagen$qt_suffix}

if ! dpkg-query -W -f='${Status}' imagemagick 2>/dev/null | grep -q 'install ok installed'; then
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends imagemagick
fi

cmake -S "$root/tools/mediagen" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKORVISA_QT="$qt" >/dev/null
cmake --build "$build" -j 4 >/dev/null

frames=$(mktemp -d)
trap 'rm -rf "$frames"' EXIT
QT_QPA_PLATFORM=offscreen "$build/korvisa-mediagen" "$root/resources/images" "$root/resources/sound" "$frames"

# Delays in hundredths of a second: a full turn of the spinner takes about a second.
convert -delay 8 -loop 0 "$frames"/Waiting/*.png "$root/resources/images/Waiting.gif"
convert -delay 6 -loop 0 "$frames"/WaiterUOO/*.png "$root/resources/images/WaiterUOO.gif"
echo "media written to $root/resources/images and $root/resources/sound"
