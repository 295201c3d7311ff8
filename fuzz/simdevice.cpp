// The simulated device's request parser on any bytes a link could write, for each model;
// it must answer or record a mistake, never crash.
#include "fuzz/FuzzInput.h"
#include "link/LinkTypes.h"
#include "tools/devsim/SimDevice.h"

#include <QHash>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    TFuzzInput In(Data, Size);
    const int Model = 1 + In.Pick(4);
    const bool Encrypted = In.Pick(2) != 0;
    const int Chunk = 1 + In.Pick(64);
    const QByteArray Bytes = In.Rest();

    const QHash<QString, QString> Store{{QStringLiteral("ZBR-5"), QStringLiteral("3")},
                                       {QStringLiteral("WFI"), QString()},
                                       {QStringLiteral("UKF-1"), QStringLiteral("0")}};
    TSimDevice Device(Model, QStringLiteral("00042"), QStringLiteral("1234"), Store);
    Device.SetEncryptReplies(Encrypted);
    Device.SetRadioSensor(4, TSimRadioSensor());
    Device.QueueKey(QStringLiteral("ABC"));
    int Replies = 0;
    for (int At = 0; At < Bytes.size(); At += Chunk)
        for (const TSimReply &R : Device.Feed(Bytes.mid(At, Chunk))) {
            FUZZ_CHECK(R.Joined().startsWith('#'));
            ++Replies;
        }
    FUZZ_CHECK(Replies <= Bytes.count('\r'));
    Device.Requests();
    Device.Mistakes();
    return 0;
}
