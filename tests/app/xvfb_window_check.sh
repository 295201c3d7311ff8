# Driver for scripts/xvfb-session.sh, run by CTest: on a 1920 x 1080 screen the real
# program's window is 540 x 880, and the devsim device behind --port received "#V".
set -eu
geometry=$(xwininfo -id "$W" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
identified=no
for _ in $(seq 1 150); do
  if grep -q '<- #V' "$SIM_LOG"; then identified=yes; break; fi
  sleep 0.1
done
echo "window $geometry, identification request seen: $identified"
[ "$geometry" = 540x880 ] && [ "$identified" = yes ]
