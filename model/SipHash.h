#pragma once

#include <QChar>
#include <QtGlobal>

/// SipHash-2-4, a keyed hash: without the key nobody can pick inputs that share a value, so
/// a table keyed by names from a file cannot be made to pile them into one chain. Bytes are
/// fed one at a time or as UTF-16 units (low byte first), so a name may be hashed in pieces.
class TSipHash {
public:
    TSipHash(quint64 Key0, quint64 Key1);

    void AddByte(uchar Byte)
    {
        Tail |= quint64(Byte) << (8 * TailBytes);
        ++Length;
        if (++TailBytes == 8)
            takeTail();
    }
    void AddUnit(QChar Ch)
    {
        AddByte(uchar(Ch.unicode() & 0xff));
        AddByte(uchar(Ch.unicode() >> 8));
    }
    void AddUnits(const QChar *Text, int Size)
    {
        for (int I = 0; I < Size; ++I)
            AddUnit(Text[I]);
    }
    /// The value of what was fed so far; more may be fed afterwards.
    quint64 Value() const;

private:
    void takeTail();

    quint64 V0, V1, V2, V3;
    quint64 Tail = 0;
    int TailBytes = 0;
    quint64 Length = 0;
};
