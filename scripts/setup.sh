#!/usr/bin/env bash
# Installs the Debian packages needed to build, run and test the configurator.
# Idempotent and non-interactive; packages already present are skipped.
#   scripts/setup.sh          what building, running and testing need
#   scripts/setup.sh qt6      and Qt 6 (the program and its tests are built with either)
#   scripts/setup.sh fuzz     and clang with libFuzzer, for scripts/fuzz.sh
#   scripts/setup.sh bench    and what scripts/bench.sh compares with and watches: OpenSSL (the
#                             cipher's floor), xcb's DAMAGE extension (drawing events), valgrind
#                             (instruction counts); the benchmarks build without them, with
#                             fewer figures
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qtbase5-dev libqt5serialport5-dev qtconnectivity5-dev qtmultimedia5-dev
  libqt5multimedia5-plugins qtkeychain-qt5-dev qttranslations5-l10n libqt5sql5-sqlite libsqlite3-dev
  gnome-keyring dbus dbus-x11 libsecret-tools
  libxcb1-dev xvfb xauth x11-utils xdotool socat fonts-dejavu-core libbenchmark-dev
  python3-dbusmock desktop-file-utils appstream poppler-utils
  lintian man-db
)
for extra in "$@"; do
  case $extra in
    qt6) packages+=(qt6-base-dev qt6-serialport-dev qt6-connectivity-dev qt6-multimedia-dev
                    qtkeychain-qt6-dev qt6-tools-dev qt6-translations-l10n libqt6sql6-sqlite) ;;
    fuzz) packages+=(clang libclang-rt-14-dev) ;;
    bench) packages+=(libssl-dev libxcb-damage0-dev valgrind) ;;
    *) echo "setup.sh: unknown set '$extra' (known: qt6, fuzz, bench)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
