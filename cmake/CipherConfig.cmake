# The packet encryption's values shared with the device firmware, as cache variables, so a
# deployment for real devices sets them without touching the code:
#   cmake -DKORVISA_CIPHER_IV=<32 hex digits> -DKORVISA_CIPHER_KEY_FILLER=<one character>
#         -DKORVISA_CIPHER_CHECKSUM_SEED=<0-255 or 0x00-0xFF> ...
# korvisa_cipher_config(DIR) checks them and writes DIR/link/CipherConfig.h.
set(KORVISA_CIPHER_IV "4B6F72766973612D49562D3132382107" CACHE STRING
    "Initialisation vector of the packet encryption: 32 hexadecimal digits (16 bytes)")
set(KORVISA_CIPHER_KEY_FILLER "*" CACHE STRING
    "Character placed between repetitions of a short installer password in the key: one printable ASCII character")
set(KORVISA_CIPHER_CHECKSUM_SEED "0x5A" CACHE STRING
    "Starting value of the checksum byte of every message: 0-255, decimal or 0x hexadecimal")

set(KORVISA_CIPHER_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/CipherConfig.h.in)


function(korvisa_cipher_config dir)
  set(iv "${KORVISA_CIPHER_IV}")
  if(NOT iv MATCHES "^[0-9A-Fa-f]+$")
    message(FATAL_ERROR "KORVISA_CIPHER_IV must be 32 hexadecimal digits (16 bytes); got \"${iv}\", which has other characters")
  endif()
  string(LENGTH "${iv}" iv_length)
  if(NOT iv_length EQUAL 32)
    message(FATAL_ERROR "KORVISA_CIPHER_IV must be 32 hexadecimal digits (16 bytes); got ${iv_length} digits: \"${iv}\"")
  endif()
  string(REGEX MATCHALL ".." iv_bytes "${iv}")
  list(TRANSFORM iv_bytes PREPEND "0x")
  list(JOIN iv_bytes ", " KORVISA_CIPHER_IV_BYTES)

  set(filler "${KORVISA_CIPHER_KEY_FILLER}")
  string(LENGTH "${filler}" filler_length)
  if(NOT filler_length EQUAL 1 OR NOT filler MATCHES "^[ -~]$")
    message(FATAL_ERROR "KORVISA_CIPHER_KEY_FILLER must be exactly one printable ASCII character; got \"${filler}\"")
  endif()
  string(HEX "${filler}" filler_hex)
  set(KORVISA_CIPHER_KEY_FILLER_CODE "0x${filler_hex}")

  set(seed "${KORVISA_CIPHER_CHECKSUM_SEED}")
  if(seed MATCHES "^0[xX]([0-9A-Fa-f][0-9A-Fa-f]?)$")
    set(KORVISA_CIPHER_SEED_CODE "0x${CMAKE_MATCH_1}")
  elseif(seed MATCHES "^(0|[1-9][0-9]?[0-9]?)$" AND seed LESS_EQUAL 255)
    set(KORVISA_CIPHER_SEED_CODE "${seed}")
  else()
    message(FATAL_ERROR "KORVISA_CIPHER_CHECKSUM_SEED must be one byte, 0 to 255 in decimal or 0x00 to 0xFF; got \"${seed}\"")
  endif()

  # The defaults are the project's own placeholders, which no firmware shares.
  string(TOUPPER "${iv}" iv_upper)
  math(EXPR seed_value "${KORVISA_CIPHER_SEED_CODE}")
  if(iv_upper STREQUAL "4B6F72766973612D49562D3132382107" AND filler STREQUAL "*" AND seed_value EQUAL 90)
    set(KORVISA_CIPHER_BUILT_IN true)
  else()
    set(KORVISA_CIPHER_BUILT_IN false)
  endif()

  configure_file(${KORVISA_CIPHER_TEMPLATE} ${dir}/link/CipherConfig.h @ONLY)
endfunction()
