#pragma once

#include "link/MetaTypes.h"
#include "model/DvcParamsModel.h"
#include "tests/support/SimExamples.h"
#include "tests/support/SoundRecorder.h"
#include "tests/support/TestScreen.h"
#include "tests/support/UsbLinkRig.h"
#include "tools/devsim/SimDevice.h"
#include "ui/Sound.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QtTest>

#include <algorithm>
#include <memory>

/// The surroundings of a screen of the parameters screen: desktop metrics and a shown page,
/// a sound recorder, the parameter model of the device type, and a simulated device of that
/// type on the in-process USB link (`Usb`), selected and identified by `Connect`. Screens are
/// tied in by `Attach` to the link's hub, as the program ties them.
class TSimBench
{
public:
    static constexpr int kWaitMs = TUsbLinkRig::kWaitMs;
    inline static const QString kPassword = QStringLiteral("1234");
    inline static const QString kSerial = QStringLiteral("42");

    TTestPage Screen;
    TSoundRecorder *Sounds = new TSoundRecorder;
    TSound Player{Sounds};
    TDvcParamsModel Model;
    TUsbLinkRig Usb;
    std::shared_ptr<TSimDevice> Device = Usb.Device;

    explicit TSimBench(int DvcType = DvcModel::Pelkan)
        : Usb(std::make_shared<TSimDevice>(DvcType, kSerial, kPassword))
    {
        RegisterMetaTypes();
        Model.LoadSchema(DvcType);
        Attach(&Model);
    }

    /// Selects the device once the link has found it and waits for its identification.
    bool Connect() { return Usb.Select(kPassword); }

    /// Ties a screen's (or the model's) commands to the link and the link's results to it.
    template <typename TScreen> void Attach(TScreen *S)
    {
        Usb.Hub.Tie(S, &TScreen::SignSendCmd, S, &TScreen::OnCmdResult);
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

    /// Forgets the device's pending events and request log and the sounds played, between tests.
    void Reset()
    {
        Device->ClearEvents();
        Device->ClearLog();
        Sounds->Played.clear();
    }

    /// Frames the device received that begin with the text.
    int Requests(const QString &Prefix) const { return Usb.CountFrames(Prefix); }
    /// Waits until the device is in the mode (0: none, back to plain polling).
    bool WaitMode(int Mode) const
    {
        return QTest::qWaitFor([&] { return Device->Mode() == Mode; }, kWaitMs);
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
};

/// The fixture of a screen test on the bench: one bench connected for the whole test case
/// and the screen under test (made anew by each test's init). A test class takes it as its
/// second base, beside QObject.
template <typename TForm> class TSimFormTest
{
protected:
    std::unique_ptr<TSimBench> Bench;
    TForm *Form = nullptr;

    /// Makes the bench and connects its device; for initTestCase.
    bool OpenBench()
    {
        Bench = std::make_unique<TSimBench>();
        return Bench->Connect();
    }
    void CloseBench() { Bench.reset(); }
};
