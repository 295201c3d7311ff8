#!/usr/bin/env bash
# The real program on an X display against devsim through --port: connected to a Pelkan, its
# parameter tree reads nothing while folders open, and a zone's eight values when the zone's
# row is chosen, then the next zone's.
#   real_program_tree_xvfb.sh KORVISA_DEVICE DEVSIM
set -euo pipefail
program=$1
devsim=$2

# shellcheck source=../../scripts/devsim-pty.sh
. "$(dirname "$0")/../../scripts/devsim-pty.sh"
work=$(mktemp -d)
trap 'devsim_cleanup "$work"' EXIT

# devsim reads commands on standard input; keep it open and quiet.
mkfifo "$work/in"
DEVSIM_STDIN="$work/in" devsim_start "$work" "$devsim" --model Pelkan --serial 00042 --password 1234
exec 3>"$work/in"
devsim_wait_pty "$work"

cat >"$work/on-display.sh" <<SCRIPT
set -u
unset QT_QPA_PLATFORM
log="$work/devsim.log"
reads() { grep -c '<- #R ' "\$log" || true; }
read_of() { grep -q "<- #R \$1\\\\\\\\r" "\$log"; }
wait_for() { for _ in \$(seq 1 100); do grep -q "\$1" "\$log" && return 0; sleep 0.1; done; return 1; }

"$program" --port "$pty" >"$work/program.log" 2>&1 &
p=\$!
x=; y=
for _ in \$(seq 1 150); do
  info=\$(xwininfo -name Korvisa 2>/dev/null || true)
  x=\$(echo "\$info" | awk '/Absolute upper-left X:/ {print \$4}')
  y=\$(echo "\$info" | awk '/Absolute upper-left Y:/ {print \$4}')
  [ -n "\$x" ] && break
  sleep 0.1
done
fail() { echo "\$1"; kill -TERM \$p 2>/dev/null; wait \$p 2>/dev/null; exit 1; }
[ -n "\$x" ] || fail "no window"
wait_for '<- #FR' || fail "the device was not identified"
sleep 1
# Places in the 540 x 880 window, from its metrics: "Подключиться" on the selection screen,
# above "Объекты", "Новая конфигурация…" and "Открыть файл…"; rows 45 pixels high under a 79-pixel
# header, indented 43 pixels a level.
click() { xdotool mousemove \$((x + \$1)) \$((y + \$2)) click 1; sleep 0.8; }
click 270 645
xdotool type --delay 50 1234
xdotool key Return
sleep 2.5
start=\$(reads)
click 50 101    # opens "Датчики"
click 95 146    # opens "Зоны охраны"
[ "\$(reads)" = "\$start" ] || fail "opening folders read values"
click 300 191   # chooses "Зона 1"
sleep 1
for code in ZBR ZIO ZMD ZAC ZAN ZPR ZNM ZSN; do read_of "\$code-1" || fail "zone 1: no read of \$code-1"; done
[ "\$((\$(reads) - start))" = 8 ] || fail "zone 1: \$((\$(reads) - start)) reads, not 8"
read_of ZBR-2 && fail "zone 2 read before it was chosen"
click 300 236   # chooses "Зона 2"
sleep 1
read_of ZBR-2 || fail "zone 2: not read when chosen"
kill -TERM \$p 2>/dev/null
wait \$p 2>/dev/null
echo "tree read \$((\$(reads) - start)) values for two zones"
SCRIPT

if ! xvfb-run -a -s "-screen 0 1920x1080x24" bash "$work/on-display.sh"; then
  echo "--- program"; tail -n 20 "$work/program.log"
  echo "--- devsim"; grep -v ' -> ' "$work/devsim.log" | tail -n 30
  exit 1
fi
