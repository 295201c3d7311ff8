/*
 * Implements AES-128 on 16-byte blocks and chains blocks in CBC mode. The S-box and its inverse
 * are computed at compile time from arithmetic in GF(2^8), and Init expands the key into the round
 * keys used by both directions. EncryptCbc and DecryptCbc work in place and keep the last
 * ciphertext block in Chain, so Init must come first, and again before a new message or a change
 * of direction.
 */
#include "link/Aes128.h"

#include <algorithm>

namespace {

using Table = std::array<std::uint8_t, 256>;

constexpr std::uint8_t rotl8(std::uint8_t X, int N)
{
    // X is widened to int before the shift, and the cast drops the bits above 8: 0x81 rotated by 1
    // gives 0x03.
    return std::uint8_t((X << N) | (X >> (8 - N)));
}

constexpr std::uint8_t xtime(std::uint8_t X)
{
    // Multiplies by 2 in the field. A bit shifted out is folded back by 0x1B, so 0x80 becomes
    // 0x1B.
    return std::uint8_t((X << 1) ^ ((X & 0x80) ? 0x1B : 0x00));
}

constexpr std::uint8_t gmul(std::uint8_t A, std::uint8_t B)
{
    std::uint8_t R = 0;
    // Adds A times each power of 2 present in B. For 0x80 times 3, R becomes 0x80, A becomes 0x1B,
    // and the result is 0x9B.
    while (B) {
        if (B & 1)
            R ^= A;
        A = xtime(A);
        B >>= 1;
    }
    return R;
}

// The S-box is the multiplicative inverse in GF(2^8) followed by the affine map. P walks the
// field by powers of 3 while Q walks the same elements by powers of 3's inverse, so Q is
// always the inverse of P.
constexpr Table makeSbox()
{
    Table S{};
    std::uint8_t P = 1;
    std::uint8_t Q = 1;
    do {
        // P is multiplied by 3 and Q divided by 3. The first pass gives P = 0x03 and Q = 0xF6,
        // whose affine map fills S[0x03] with 0x7B.
        P = std::uint8_t(P ^ xtime(P));
        Q = std::uint8_t(Q ^ (Q << 1));
        Q = std::uint8_t(Q ^ (Q << 2));
        Q = std::uint8_t(Q ^ (Q << 4));
        if (Q & 0x80)
            Q ^= 0x09;
        const std::uint8_t X = std::uint8_t(Q ^ rotl8(Q, 1) ^ rotl8(Q, 2) ^ rotl8(Q, 3) ^ rotl8(Q, 4));
        S[P] = std::uint8_t(X ^ 0x63);
    } while (P != 1);
    // Zero has no inverse and the loop never reaches it, so its entry is set apart.
    S[0] = 0x63;
    return S;
}

constexpr Table makeInverse(const Table &S)
{
    Table Inv{};
    // The index is an int because a byte would wrap before reaching 256. S is a permutation, so
    // every entry of Inv gets filled.
    for (int I = 0; I < 256; ++I)
        Inv[S[I]] = std::uint8_t(I);
    return Inv;
}

constexpr Table kSbox = makeSbox();
constexpr Table kInvSbox = makeInverse(kSbox);

constexpr int kRounds = 10;

void addRoundKey(std::uint8_t *S, const std::uint8_t *K)
{
    for (int I = 0; I < 16; ++I)
        S[I] ^= K[I];
}

// The state is column-major: byte (row r, column c) is S[r + 4c].
void shiftRows(std::uint8_t *S)
{
    std::uint8_t T[16];
    for (int R = 0; R < 4; ++R)
        for (int C = 0; C < 4; ++C)
            T[R + 4 * C] = S[R + 4 * ((C + R) % 4)];
    std::copy(T, T + 16, S);
}

void invShiftRows(std::uint8_t *S)
{
    std::uint8_t T[16];
    for (int R = 0; R < 4; ++R)
        for (int C = 0; C < 4; ++C)
            T[R + 4 * ((C + R) % 4)] = S[R + 4 * C];
    std::copy(T, T + 16, S);
}

void mixColumns(std::uint8_t *S)
{
    for (int C = 0; C < 4; ++C) {
        std::uint8_t *Col = S + 4 * C;
        const std::uint8_t A0 = Col[0], A1 = Col[1], A2 = Col[2], A3 = Col[3];
        // A0 ^ All leaves A1 ^ A2 ^ A3; adding twice A0 ^ A1 gives 2*A0 ^ 3*A1 ^ A2 ^ A3, the
        // standard mix without a general multiplication.
        const std::uint8_t All = std::uint8_t(A0 ^ A1 ^ A2 ^ A3);
        Col[0] = std::uint8_t(A0 ^ All ^ xtime(std::uint8_t(A0 ^ A1)));
        Col[1] = std::uint8_t(A1 ^ All ^ xtime(std::uint8_t(A1 ^ A2)));
        Col[2] = std::uint8_t(A2 ^ All ^ xtime(std::uint8_t(A2 ^ A3)));
        Col[3] = std::uint8_t(A3 ^ All ^ xtime(std::uint8_t(A3 ^ A0)));
    }
}

void invMixColumns(std::uint8_t *S)
{
    for (int C = 0; C < 4; ++C) {
        std::uint8_t *Col = S + 4 * C;
        const std::uint8_t A0 = Col[0], A1 = Col[1], A2 = Col[2], A3 = Col[3];
        Col[0] = std::uint8_t(gmul(A0, 14) ^ gmul(A1, 11) ^ gmul(A2, 13) ^ gmul(A3, 9));
        Col[1] = std::uint8_t(gmul(A0, 9) ^ gmul(A1, 14) ^ gmul(A2, 11) ^ gmul(A3, 13));
        Col[2] = std::uint8_t(gmul(A0, 13) ^ gmul(A1, 9) ^ gmul(A2, 14) ^ gmul(A3, 11));
        Col[3] = std::uint8_t(gmul(A0, 11) ^ gmul(A1, 13) ^ gmul(A2, 9) ^ gmul(A3, 14));
    }
}

} // namespace

