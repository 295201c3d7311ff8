#!/usr/bin/env bash
# Runs a program on the session's X display after telling the screen's density the way a
# desktop does, with the Xft.dpi resource: Qt 6 scales by it alone, Qt 5 by the screen's
# size in millimetres as well (the -dpi of Xvfb). Xvfb must keep the resource once its
# setter has gone: start it with -noreset.
#   scripts/xvfb-dpi.sh DPI PROGRAM [ARGS...]
set -euo pipefail
dpi=$1
shift
xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$(printf 'Xft.dpi:\t%s\n' "$dpi")"
exec "$@"
