#!/usr/bin/env bash
# Runs the real program on an Xvfb screen of 1920 x 1080 against a devsim device given with
# --port, inside a private D-Bus session with an unlocked keyring, and hands it to a driver
# script that works the window (xdotool) and takes screenshots (import).
#   scripts/xvfb-session.sh BUILD MODEL DRIVER [devsim options...]
# The driver runs with: W (window id), WX, WY (its top-left corner on the screen), SIM_LOG
# (the simulator's log), LINK_LOG (the program's link log), OUT (docs/screens), PROGRAM (the
# program's path) and PROGRAM_PID. Needs xvfb, xauth, x11-utils, xdotool and imagemagick.
# XVFB_SCREEN (1920x1080x24 by default) and XVFB_DPI (the server's own by default, told as
# a desktop tells it: scripts/xvfb-dpi.sh) give another screen.
set -euo pipefail
build=$(realpath "$1")
model=$2
driver=$(realpath "$3")
shift 3
root=$(cd "$(dirname "$0")/.." && pwd)

# shellcheck source=devsim-pty.sh
. "$root/scripts/devsim-pty.sh"
work=$(mktemp -d)
trap 'devsim_cleanup "$work"' EXIT

devsim_start "$work" "$build/tools/devsim/devsim" --model "$model" --serial 00042 --password 1234 "$@"
devsim_wait_pty "$work"

cat >"$work/session.sh" <<SCRIPT
set -eu
export HOME="$work/home" XDG_CONFIG_HOME="$work/config"
mkdir -p "\$HOME"
eval "\$(printf %s shots | gnome-keyring-daemon --unlock --components=secrets)"
eval "\$(gnome-keyring-daemon --start --components=secrets)"
unset QT_QPA_PLATFORM
"$build/app/korvisa-device" --port "$pty" --log "$work/link.log" >"$work/program.log" 2>&1 &
p=\$!
for _ in \$(seq 1 150); do xwininfo -name Korvisa >/dev/null 2>&1 && break; sleep 0.1; done
info=\$(xwininfo -name Korvisa)
export W=\$(echo "\$info" | awk '/Window id/ {print \$4}')
export WX=\$(echo "\$info" | awk '/Absolute upper-left X/ {print \$4}')
export WY=\$(echo "\$info" | awk '/Absolute upper-left Y/ {print \$4}')
export SIM_LOG="$work/devsim.log" LINK_LOG="$work/link.log" OUT="$root/docs/screens"
export PROGRAM="$build/app/korvisa-device" PROGRAM_PID=\$p
status=0
bash "$driver" || status=\$?
kill -TERM \$p 2>/dev/null || true
wait \$p 2>/dev/null || true
exit \$status
SCRIPT

server="-screen 0 ${XVFB_SCREEN:-1920x1080x24}"
session=(bash "$work/session.sh")
if [ -n "${XVFB_DPI:-}" ]; then
  server="$server -dpi $XVFB_DPI -noreset"
  session=(bash "$root/scripts/xvfb-dpi.sh" "$XVFB_DPI" "${session[@]}")
fi
if ! dbus-run-session -- xvfb-run -a -s "$server" "${session[@]}"; then
  echo "--- program"; cat "$work/program.log" 2>/dev/null || true
  echo "--- devsim"; head -n 20 "$work/devsim.log"
  exit 1
fi
