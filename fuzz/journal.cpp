// A Tivor-II's "J" reply as its journal model takes it, and each record decoded.
#include "fuzz/FuzzInput.h"
#include "journal/JrnModel.h"
#include "journal/JrnRecord.h"
#include "link/CmdData.h"
#include "link/DeviceText.h"


// The first byte picks the record limit and the rest is the reply text, which goes both through
// the splitter and into a model.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    TFuzzInput In(Data, Size);
    // Pick uses one byte, so the limit lies between 1 and 256 at most; an empty input gives 1.
    const int Max = 1 + In.Pick(TJrnModel::kMaxRecords);
    const QString Answer = DeviceString(In.Rest());

    const QStringList Records = SplitJrnReply(Answer, Max);
    FUZZ_CHECK(Records.size() <= Max);
    for (const QString &R : Records) {
        FUZZ_CHECK(!R.isEmpty());
        const TJrnRecord J = TJrnRecord::Decode(R);
        // Malformed records are decoded too, but only well-formed ones must yield both channels.
        if (TJrnRecord::IsWellFormed(R))
            FUZZ_CHECK(!J.MainChannel.isEmpty() && !J.AddChannel.isEmpty());
        ChannelName(R.left(3));
    }

    TJrnModel Model;
    TCmdData C(QStringLiteral("J"));
    C.Answer = Answer;
    Model.OnCmdResult(C);
    FUZZ_CHECK(Model.rowCount() <= TJrnModel::kMaxRecords);
    for (int Row = 0; Row < Model.rowCount(); ++Row)
        Model.data(Model.index(Row), Qt::DisplayRole);
    return 0;
}
