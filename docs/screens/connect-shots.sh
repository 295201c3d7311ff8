# Driver for scripts/xvfb-session.sh: the device list, the password dialog and the panel.
#   scripts/xvfb-session.sh build/test Pelkan docs/screens/connect-shots.sh
set -eu
click() { xdotool mousemove $((WX + $1)) $((WY + $2)) click 1; }

sleep 3                      # the device is found
import -window "$W" "$OUT/select.png"
click 270 767                # Подключиться
sleep 1
click 270 262                # the password field
xdotool type 1234
sleep 1
import -window "$W" "$OUT/password.png"
xdotool key Return
sleep 3
import -window "$W" "$OUT/panel.png"
grep -q '<- #V\\r' "$SIM_LOG"
