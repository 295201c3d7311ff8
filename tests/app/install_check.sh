#!/usr/bin/env bash
# Installing and packaging as a Debian user expects, from a Release build of its own:
# `cmake --install --strip` lays out the stripped program, its manual page, a valid .desktop
# entry, the icons, valid AppStream metainfo, the copyright and the changelog; the program
# carries the usual hardening; `cpack -G DEB` makes a package of those files whose
# dependencies are Debian's runtime packages, and lintian finds no error and no warning in
# it. Reconfiguring as scripts/run.sh does rebuilds nothing, and warnings as errors can be
# turned off with one option. The package of a Qt 5 build depends on Qt 5's runtime
# packages, that of a Qt 6 build on Qt 6's.
#   install_check.sh SOURCE WORK QT_MAJOR
set -uo pipefail
src=$(realpath "$1")
work=$2
qt=$3
mkdir -p "$work"
build="$work/release"
root="$work/root"
rm -rf "$root" "$work/pkg" "$work/nowerror"
fail() { echo "FAIL: $*"; exit 1; }
id=ru.korvisa.KorvisaDevice

# The cipher values a deployment sets, as the README shows; the build is kept between runs.
configure=(-DCMAKE_BUILD_TYPE=Release -DKORVISA_TESTS=OFF -DKORVISA_BENCH=OFF -DKORVISA_QT="$qt")
cmake -S "$src" -B "$build" "${configure[@]}" -DKORVISA_CIPHER_IV=000102030405060708090A0B0C0D0E0F \
  -DKORVISA_CIPHER_KEY_FILLER='#' -DKORVISA_CIPHER_CHECKSUM_SEED=7 >/dev/null || fail "configure"
cmake --build "$build" -j4 --target korvisa-device korvisa_manpage >"$work/build.log" 2>&1 \
  || { tail -20 "$work/build.log"; fail "release build"; }
# Configured again as scripts/run.sh does (its options, the cipher values kept in the cache):
# nothing is out of date.
cmake -S "$src" -B "$build" "${configure[@]}" >/dev/null || fail "configure again"
rebuilt=$(cmake --build "$build" -j4 --target korvisa-device 2>&1 | grep -c 'Building CXX')
[ "$rebuilt" -eq 0 ] || fail "configuring again rebuilt $rebuilt files"

cmake --install "$build" --prefix "$root/usr" --strip >/dev/null || fail "cmake --install"
for f in bin/korvisa-device share/man/man1/korvisa-device.1.gz share/applications/$id.desktop \
         share/icons/hicolor/scalable/apps/$id.svg share/icons/hicolor/256x256/apps/$id.png \
         share/metainfo/$id.metainfo.xml share/doc/korvisa-device/copyright \
         share/doc/korvisa-device/changelog.gz; do
  [ -s "$root/usr/$f" ] || fail "not installed: $f"
done
bin="$root/usr/bin/korvisa-device"
[ -x "$bin" ] || fail "the program is not executable"
desktop-file-validate "$root/usr/share/applications/$id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate"
# The entry starts the installed program with the installed icon, and its window is known by
# it; a file manager passes the file to open as its one argument.
grep -qx "Exec=korvisa-device %f" "$root/usr/share/applications/$id.desktop" || fail "Exec"
grep -qx "Icon=$id" "$root/usr/share/applications/$id.desktop" || fail "Icon"
grep -qx "StartupWMClass=KorvisaDevice" "$root/usr/share/applications/$id.desktop" || fail "StartupWMClass"
# The releases of CHANGELOG.md, in the changelog and the metainfo alike.
version=$(sed -n 's/^## \([^ ]*\) (.*/\1/p' "$src/CHANGELOG.md" | head -n 1)
first=$(zcat "$root/usr/share/doc/korvisa-device/changelog.gz" | sed -n 1p)
grep -qF "korvisa-device ($version) " <<<"$first" || fail "changelog does not begin with $version"
grep -qF "<release version=\"$version\"" "$root/usr/share/metainfo/$id.metainfo.xml" || fail "metainfo releases"
# The manual page reads without complaint.
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/korvisa-device.1.gz" 2>&1 >/dev/null)
[ -z "$warnings" ] || { echo "$warnings"; fail "man page warnings"; }

