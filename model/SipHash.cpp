#include "model/SipHash.h"

namespace {

constexpr quint64 rotl(quint64 X, int B)
{
    return (X << B) | (X >> (64 - B));
}

void sipRound(quint64 &V0, quint64 &V1, quint64 &V2, quint64 &V3)
{
    V0 += V1;
    V1 = rotl(V1, 13);
    V1 ^= V0;
    V0 = rotl(V0, 32);
    V2 += V3;
    V3 = rotl(V3, 16);
    V3 ^= V2;
    V0 += V3;
    V3 = rotl(V3, 21);
    V3 ^= V0;
    V2 += V1;
    V1 = rotl(V1, 17);
    V1 ^= V2;
    V2 = rotl(V2, 32);
}

} // namespace

TSipHash::TSipHash(quint64 Key0, quint64 Key1)
    : V0(Key0 ^ 0x736f6d6570736575ull)
    , V1(Key1 ^ 0x646f72616e646f6dull)
    , V2(Key0 ^ 0x6c7967656e657261ull)
    , V3(Key1 ^ 0x7465646279746573ull)
{
}

void TSipHash::takeTail()
{
    V3 ^= Tail;
    sipRound(V0, V1, V2, V3);
    sipRound(V0, V1, V2, V3);
    V0 ^= Tail;
    Tail = 0;
    TailBytes = 0;
}

quint64 TSipHash::Value() const
{
    quint64 A = V0, B = V1, C = V2, D = V3;
    const quint64 Last = (Length << 56) | Tail;
    D ^= Last;
    sipRound(A, B, C, D);
    sipRound(A, B, C, D);
    A ^= Last;
    C ^= 0xff;
    for (int I = 0; I < 4; ++I)
        sipRound(A, B, C, D);
    return A ^ B ^ C ^ D;
}
