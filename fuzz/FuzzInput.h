#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

/// A fuzz input read from the front: a few selector bytes pick the case (model, command,
/// layout), the rest is what a device or a file sends. Past the end every pick is 0.
class TFuzzInput {
public:
    TFuzzInput(const uint8_t *Data, size_t Size)
        : Bytes(reinterpret_cast<const char *>(Data), int(qMin<size_t>(Size, kMaxInput)))
    {
    }

    /// One of Count choices.
    int Pick(int Count)
    {
        if (Count <= 0 || Pos >= Bytes.size())
            return 0;
        return int(uchar(Bytes.at(Pos++))) % Count;
    }
    quint16 Word() { return quint16(Pick(256) | (Pick(256) << 8)); }
    QByteArray Rest() const { return Bytes.mid(Pos); }

private:
    /// Larger than any reply a link accepts whole, small enough to keep a run quick.
    static constexpr size_t kMaxInput = 1 << 20;
    QByteArray Bytes;
    int Pos = 0;
};

/// A broken promise of the code under test: libFuzzer and the replay both take the abort.
#define FUZZ_CHECK(Cond)                                                                      \
    do {                                                                                      \
        if (!(Cond)) {                                                                        \
            qWarning("check failed: %s (%s:%d)", #Cond, __FILE__, __LINE__);                  \
            std::abort();                                                                     \
        }                                                                                     \
    } while (false)
