#pragma once

#include <QByteArray>

#include <array>
#include <cstdint>

/// AES-128 block cipher (FIPS-197) with CBC chaining, as the packet encryption needs it:
/// one context holds the expanded key and the chaining block, and is set up anew for
/// every message. Buffers must be whole blocks; there is no padding here.
class TAes128 {
public:
    static constexpr int kBlockSize = 16;
    static constexpr int kKeySize = 16;
    using TBlock = std::array<std::uint8_t, kBlockSize>;

    /// Expands the key and loads the initialisation vector as the chaining block.
    void Init(const TBlock &Key, const TBlock &Iv);

    void EncryptBlock(std::uint8_t *Block) const;
    void DecryptBlock(std::uint8_t *Block) const;

    /// CBC over the whole buffer in place; false (buffer untouched) unless its size is
    /// a multiple of the block size. The chaining block carries on between calls.
    bool EncryptCbc(QByteArray &Data);
    bool DecryptCbc(QByteArray &Data);

private:
    std::array<std::uint8_t, 176> RoundKeys{};
    TBlock Chain{};
};
