#!/usr/bin/env bash
# Builds the benchmarks in Release and runs every one of them. Each program prints its
# figures at the end as "name value unit", each beside its floor and the ratio. The desktop
# figures (bench_desktop) run the real program on an Xvfb screen of 1920 x 1080 inside a
# private D-Bus session with an unlocked keyring, as a desktop has them. KORVISA_QT=5 or 6
# chooses the Qt (the other than the default builds into build/bench-qt5 or build/bench-qt6).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
. scripts/qt.sh
korvisa_qt
bash "$root/scripts/setup.sh" bench $qt_setup

build="$root/build/bench$qt_suffix"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKORVISA_BENCH=ON -DKORVISA_TESTS=OFF \
  -DKORVISA_QT="$qt" >/dev/null
cmake --build "$build" -j "${JOBS:-6}" >&2

on_desktop() {
  local home
  home=$(mktemp -d)
  HOME="$home" XDG_CONFIG_HOME="$home/config" dbus-run-session -- \
    xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
      eval "$(printf %s bench | gnome-keyring-daemon --unlock --components=secrets)" >/dev/null
      eval "$(gnome-keyring-daemon --start --components=secrets)" >/dev/null
      unset QT_QPA_PLATFORM
      exec "$@"' bash "$@"
  local status=$?
  rm -rf "$home"
  return $status
}

status=0
for bench in "$build"/bench/bench_*; do
  [ -x "$bench" ] && [ -f "$bench" ] || continue
  echo "== $(basename "$bench")"
  if [ "$(basename "$bench")" = bench_desktop ]; then
    on_desktop "$bench" "$@" || status=$?
  else
    "$bench" "$@" || status=$?
  fi
done
# Instruction counts are steady where times are not (a busy machine): the Pelkan's first
# load against the QSettings parse of the same file, each counted alone over the same rounds.
if command -v valgrind >/dev/null && [ -x "$build/bench/bench_schema" ]; then
  counts=$(mktemp)
  count() {
    valgrind --tool=callgrind --toggle-collect="*$1*" --callgrind-out-file="$counts" \
      "$build/bench/bench_schema" "--$2" >/dev/null 2>&1
    awk '/^totals:/ { print $2; exit }' "$counts"
  }
  load=$(count countedLoads counted-loads)
  parse=$(count countedParses counted-parses)
  rm -f "$counts"
  echo "== instruction counts (callgrind; 20 first loads each, as bench_schema counts them)"
  awk -v l="$load" -v p="$parse" 'BEGIN {
    printf "schema_first_load_pelkan_instructions %.4g M\n", l / 20 / 1e6
    printf "schema_first_load_pelkan_instructions_floor_qsettings_parse %.4g M\n", p / 20 / 1e6
    printf "schema_first_load_pelkan_instructions_ratio %.4g x\n", l / p }'
fi
exit $status