void TAes128::Init(const TBlock &Key, const TBlock &Iv)
{
    std::copy(Key.begin(), Key.end(), RoundKeys.begin());
    std::uint8_t Rcon = 1;
    // The 176 bytes are 11 round keys of 16. Each 4-byte word is the word 16 bytes back combined
    // with the previous word.
    for (int I = 16; I < 176; I += 4) {
        std::uint8_t W[4] = {RoundKeys[I - 4], RoundKeys[I - 3], RoundKeys[I - 2], RoundKeys[I - 1]};
        if (I % 16 == 0) {
            // W[0] is overwritten first, but W[3] still needs its old value.
            const std::uint8_t First = W[0];
            W[0] = std::uint8_t(kSbox[W[1]] ^ Rcon);
            W[1] = kSbox[W[2]];
            W[2] = kSbox[W[3]];
            W[3] = kSbox[First];
            // Ten round keys use ten constants: 1, 2, 4 and so on up to 0x80, then 0x1B and 0x36.
            Rcon = xtime(Rcon);
        }
        for (int J = 0; J < 4; ++J)
            RoundKeys[I + J] = std::uint8_t(RoundKeys[I - 16 + J] ^ W[J]);
    }
    Chain = Iv;
}

void TAes128::EncryptBlock(std::uint8_t *Block) const
{
    addRoundKey(Block, RoundKeys.data());
    for (int Round = 1; Round <= kRounds; ++Round) {
        for (int I = 0; I < 16; ++I)
            Block[I] = kSbox[Block[I]];
        shiftRows(Block);
        // AES leaves the column mix out of its last round, and DecryptBlock relies on that.
        if (Round != kRounds)
            mixColumns(Block);
        addRoundKey(Block, RoundKeys.data() + 16 * Round);
    }
}

void TAes128::DecryptBlock(std::uint8_t *Block) const
{
    addRoundKey(Block, RoundKeys.data() + 16 * kRounds);
    for (int Round = kRounds - 1; Round >= 0; --Round) {
        invShiftRows(Block);
        for (int I = 0; I < 16; ++I)
            Block[I] = kInvSbox[Block[I]];
        // The key is added before the inverse mix, undoing the encryption steps in reverse order.
        addRoundKey(Block, RoundKeys.data() + 16 * Round);
        if (Round != 0)
            invMixColumns(Block);
    }
}

bool TAes128::EncryptCbc(QByteArray &Data)
{
    // An empty buffer passes this test, returns true and leaves Chain as it was.
    if (Data.size() % kBlockSize != 0)
        return false;
    auto *Bytes = reinterpret_cast<std::uint8_t *>(Data.data());
    for (int Off = 0; Off < Data.size(); Off += kBlockSize) {
        std::uint8_t *Block = Bytes + Off;
        for (int I = 0; I < kBlockSize; ++I)
            Block[I] ^= Chain[I];
        EncryptBlock(Block);
        std::copy(Block, Block + kBlockSize, Chain.begin());
    }
    return true;
}

bool TAes128::DecryptCbc(QByteArray &Data)
{
    if (Data.size() % kBlockSize != 0)
        return false;
    auto *Bytes = reinterpret_cast<std::uint8_t *>(Data.data());
    for (int Off = 0; Off < Data.size(); Off += kBlockSize) {
        std::uint8_t *Block = Bytes + Off;
        TBlock Cipher;
        // Decryption overwrites the block in place, yet the next block must be combined with this
        // ciphertext.
        std::copy(Block, Block + kBlockSize, Cipher.begin());
        DecryptBlock(Block);
        for (int I = 0; I < kBlockSize; ++I)
            Block[I] ^= Chain[I];
        Chain = Cipher;
    }
    return true;
}
