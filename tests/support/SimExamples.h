#pragma once

#include "tools/devsim/SimRecords.h"

#include <QString>

// Peripherals of a simulated device as the tests and the screenshot tool use them.

/// The radio sensor of the example status message "P 4,17,1.2,-71,1234567,33,2950,128,0,1,0,2":
/// a model 17 in binding mode with a main alarm and a low battery.
inline TSimRadioSensor ExampleRadioSensor()
{
    TSimRadioSensor S;
    S.Type = 17;
    S.Version = QStringLiteral("1.2");
    S.Signal = -71;
    S.Serial = 1234567;
    S.Status = 33;
    S.BatteryMv = 2950;
    S.ModeFlags = TSimRadioSensor::kBindingMode;
    S.Options = {0, 1, 0, 2};
    return S;
}

/// An access point the simulated device sees.
inline TSimWiFiNetwork SimNetwork(const QString &Name, int Security, int Level, const QString &Key = QString())
{
    TSimWiFiNetwork N;
    N.Name = Name;
    N.Security = Security;
    N.Level = Level;
    N.Key = Key;
    return N;
}
