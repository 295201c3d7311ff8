#pragma once

#include "link/Aes128.h"

/// Values of the packet encryption that the device firmware shares with us. They are the
/// same for every device and every message; change them only together with the firmware,
/// or every encrypted write is refused and every encrypted reply fails its checksum.
namespace CipherConfig {

/// Initialisation vector of every message, both directions.
constexpr TAes128::TBlock kIv = {0x4B, 0x6F, 0x72, 0x76, 0x69, 0x73, 0x61, 0x2D,
                                 0x49, 0x56, 0x2D, 0x31, 0x32, 0x38, 0x21, 0x07};

/// Placed between repetitions of a short password when the key is built from it.
constexpr char kKeyFiller = '*';

/// Starting value of the checksum sum carried in the last byte of every message.
constexpr unsigned char kChecksumSeed = 0x5A;

} // namespace CipherConfig
