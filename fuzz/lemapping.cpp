// Low Energy values as a Nemba-III sends them, decoded by their layout, and the texts the
// program writes encoded back.
#include "fuzz/FuzzInput.h"
#include "link/CmdData.h"
#include "link/LeMapping.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    TFuzzInput In(Data, Size);
    const quint16 Format = In.Word();
    const QByteArray Bytes = In.Rest();

    const QString Text = LeDecodeValue(Bytes, Format);
    QByteArray Out;
    const int Error = LeEncodeValue(Text, Format, Out);
    const bool Binary = (Format & CmdFormat::BinaryBit) != 0;
    const bool ByteList = Binary && (Format & CmdFormat::ByteListBit) != 0;
    const int Count = Format & CmdFormat::SizeMask;
    // A byte list read in full writes back the same bytes.
    if (ByteList && Bytes.size() >= Count) {
        FUZZ_CHECK(Error == 0);
        FUZZ_CHECK(Out == Bytes.left(Count));
    }
    if (Error == 0 && !Binary)
        FUZZ_CHECK(!Out.isEmpty());

    LeEncodeValue(QString::fromUtf8(Bytes), Format, Out);
    LeEncodeValue(QString::fromLatin1(Bytes), Format, Out);
    LeLoginAccepted(Bytes);
    const qint32 CharId = qint32(quint32(Format) << 16 | quint32(In.Word()));
    const QString Uuid = LeCharUuidText(CharId);
    FUZZ_CHECK(Uuid.isEmpty() || Uuid.size() == 38);
    return 0;
}
