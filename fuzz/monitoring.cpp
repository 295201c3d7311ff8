// Monitoring events ("GR" answers) and state replies as the binding, sensor, thermo, WiFi
// and polling screens read them: detections, sensor status messages, "TS" lists, network
// lines and "BW" states.
#include "fuzz/FuzzInput.h"
#include "link/DeviceText.h"
#include "link/PacketParser.h"
#include "model/MonitoringReplies.h"
#include "model/WiFiReplies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    TFuzzInput In(Data, Size);
    // Both text links read the one code page; half the inputs come as the reply road leaves
    // them, cleaned.
    const bool Cleaned = In.Pick(2) != 0;
    QString Answer = DeviceString(In.Rest());
    if (Cleaned)
        TPacketParser::CleanReply(Answer);

    TDetection D;
    if (ParseDetection(Answer, D)) {
        FUZZ_CHECK(!D.Kind.isEmpty() && !D.Id.isEmpty() && !D.Owner.isEmpty());
        IsOtherHolder(D.Owner, QStringLiteral("5"));
    }
    TSensorStatus S;
    if (ParseSensorStatus(Answer, S))
        FUZZ_CHECK(S.Options.size() <= kMaxSensorOptions);
    FUZZ_CHECK(UnboundThermoCodes(Answer).size() <= kMaxThermoSensors);

    TWiFiNetwork Net;
    if (ParseNetworkLine(Answer, Net))
        FUZZ_CHECK(!Net.Name.isEmpty());
    ParseWiFiState(Answer);
    return 0;
}
