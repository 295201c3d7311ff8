#pragma once

#include "link/CmdData.h"
#include "link/ComPortWin.h"
#include "link/DvcSelInfo.h"
#include "link/LinkHub.h"
#include "link/USBThread.h"
#include "tools/devsim/PtyServer.h"
#include "tools/devsim/SimDevice.h"
#include "tools/devsim/SimPorts.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QtTest>

#include <algorithm>
#include <memory>

/// A simulated device on the program's USB link, selected as the selection screen would
/// select it: the in-process ports, or a real pseudo-terminal where the port's own timing
/// matters. The rig's hub fronts the link, or a hub given, whose screens may have been made
/// before; screens of the hub talk to the device. Results and device states are recorded.
class TUsbLinkRig {
public:
    static constexpr int kWaitMs = 8000;

    enum TTransport { InProcess, Pty };

    explicit TUsbLinkRig(std::shared_ptr<TSimDevice> D, TTransport Via = InProcess, TLinkHub *On = nullptr)
        : Device(std::move(D)), Hub(On ? *On : OwnHub), OwnsHub(On == nullptr)
    {
        TUSBThread::TPortFactory Factory;
        if (Via == Pty) {
            Server = std::make_unique<TPtyServer>(Device);
            QString Error;
            Started = Server->Start(&Error);
            Factory = portsNamed({Server->PortName()});
        } else {
            auto Dvc = Device;
            Factory = [Dvc] {
                auto Ports = std::make_unique<TSimPorts>();
                Ports->AddDevice(Dvc);
                return std::unique_ptr<TComPort>(std::move(Ports));
            };
        }
        start(Factory);
    }

    /// The link on serial ports by name, with the device served there by the test (on a
    /// pseudo-terminal, behind a fault proxy, under a link path another device may take).
    TUsbLinkRig(std::shared_ptr<TSimDevice> D, const QStringList &PortNames)
        : Device(std::move(D)), Hub(OwnHub), OwnsHub(true)
    {
        start(portsNamed(PortNames));
    }
    /// A given hub loses the rig's link with the rig.
    ~TUsbLinkRig()
    {
        if (!OwnsHub)
            Hub.EndLinks();
    }
    TUsbLinkRig(const TUsbLinkRig &) = delete;
    TUsbLinkRig &operator=(const TUsbLinkRig &) = delete;

    /// Waits for the device to be found, selects it with the password and waits for the
    /// result of the "V" the link sends first.
    bool Select(const QString &Password = QString())
    {
        if (!Started || !QTest::qWaitFor([&] { return !Found.isEmpty(); }, kWaitMs))
            return false;
        TDvcSelInfo DI = Found.last();
        DI.Password = Password;
        Hub.OnSetDvcConnect(DI);
        return WaitResult(QStringLiteral("V"));
    }

    int CountResults(const QString &Cmd) const
    {
        return int(std::count_if(Results.begin(), Results.end(), [&](const TCmdData &C) { return C.Cmd == Cmd; }));
    }
    bool WaitResult(const QString &Cmd, int Count = 1, int Ms = kWaitMs)
    {
        return QTest::qWaitFor([&] { return CountResults(Cmd) >= Count; }, Ms);
    }
    /// Sends a command to the selected device, as a screen does.
    void Send(const TCmdData &C) { Hub.OnSendCmd(C); }
    /// The result of the command with that parameter code; an empty record when none came.
    TCmdData ResultOf(const QString &Cmd, const QString &Prm) const
    {
        for (const TCmdData &C : Results)
            if (C.Cmd == Cmd && C.Prm == Prm)
                return C;
        return TCmdData();
    }
    /// Frames the device received that begin with the prefix.
    int CountFrames(const QString &Prefix) const
    {
        const QStringList F = Device->Requests();
        return int(std::count_if(F.begin(), F.end(), [&](const QString &S) { return S.startsWith(Prefix); }));
    }

    std::shared_ptr<TSimDevice> Device;
    std::unique_ptr<TPtyServer> Server;
    QObject Receiver;
    TLinkHub OwnHub;
    TLinkHub &Hub;
    TUSBThread *Link = nullptr; ///< the hub's

    QList<TCmdData> Results;
    QList<TDvcSelInfo> Found;
    QList<int> States;
    QList<QPair<TDvcSelInfo, TDvcSelInfo>> Others; ///< other devices reported: (selected, found)

private:
    static TUSBThread::TPortFactory portsNamed(const QStringList &Names)
    {
        return [Names] { return std::unique_ptr<TComPort>(new TComPortWin(Names)); };
    }

    void start(const TUSBThread::TPortFactory &Factory)
    {
        Link = &Hub.AddLink(std::make_unique<TUSBThread>(nullptr, Factory));
        QObject *R = &Receiver;
        QObject::connect(&Hub, &TLinkHub::SignCmdResult, R, [this](TCmdData C) { Results << C; });
        QObject::connect(&Hub, &TLinkHub::SignAddDevice, R, [this](TDvcSelInfo DI) { Found << DI; });
        QObject::connect(&Hub, &TLinkHub::SignDvcStateChanged, R, [this](int S) { States << S; });
        QObject::connect(&Hub, &TLinkHub::SignOtherDevice, R,
                         [this](TDvcSelInfo Was, TDvcSelInfo Now) { Others << qMakePair(Was, Now); });
        Hub.Start();
    }

    const bool OwnsHub;
    bool Started = true;
};
