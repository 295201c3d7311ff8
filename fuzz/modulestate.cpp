// A Tivor-II's "BG" and "BE" replies as the module state screen reads them.
#include "fuzz/FuzzInput.h"
#include "link/DeviceText.h"
#include "model/ModuleState.h"


// An odd first byte sends the rest to the GSM parser, an even one or an empty input to the
// Ethernet parser.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    TFuzzInput In(Data, Size);
    const bool Gsm = In.Pick(2) != 0;
    const QString Answer = DeviceString(In.Rest());
    if (Gsm) {
        const TGsmState S = ParseGsmState(Answer);
        FUZZ_CHECK(!S.Balance.isEmpty());
        // Checks both directions: states above 3 must have no name, all others must have one.
        FUZZ_CHECK(ModuleStateName(S.State).isEmpty() == (S.State > 3));
    } else {
        const TEthState S = ParseEthState(Answer);
        FUZZ_CHECK(!S.IpAddress.contains(QLatin1Char(',')));
        FUZZ_CHECK(S.IpAddress.size() <= Answer.size());
    }
    return 0;
}
