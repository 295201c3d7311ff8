#!/usr/bin/env bash
# The cipher's cache variables: malformed values stop the configure with a message naming
# the variable, and a build with other values encrypts with them.
#   cipher_config_check.sh SOURCE_DIR WORK_DIR QT_MAJOR
set -uo pipefail
src=$1
work=$2
qt=(-DKORVISA_QT="$3")
rm -rf "$work"
mkdir -p "$work"
fail() { echo "FAIL: $*"; exit 1; }

# configure NAME VALUE EXPECTED-MESSAGE: must fail, printing the message.
refused() {
  local out
  if out=$(cmake -S "$src" -B "$work/bad" "${qt[@]}" "-D$1=$2" 2>&1); then
    fail "configure with $1=$2 succeeded"
  fi
  grep -qF "$3" <<<"$out" || { echo "$out"; fail "no message \"$3\" for $1=$2"; }
  echo "refused $1=$2"
  rm -rf "$work/bad"
}
refused KORVISA_CIPHER_IV 000102030405060708090a0b0c0d0e0 "KORVISA_CIPHER_IV must be 32 hexadecimal digits"
refused KORVISA_CIPHER_IV 000102030405060708090a0b0c0d0e0g "KORVISA_CIPHER_IV must be 32 hexadecimal digits"
refused KORVISA_CIPHER_IV "" "KORVISA_CIPHER_IV must be 32 hexadecimal digits"
refused KORVISA_CIPHER_KEY_FILLER "**" "KORVISA_CIPHER_KEY_FILLER must be exactly one printable ASCII character"
refused KORVISA_CIPHER_KEY_FILLER "Ж" "KORVISA_CIPHER_KEY_FILLER must be exactly one printable ASCII character"
refused KORVISA_CIPHER_CHECKSUM_SEED 256 "KORVISA_CIPHER_CHECKSUM_SEED must be one byte"
refused KORVISA_CIPHER_CHECKSUM_SEED 077 "KORVISA_CIPHER_CHECKSUM_SEED must be one byte"
refused KORVISA_CIPHER_CHECKSUM_SEED 0x100 "KORVISA_CIPHER_CHECKSUM_SEED must be one byte"

# Other values: the text "ZBR-5 1", key "abc#abc#abc#abc#", checksum seed 7, the vector of
# SP 800-38A, encrypted apart from our code (openssl enc -aes-128-cbc -nopad).
cmake -S "$src" -B "$work/other" "${qt[@]}" -DKORVISA_CIPHER_IV=000102030405060708090A0B0C0D0E0F \
  -DKORVISA_CIPHER_KEY_FILLER='#' -DKORVISA_CIPHER_CHECKSUM_SEED=7 >/dev/null || fail "configure with other values"
cmake --build "$work/other" -j2 >/dev/null || fail "build with other values"
got=$("$work/other/cipher_encrypt")
[ "$got" = '$f4bacbdbfa65401bfb3acd4b2d2b7e8e' ] || fail "other values encrypt as $got"
echo "other values: $got"
# The program says whether its values are the placeholders, never what they are.
grep -q "kPlaceholders = false;" "$work/other/generated/link/CipherConfig.h" || fail "other values taken for the placeholders"

# The defaults give what the program has always sent (same text and password).
cmake -S "$src" -B "$work/default" "${qt[@]}" >/dev/null || fail "configure with the defaults"
cmake --build "$work/default" -j2 >/dev/null || fail "build with the defaults"
got=$("$work/default/cipher_encrypt")
[ "$got" = '$11c9d21506402da281328806cefaf5d4' ] || fail "the defaults encrypt as $got"
echo "defaults: $got"
grep -q "kPlaceholders = true;" "$work/default/generated/link/CipherConfig.h" || fail "the defaults not known as the placeholders"
# The same placeholders written another way are still the placeholders.
cmake -S "$src" -B "$work/default" "${qt[@]}" -DKORVISA_CIPHER_CHECKSUM_SEED=90 \
  -DKORVISA_CIPHER_IV=4b6f72766973612d49562d3132382107 >/dev/null || fail "configure with the defaults spelt otherwise"
grep -q "kPlaceholders = true;" "$work/default/generated/link/CipherConfig.h" || fail "the defaults spelt otherwise not known"
rm -rf "$work"
