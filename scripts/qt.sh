# Sourced by the scripts that build: which Qt they build with and where.
#   korvisa_qt [5|6]   sets qt (the given one, else $KORVISA_QT, else the project's default
#                      from cmake/QtVersion.cmake), qt_suffix (empty for the default Qt,
#                      "-qt5" or "-qt6" for the other, to append to a build folder's name)
#                      and qt_setup (the set for scripts/setup.sh: empty or "qt6").
korvisa_qt() {
  local default
  default=$(sed -n 's/^set(KORVISA_QT \([0-9]\) CACHE.*/\1/p' "$(dirname "${BASH_SOURCE[0]}")/../cmake/QtVersion.cmake")
  qt=${1:-${KORVISA_QT:-$default}}
  case $qt in
    5 | 6) ;;
    *) echo "KORVISA_QT must be 5 or 6, not '$qt'" >&2; exit 2 ;;
  esac
  qt_suffix=
  if [ "$qt" != "$default" ]; then qt_suffix="-qt$qt"; fi
  qt_setup=
  if [ "$qt" = 6 ]; then qt_setup=qt6; fi
}
