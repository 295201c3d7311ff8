#pragma once

#include "app/Program.h"
#include "tools/devsim/SimBtAir.h"
#include "tools/devsim/SimBtBackend.h"
#include "tools/devsim/SimDevice.h"
#include "tools/devsim/SimPorts.h"

#include <QString>

#include <memory>

/// The program's platform with a simulated device: the device on the in-process serial
/// ports, Bluetooth with nothing on the air, the remembered passwords under their own
/// keyring service. Only the ports differ from the real program's.
inline TProgramSeams DemoSeams(std::shared_ptr<TSimDevice> Device, const QString &KeyringService)
{
    TProgramSeams Seams;
    Seams.KeyringService = KeyringService;
    Seams.MakePort = [Device] {
        auto Ports = std::make_unique<TSimPorts>();
        Ports->AddDevice(Device);
        return Ports;
    };
    auto Air = std::make_shared<TSimBtAir>();
    Seams.MakeBackend = [Air] { return std::make_unique<TSimBtBackend>(Air); };
    return Seams;
}
