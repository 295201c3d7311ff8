#!/usr/bin/env bash
# The real program on a 1920 x 1080 X display, given a devsim terminal with --port: its window
# is 540 x 880 and the simulated device receives the identification request.
#   real_program_xvfb.sh KORVISA_DEVICE DEVSIM
set -euo pipefail
program=$1
devsim=$2

work=$(mktemp -d)
sim=
cleanup() {
  if [ -n "$sim" ]; then kill "$sim" 2>/dev/null || true; wait "$sim" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

"$devsim" --model Pelkan --serial 00042 --password 1234 >"$work/devsim.log" 2>&1 &
sim=$!
for _ in $(seq 1 100); do
  pty=$(head -n 1 "$work/devsim.log" 2>/dev/null || true)
  case "$pty" in /dev/*) break ;; esac
  sleep 0.1
done
case "$pty" in /dev/*) ;; *) echo "devsim printed no terminal"; cat "$work/devsim.log"; exit 1 ;; esac

cat >"$work/on-display.sh" <<SCRIPT
set -u
unset QT_QPA_PLATFORM
"$program" --port "$pty" >"$work/program.log" 2>&1 &
p=\$!
geometry=
for _ in \$(seq 1 150); do
  geometry=\$(xwininfo -name Korvisa 2>/dev/null | awk '/Width:/ {w=\$2} /Height:/ {h=\$2} END {if (w) print w "x" h}')
  [ -n "\$geometry" ] && break
  sleep 0.1
done
identified=no
for _ in \$(seq 1 150); do
  if grep -q '<- #V' "$work/devsim.log"; then identified=yes; break; fi
  sleep 0.1
done
kill -TERM \$p 2>/dev/null
wait \$p 2>/dev/null
echo "window \$geometry, identified \$identified"
[ "\$geometry" = 540x880 ] && [ "\$identified" = yes ]
SCRIPT

if ! xvfb-run -a -s "-screen 0 1920x1080x24" bash "$work/on-display.sh"; then
  echo "--- program"; cat "$work/program.log"
  echo "--- devsim"; head -n 20 "$work/devsim.log"
  exit 1
fi
