#pragma once

// The parameter model tied to a simulated device on the in-process USB link, as the program
// ties it, with a read-all driver whose progress and end are recorded.

#include "link/MetaTypes.h"
#include "model/ParamNames.h"
#include "model/DvcParamsModel.h"
#include "model/ParamNames.h"
#include "model/ReadAllDriver.h"
#include "tests/support/UsbLinkRig.h"

#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace ReadAllRig {

inline const QString kPassword = QStringLiteral("1234");
constexpr int kRunMs = 120000; ///< a whole Pelkan under the sanitizers, with room to spare

/// The model tied to a simulated device as the program ties it to its links.
struct TRig {
    TDvcParamsModel Model;
    TUsbLinkRig Usb;
    TReadAllDriver Driver{&Model};
    QList<int> Progress;      ///< rows processed, in the order reported
    QList<int> Totals;
    QList<TSweepResult> Ends;

    explicit TRig(int DvcType)
        : Usb(std::make_shared<TSimDevice>(DvcType, QStringLiteral("00042"), kPassword))
    {
        Model.LoadSchema(DvcType);
        Usb.Hub.Tie(&Model, &TDvcParamsModel::SignSendCmd, &Model, &TDvcParamsModel::OnCmdResult);
        QObject::connect(&Driver, &TParamSweep::SignProgress, &Model, [this](int Done, int Total, qint64) {
            Progress << Done;
            Totals << Total;
        });
        QObject::connect(&Driver, &TParamSweep::SignFinished, &Model, [this](TSweepResult R) { Ends << R; });
        // As the device panel does: the connected device gone ends the run.
        QObject::connect(&Usb.Hub, &TLinkHub::SignAddDevice, &Driver, [this](TDvcSelInfo DI) {
            if (DI.State == DvcPresence::Gone)
                Driver.Interrupt();
        });
    }

    bool WaitEnd(int Ms = kRunMs) { return QTest::qWaitFor([this] { return !Ends.isEmpty(); }, Ms); }
    int Reads() const { return Usb.CountFrames(QStringLiteral("R")); }
    /// Reads of one parameter (with or without the blank after the code).
    int ReadsOf(const QString &Name) const
    {
        const QStringList F = Usb.Device->Requests();
        return int(F.count(QStringLiteral("R ") + Name) + F.count(QStringLiteral("R") + Name));
    }
};

/// Every node a read-all asks for, with its state.
inline void forEachValue(const TParamNode &Node, const std::function<void(const TParamNode &)> &Fn)
{
    for (const TParamNode *C : Node.Children) {
        if (C->Type == Group || C->Type == GroupVal)
            forEachValue(*C, Fn);
        else if (C->Type != ButtonWiFi && !CommandName(*C).isEmpty())
            Fn(*C);
    }
}

inline int countInState(const TParamNode &Root, int State)
{
    int N = 0;
    forEachValue(Root, [&](const TParamNode &P) { N += P.State == State ? 1 : 0; });
    return N;
}

/// Reads a whole device of the type and checks that every value ended read, once each, with
/// the progress walking up to the total.
inline void ReadWholeDevice(int type)
{
    TRig R(type);
    QVERIFY(R.Usb.Select(kPassword));
    const int Unread = R.Driver.Unread();
    QVERIFY(Unread > 0);
    QVERIFY(R.Driver.Start());
    QVERIFY(R.Driver.IsRunning());
    QVERIFY(!R.Driver.Start()); // one run at a time
    QVERIFY(R.WaitEnd());

    const TSweepResult End = R.Ends.first();
    QCOMPARE(R.Ends.size(), 1);
    QCOMPARE(End.Total, Unread);
    QCOMPARE(End.Done, Unread);
    QCOMPARE(End.Refused + End.Failed + End.Skipped, 0);
    QVERIFY(!End.Cancelled && !End.Interrupted);
    QCOMPARE(countInState(R.Model.RootNode(), Valid), Unread);
    QCOMPARE(R.Driver.Unread(), 0);
    // One read per value, and the bar walked up to the total.
    QCOMPARE(R.Reads(), Unread);
    QCOMPARE(R.Progress.first(), 0);
    QCOMPARE(R.Progress.last(), Unread);
    QVERIFY(std::is_sorted(R.Progress.cbegin(), R.Progress.cend()));
    QCOMPARE(R.Totals.last(), Unread);
    QCOMPARE(R.Usb.Device->Mistakes(), QStringList());
}

} // namespace ReadAllRig

