# Driver for scripts/xvfb-session.sh, run by CTest: the real program's window is 540 x 880
# logical pixels (EXPECT_GEOMETRY device pixels: 540x880 on an ordinary screen), belongs to
# the desktop entry (its class is the entry's StartupWMClass) and carries the program's
# icon; the devsim device behind --port received "#V", which the link log shows too.
set -eu
desktop=$(dirname "$0")/../../resources/desktop/ru.korvisa.KorvisaDevice.desktop
want=${EXPECT_GEOMETRY:-540x880}
geometry=$(xwininfo -id "$W" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
identified=no
for _ in $(seq 1 150); do
  if grep -q '<- #V' "$SIM_LOG"; then identified=yes; break; fi
  sleep 0.1
done
wm_class=$(xprop -id "$W" WM_CLASS | sed -n 's/.*= "\(.*\)", "\(.*\)"/\2/p')
startup_class=$(sed -n 's/^StartupWMClass=//p' "$desktop")
icon=no
xprop -id "$W" _NET_WM_ICON | grep -q '_NET_WM_ICON(CARDINAL) = ' && icon=yes
logged=no
grep -q ' USB -> #V' "$LINK_LOG" && logged=yes
echo "window $geometry (want $want), class $wm_class (entry $startup_class), icon $icon," \
     "identification request seen: $identified, logged: $logged"
[ "$geometry" = "$want" ] && [ "$identified" = yes ] && [ -n "$wm_class" ] \
  && [ "$wm_class" = "$startup_class" ] && [ "$icon" = yes ] && [ "$logged" = yes ]
