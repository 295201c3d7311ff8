#!/usr/bin/env bash
# Installing and packaging: `cmake --install` lays out the program, a valid .desktop entry,
# the hicolor icon and valid AppStream metainfo; `cpack -G DEB` makes a package of those
# files whose dependencies are Debian's runtime packages of the libraries it links.
#   install_check.sh BUILD WORK
set -uo pipefail
build=$(realpath "$1")
work=$2
rm -rf "$work"
mkdir -p "$work"
fail() { echo "FAIL: $*"; exit 1; }
id=ru.korvisa.KorvisaDevice

cmake --install "$build" --prefix "$work/usr" >/dev/null || fail "cmake --install"
for f in bin/korvisa-device share/applications/$id.desktop share/icons/hicolor/scalable/apps/$id.svg \
         share/metainfo/$id.metainfo.xml; do
  [ -s "$work/usr/$f" ] || fail "not installed: $f"
done
[ -x "$work/usr/bin/korvisa-device" ] || fail "the program is not executable"
desktop-file-validate "$work/usr/share/applications/$id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$work/usr/share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate"
# The entry starts the installed program with the installed icon; a file manager passes the
# file to open as its one argument.
grep -qx "Exec=korvisa-device %f" "$work/usr/share/applications/$id.desktop" || fail "Exec"
grep -qx "Icon=$id" "$work/usr/share/applications/$id.desktop" || fail "Icon"

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" >/dev/null) || fail "cpack -G DEB"
deb=$(ls "$work"/pkg/*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "no .deb written"
contents=$(dpkg-deb -c "$deb")
for f in usr/bin/korvisa-device usr/share/applications/$id.desktop \
         usr/share/icons/hicolor/scalable/apps/$id.svg usr/share/metainfo/$id.metainfo.xml; do
  grep -q " ./$f\$" <<<"$contents" || fail "not in the package: $f"
done
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for p in libqt5core5a libqt5gui5 libqt5widgets5 libqt5serialport5 libqt5bluetooth5 libqt5multimedia5 \
         libqt5keychain1 libqt5multimedia5-plugins libc6; do
  grep -Eq "(^|, )$p( |,|$)" <<<"$depends" || fail "no dependency on $p"
done
rm -rf "$work"
echo "installed and packaged: $(basename "$deb")"
