#pragma once

#include "link/BTThread.h"
#include "link/DvcSelInfo.h"
#include "link/LinkHub.h"
#include "link/MetaTypes.h"
#include "link/USBThread.h"
#include "model/Catalogues.h"
#include "model/DvcParamsModel.h"
#include "settings/AppParams.h"
#include "tests/support/TempSettings.h"
#include "tests/support/TestScreen.h"
#include "ui/ScreenParams.h"

#include <QCoreApplication>
#include <QString>

/// The process-wide objects the connection screens and the main window work with, on the
/// desktop metrics, with isolated settings and a hub whose link threads are created but not
/// started: a test plays the links by emitting their signals and setting their support states.
struct TScreensBench {
    TTempSettings Settings;
    TScreenParams Metrics{DesktopScreenFacts()};
    TAppParams Params{QStringLiteral("KorvisaScreensTest")};
    TLinkHub Hub;
    TBTThread &Bt{Hub.AddLink(std::make_unique<TBTThread>(&Params))};
    TUSBThread &Usb{Hub.AddLink(std::make_unique<TUSBThread>(&Params))};
    TDvcParamsModel Model;

    TScreensBench()
    {
        RegisterMetaTypes();
        Bt.AdapterState = TBTThread::kAdapterAbsent;
        Usb.ModuleState = TUSBThread::kModulePresent;
    }

    /// Lets queued signals of the links reach the screens.
    static void Deliver() { QCoreApplication::processEvents(); }

    /// A link reports a device.
    void Announce(const TDvcSelInfo &DI)
    {
        TLinkThread *Link = DI.Link == DvcLinkBT ? static_cast<TLinkThread *>(&Bt) : &Usb;
        emit Link->SignAddDevice(DI);
        Deliver();
    }
    void ReportState(int DvcStat)
    {
        emit Usb.SignDvcStateChanged(DvcStat);
        Deliver();
    }
    void ReportResult(const TCmdData &C)
    {
        emit Usb.SignCmdResult(C);
        Deliver();
    }
};

/// A device as the USB link announces it.
inline TDvcSelInfo UsbDevice(int DvcType, const QString &Serial, int State = DvcPresence::Found)
{
    TDvcSelInfo DI;
    DI.DvcType = DvcType;
    DI.Link = DvcLinkUSB;
    DI.Address = DeviceLatinName(unsigned(DvcType));
    DI.Number = Serial;
    DI.State = State;
    return DI;
}

/// A device as the Bluetooth link announces it.
inline TDvcSelInfo BtDevice(int DvcType, const QString &Serial, const QString &Address,
                            int State = DvcPresence::Found)
{
    TDvcSelInfo DI;
    DI.DvcType = DvcType;
    DI.Link = DvcLinkBT;
    DI.Address = Address;
    DI.Number = Serial;
    DI.State = State;
    return DI;
}