# Stripped and hardened: a position-independent executable with full RELRO and immediate
# binding, stack protector and fortified calls.
# (Read whole first: a grep -q that stops early would fail the pipe.)
sections=$(readelf -SW "$bin"); header=$(readelf -hW "$bin"); segments=$(readelf -lW "$bin")
dynamic=$(readelf -dW "$bin"); symbols=$(readelf --dyn-syms -W "$bin")
grep -q ' \.symtab ' <<<"$sections" && fail "installed program not stripped"
grep -q 'Type: *DYN' <<<"$header" || fail "not a position-independent executable"
grep -q GNU_RELRO <<<"$segments" || fail "no RELRO"
grep -Eq 'BIND_NOW|FLAGS_1.*NOW' <<<"$dynamic" || fail "no immediate binding"
grep -q '__stack_chk_fail' <<<"$symbols" || fail "no stack protector"
grep -Eq '__[a-z]+_chk' <<<"$symbols" || fail "no fortified calls"
# The cipher values given are known as given, for "О программе".
grep -q 'kPlaceholders = false;' "$build/link/generated/link/CipherConfig.h" || fail "cipher values taken for placeholders"

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" >/dev/null) || fail "cpack -G DEB"
deb=$(ls "$work"/pkg/*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "no .deb written"
contents=$(dpkg-deb -c "$deb")
for f in usr/bin/korvisa-device usr/share/man/man1/korvisa-device.1.gz usr/share/applications/$id.desktop \
         usr/share/icons/hicolor/scalable/apps/$id.svg usr/share/metainfo/$id.metainfo.xml \
         usr/share/doc/korvisa-device/copyright usr/share/doc/korvisa-device/changelog.gz; do
  grep -q " ./$f\$" <<<"$contents" || fail "not in the package: $f"
done
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
if [ "$qt" = 6 ]; then
  runtime=(libqt6core6 libqt6gui6 libqt6widgets6 libqt6serialport6 libqt6bluetooth6 libqt6multimedia6
           libqt6keychain1 qt6-translations-l10n libqt6sql6 libqt6sql6-sqlite)
  other='libqt5|qttranslations5'
else
  runtime=(libqt5core5a libqt5gui5 libqt5widgets5 libqt5serialport5 libqt5bluetooth5 libqt5multimedia5
           libqt5keychain1 libqt5multimedia5-plugins qttranslations5-l10n libqt5sql5 libqt5sql5-sqlite)
  other='libqt6|qt6-'
fi
for p in "${runtime[@]}" libc6; do
  grep -Eq "(^|, )$p( |,|$)" <<<"$depends" || fail "no dependency on $p"
done
grep -Eq "(^|, )($other)" <<<"$depends" && fail "a dependency on the other Qt"
tags=$(lintian --no-tag-display-limit "$deb" 2>/dev/null)
echo "lintian: ${tags:-nothing}"
grep -E '^(E|W): ' <<<"$tags" && fail "lintian errors or warnings"

# Warnings stay errors unless a packager says otherwise; a project address, once there is one,
# names the homepage and the screenshots in the metainfo.
cmake -S "$src" -B "$work/nowerror" "${configure[@]}" -DKORVISA_WERROR=OFF \
  -DKORVISA_PROJECT_URL=https://korvisa.example/korvisa-device >/dev/null || fail "configure without -Werror"
metainfo="$work/nowerror/package/$id.metainfo.xml"
appstreamcli validate --no-net "$metainfo" >/dev/null || fail "metainfo with the project address"
grep -qF '<url type="homepage">https://korvisa.example/korvisa-device</url>' "$metainfo" || fail "no homepage"
grep -qF '<image>https://korvisa.example/korvisa-device/docs/screens/select.png</image>' "$metainfo" || fail "no screenshots"
grep -q '<url\|<screenshot' "$root/usr/share/metainfo/$id.metainfo.xml" && fail "address or screenshots without a project address"
grep -q -- '-Werror' "$work/nowerror/compile_commands.json" && fail "KORVISA_WERROR=OFF still has -Werror"
grep -q -- '-Werror' "$build/compile_commands.json" || fail "warnings are not errors by default"
rm -rf "$root" "$work/pkg" "$work/nowerror"
echo "installed and packaged: $(basename "$deb")"
