/*
 * Translates between the text values of the command queue and the bytes of a Low Energy
 * characteristic, and sorts command codes into the actions the link can perform. The Format bits
 * steer both directions: without the binary bit a value is text, with it a little-endian number or
 * a list of single bytes. Encoding is strict and returns an error code, while decoding has none
 * and makes the best of what was read. Nothing is kept between calls, so their order does not
 * matter.
 */
#include "link/LeMapping.h"

#include "link/CmdData.h"
#include "link/DeviceText.h"
#include "link/LinkTypes.h"

#include <QStringList>

namespace {

bool isBinary(quint16 Format)
{
    return (Format & CmdFormat::BinaryBit) != 0;
}

bool isByteList(quint16 Format)
{
    // The list bit counts only together with the binary bit; a text format that has it set is
    // still text.
    return isBinary(Format) && (Format & CmdFormat::ByteListBit) != 0;
}

int sizeOf(quint16 Format)
{
    return Format & CmdFormat::SizeMask;
}

QByteArray upToZero(const QByteArray &Bytes)
{
    const int Zero = Bytes.indexOf('\0');
    return Zero < 0 ? Bytes : Bytes.left(Zero);
}

// A decimal without sign or other decoration, no larger than Max.
bool parseUnsigned(const QString &Text, uint Max, uint &Value)
{
    quint64 V = 0;
    // The range check runs on the 64-bit value, because narrowing first would turn 4294967297 into
    // 1 and let it pass.
    if (!ReadAsciiNumber(Text.trimmed(), V) || V > Max)
        return false;
    Value = uint(V);
    return true;
}

} // namespace

TLeAction LeActionFor(const QString &Cmd)
{
    if (Cmd == QLatin1String("R"))
        return TLeAction::Read;
    if (Cmd == QLatin1String("V"))
        return TLeAction::Version;
    if (Cmd == QLatin1String("W"))
        return TLeAction::Write;
    if (Cmd == QLatin1String("S"))
        return TLeAction::Save;
    return TLeAction::Unsupported;
}

QString LeCharUuidText(qint32 CharId)
{
    // Six digits would silently drop the high part and name some other characteristic.
    if (CharId < 0 || CharId > 0xFFFFFF)
        return QString();
    return QStringLiteral("{00000000-0000-0000-0000-000000%1}").arg(static_cast<uint>(CharId), 6, 16, QLatin1Char('0'));
}

int LeEncodeValue(const QString &Value, quint16 Format, QByteArray &Bytes)
{
    Bytes.clear();
    if (!isBinary(Format)) {
        Bytes = QString(Value).remove(QLatin1Char('"')).toUtf8();
        // LeDecodeValue turns this single zero byte back into an empty text.
        if (Bytes.isEmpty())
            Bytes.append('\0');
        return 0;
    }

    const int Size = sizeOf(Format);
    if (isByteList(Format)) {
        const QStringList Items = Value.split(QLatin1Char(','));
        // Size counts the items here. Surplus ones are ignored: with Size 3, "1,2,3,4" sends 1, 2
        // and 3.
        if (Items.size() < Size)
            return LinkErr::BadValue;
        // Items are collected apart, so a bad one leaves Bytes empty instead of half filled.
        QByteArray Out;
        for (int I = 0; I < Size; ++I) {
            uint Item = 0;
            if (!parseUnsigned(Items.at(I), 0xFF, Item))
                return LinkErr::BadValue;
            Out.append(char(Item));
        }
        Bytes = Out;
        return 0;
    }

    // A number too large for its bytes would arrive as some other value.
    const bool TwoBytes = Size == 2;
    uint Number = 0;
    if (!parseUnsigned(Value, TwoBytes ? 0xFFFF : 0xFF, Number))
        return LinkErr::BadValue;
    // Low byte first: 300 is 0x012C and goes out as 2C 01.
    Bytes.append(char(Number & 0xFF));
    if (TwoBytes)
        Bytes.append(char(Number >> 8));
    return 0;
}

QString LeDecodeValue(const QByteArray &Bytes, quint16 Format)
{
    if (!isBinary(Format))
        return QString::fromUtf8(upToZero(Bytes));

    const int Size = sizeOf(Format);
    if (isByteList(Format)) {
        if (Bytes.size() < Size)
            return QString();
        QStringList Items;
        for (int I = 0; I < Size; ++I)
            Items << QString::number(static_cast<unsigned char>(Bytes.at(I)));
        return Items.join(QLatin1Char(','));
    }

    // A value shorter than its format is decoded from the bytes present: a lone 2C gives "44", no
    // bytes give "0".
    const int N = qMin(Size, Bytes.size());
    uint Number = 0;
    if (N == 1)
        Number = static_cast<unsigned char>(Bytes.at(0));
    else if (N == 2)
        Number = static_cast<unsigned char>(Bytes.at(0)) | (uint(static_cast<unsigned char>(Bytes.at(1))) << 8);
    return QString::number(Number);
}

QByteArray LeLoginValue(const QString &Password)
{
    const QByteArray Bytes = Password.toUtf8();
    return Bytes.isEmpty() ? QByteArray(1, '\0') : Bytes;
}

bool LeLoginAccepted(const QByteArray &Bytes)
{
    return upToZero(Bytes) == "OK";
}
