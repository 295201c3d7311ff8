#pragma once

#include "app/Sound.h"
#include "link/MetaTypes.h"
#include "link/USBThread.h"
#include "model/DvcParamsModel.h"
#include "tests/support/SoundRecorder.h"
#include "tests/support/TestScreen.h"
#include "tools/devsim/SimDevice.h"
#include "tools/devsim/SimPorts.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QtTest>

#include <algorithm>
#include <memory>

/// The surroundings of a screen of the parameters screen: desktop metrics and a shown page,
/// a sound recorder, the parameter model of the device type, and a simulated device of that
/// type on the in-process USB ports, selected and identified by `Connect`. Screens are tied
/// in by `Attach` as the program ties them: commands queued to the link, results queued back.
class TSimBench
{
public:
    static constexpr int kWaitMs = 8000; ///< longest any awaited event may take here
    inline static const QString kPassword = QStringLiteral("1234");
    inline static const QString kSerial = QStringLiteral("42");

    TTestPage Screen;
    TSoundRecorder *Sounds = new TSoundRecorder;
    TSound Player{Sounds};
    std::shared_ptr<TSimDevice> Device;
    TDvcParamsModel Model;
    QList<TCmdData> Results; ///< every result of the link, in order
    std::unique_ptr<TUSBThread> Link;

    explicit TSimBench(int DvcType = DvcModel::Pelkan)
        : Device(std::make_shared<TSimDevice>(DvcType, kSerial, kPassword))
    {
        RegisterMetaTypes();
        Model.LoadSchema(DvcType);
        auto D = Device;
        Link = std::make_unique<TUSBThread>(nullptr, [D] {
            auto Ports = std::make_unique<TSimPorts>();
            Ports->AddDevice(D);
            return Ports;
        });
        QObject::connect(Link.get(), &TUSBThread::SignAddDevice, &Context, [this](TDvcSelInfo DI) { Found << DI; },
                         Qt::QueuedConnection);
        QObject::connect(Link.get(), &TUSBThread::SignCmdResult, &Context, [this](TCmdData C) { Results << C; },
                         Qt::QueuedConnection);
        QObject::connect(Link.get(), &TUSBThread::SignCmdResult, &Model, &TDvcParamsModel::OnCmdResult,
                         Qt::QueuedConnection);
        QObject::connect(&Model, &TDvcParamsModel::SignSendCmd, Link.get(), &TUSBThread::OnSendCmd,
                         Qt::QueuedConnection);
        Link->start();
    }

    ~TSimBench()
    {
        // The link goes first: its closing exchange still reaches a device and the model.
        Link.reset();
    }

    /// Selects the device once the link has found it and waits for its identification.
    bool Connect()
    {
        if (!QTest::qWaitFor([this] { return !Found.isEmpty(); }, kWaitMs))
            return false;
        TDvcSelInfo DI = Found.last();
        DI.Password = kPassword;
        TUSBThread *L = Link.get();
        QMetaObject::invokeMethod(L, [L, DI] { L->OnSetDvcConnect(DI); }, Qt::QueuedConnection);
        return QTest::qWaitFor([this] { return Count(QStringLiteral("V")) > 0; }, kWaitMs);
    }

    /// Makes a screen on the page, the size of the program window, shown and tied in.
    template <typename TScreen> TScreen *Place()
    {
        auto *S = new TScreen(&Screen.Page);
        S->resize(Screen.Page.size());
        S->show();
        Attach(S);
        return S;
    }

    /// Ties a screen's commands to the link and the link's results to the screen.
    template <typename TScreen> void Attach(TScreen *S)
    {
        QObject::connect(S, &TScreen::SignSendCmd, Link.get(), &TUSBThread::OnSendCmd, Qt::QueuedConnection);
        QObject::connect(Link.get(), &TUSBThread::SignCmdResult, S, &TScreen::OnCmdResult, Qt::QueuedConnection);
    }

    /// Results of a command code.
    int Count(const QString &Cmd) const
    {
        return int(std::count_if(Results.cbegin(), Results.cend(), [&Cmd](const TCmdData &C) { return C.Cmd == Cmd; }));
    }

    /// Frames the device received that begin with the text.
    int Requests(const QString &Prefix) const
    {
        const QStringList All = Device->Requests();
        return int(std::count_if(All.cbegin(), All.cend(), [&Prefix](const QString &F) { return F.startsWith(Prefix); }));
    }
    bool WaitRequests(const QString &Prefix, int AtLeast = 1) const
    {
        return QTest::qWaitFor([&] { return Requests(Prefix) >= AtLeast; }, kWaitMs);
    }
    /// Waits until the device has handed out every queued event and one more poll came.
    bool WaitEventsTaken() const
    {
        if (!QTest::qWaitFor([this] { return Device->PendingEvents() == 0; }, kWaitMs))
            return false;
        const int Polls = Requests(QStringLiteral("GR"));
        if (!QTest::qWaitFor([&] { return Requests(QStringLiteral("GR")) > Polls; }, kWaitMs))
            return false;
        // The reply that carried the event was posted before the next poll went out.
        QCoreApplication::processEvents();
        return true;
    }

private:
    QObject Context;
    QList<TDvcSelInfo> Found;
};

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
