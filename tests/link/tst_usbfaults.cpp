// The USB link against a line that misbehaves, on real pseudo-terminals: replies torn by a
// pause, delayed or prefixed with noise by the fault proxy between the link and the
// simulator, another device plugged in on the same port, and a stop while a device drips.

#include "link/LinkTypes.h"
#include "link/PacketParser.h"
#include "tests/support/UsbLinkRig.h"
#include "tools/devsim/FaultProxy.h"
#include "tools/devsim/PtyServer.h"
#include "tools/devsim/SimDevice.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <memory>

Q_DECLARE_METATYPE(TProxyFault)

namespace {

const QString kPassword = QStringLiteral("1234");
/// Longer than the link's idle limit for a command's reply (2500 ms).
constexpr int kTornPauseMs = 2700;
constexpr int kWaitMs = 20000;

/// Zones 1 to 6 with a type each; no two alike, so a value on another zone shows.
std::shared_ptr<TSimDevice> pelkanWithZones(const QString &Serial)
{
    QHash<QString, QString> Store;
    for (int Z = 1; Z <= 6; ++Z)
        Store.insert(QStringLiteral("ZBR-%1").arg(Z), QString::number(10 + Z));
    return std::make_shared<TSimDevice>(DvcModel::Pelkan, Serial, kPassword, Store);
}

/// The simulator on a pseudo-terminal and the fault proxy in front of it.
struct TProxied {
    std::shared_ptr<TSimDevice> Device = pelkanWithZones(QStringLiteral("00042"));
    TPtyServer Server{Device};
    std::unique_ptr<TFaultProxy> Proxy;

    bool Start()
    {
        if (!Server.Start())
            return false;
        Proxy = std::make_unique<TFaultProxy>(Server.PortName());
        return Proxy->Start();
    }
};

/// Waits until the link thread has taken up every call queued to it so far.
bool linkCaughtUp(TUsbLinkRig &Rig)
{
    auto Done = std::make_shared<std::atomic<bool>>(false);
    QMetaObject::invokeMethod(Rig.Link, [Done] { *Done = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([Done] { return Done->load(); }, kWaitMs);
}

int foundTimes(const TUsbLinkRig &Rig, const QString &Number)
{
    return int(std::count_if(Rig.Found.begin(), Rig.Found.end(), [&](const TDvcSelInfo &DI) {
        return DI.Number == Number && DI.State == DvcPresence::Found;
    }));
}

} // namespace

class TestUsbFaults : public QObject {
    Q_OBJECT
private slots:
    void replyFaultNeverShiftsValues_data()
    {
        QTest::addColumn<TProxyFault>("Fault");
        QTest::addColumn<bool>("Lost");
        const QByteArray Zone3("#R ZBR-3\r");
        // "#1" and, after the pause, "3\r\n": the old reading took "1" for zone 3 and the
        // tail for zone 4, and so on down the line.
        QTest::newRow("torn") << TProxyFault::Tear(Zone3, 2, kTornPauseMs) << true;
        QTest::newRow("torn after its #") << TProxyFault::Tear(Zone3, 1, kTornPauseMs) << true;
        QTest::newRow("late as a whole") << TProxyFault::Delay(Zone3, kTornPauseMs) << true;
        QTest::newRow("noise before #") << TProxyFault::Prefix(Zone3, "\x01zz 7") << false;
    }

    void replyFaultNeverShiftsValues()
    {
        QFETCH(TProxyFault, Fault);
        QFETCH(bool, Lost);
        TProxied P;
        QVERIFY(P.Start());
        TUsbLinkRig Rig(P.Device, {P.Proxy->PortName()});
        QVERIFY(Rig.Select(kPassword));
        P.Proxy->AddFault(Fault);

        for (int Z = 1; Z <= 6; ++Z)
            Rig.Send(TCmdData(QStringLiteral("R"), QStringLiteral("ZBR-%1").arg(Z)));
        QVERIFY(Rig.WaitResult(QStringLiteral("R"), 6, kWaitMs));
        for (int Z = 1; Z <= 6; ++Z) {
            const QString Name = QStringLiteral("ZBR-%1").arg(Z);
            const TCmdData C = Rig.ResultOf(QStringLiteral("R"), Name);
            QCOMPARE(C.Error, 0);
            QCOMPARE(C.Answer, P.Device->Param(Name));
        }
        QCOMPARE(P.Proxy->Faulted(), 1);
        // A lost reply was asked for again; nothing else was.
        QCOMPARE(Rig.CountFrames(QStringLiteral("R ZBR-3")), Lost ? 2 : 1);
        QCOMPARE(Rig.CountFrames(QStringLiteral("R ZBR-4")), 1);
    }

    void anotherDeviceOnThePortEndsTheSession()
    {
        QTemporaryDir Dir;
        QVERIFY(Dir.isValid());
        const QString Path = Dir.filePath(QStringLiteral("ttyKorvisa"));
        auto First = pelkanWithZones(QStringLiteral("00042"));
        auto Server = std::make_unique<TPtyServer>(First, Path);
        QVERIFY(Server->Start());
        TUsbLinkRig Rig(First, {Path});
        QVERIFY(Rig.Select(kPassword));

        // Pulled out; a write made meanwhile waits for the device to come back.
        Server->Unplug();
        TCmdData W(QStringLiteral("W"), QStringLiteral("ZBR-2"));
        W.Value = QStringLiteral("3");
        Rig.Send(W);
        QTRY_VERIFY_WITH_TIMEOUT(Rig.States.contains(int(DvcStat::NoLink)), kWaitMs);
        Server.reset();

        // Another Pelkan on the same port.
        auto Second = pelkanWithZones(QStringLiteral("00077"));
        TPtyServer Other(Second, Path);
        QVERIFY(Other.Start());
        QTRY_COMPARE_WITH_TIMEOUT(Rig.Others.size(), 1, kWaitMs);
        const TDvcSelInfo Was = Rig.Others.first().first;
        const TDvcSelInfo Now = Rig.Others.first().second;
        QCOMPARE(Was.DvcType, int(DvcModel::Pelkan));
        QCOMPARE(Was.Number, QStringLiteral("00042"));
        QVERIFY(Was.Password.isEmpty());
        QCOMPARE(Now.DvcType, int(DvcModel::Pelkan));
        QCOMPARE(Now.Number, QStringLiteral("00077"));

        // Nothing of the old session reaches the new device, the closing commands included.
        Rig.Send(TCmdData(QStringLiteral("R"), QStringLiteral("ZBR-1")));
        Rig.Send(TCmdData(QStringLiteral("S")));
        Rig.Hub.OnClearDvcConnect();
        // Once cleared, the new device is announced again, as one to connect to.
        QTRY_VERIFY_WITH_TIMEOUT(foundTimes(Rig, QStringLiteral("00077")) >= 2, kWaitMs);
        for (const QString &F : Second->Requests())
            QVERIFY2(F == QLatin1String("V") || F == QLatin1String("FR") || F == QLatin1String("Y"), qPrintable(F));
        QCOMPARE(Second->Params().value(QStringLiteral("ZBR-2")), QStringLiteral("12"));
        QCOMPARE(Rig.Others.size(), 1);
    }

    void deviceNamingAnotherModelIsAnotherDevice()
    {
        TProxied P;
        QVERIFY(P.Start());
        TUsbLinkRig Rig(P.Device, {P.Proxy->PortName()});
        QVERIFY(Rig.Select(kPassword));
        const int VBefore = Rig.CountResults(QStringLiteral("V"));

        // In the session the device calls itself a Ramsel.
        P.Proxy->AddFault(TProxyFault::Replace("#V \r", "#Ramsel 2.00\r\n"));
        Rig.Send(TCmdData(QStringLiteral("V")));
        TCmdData W(QStringLiteral("W"), QStringLiteral("ZBR-2"));
        W.Value = QStringLiteral("3");
        Rig.Send(W);
        QTRY_COMPARE_WITH_TIMEOUT(Rig.Others.size(), 1, kWaitMs);
        QCOMPARE(Rig.Others.first().second.DvcType, int(DvcModel::Ramsel));
        // Its answer is not taken as the device's, and the write never goes out.
        QVERIFY(linkCaughtUp(Rig));
        QCOMPARE(Rig.CountResults(QStringLiteral("V")), VBefore);
        QCOMPARE(Rig.CountFrames(QStringLiteral("W")), 0);
    }
};

QTEST_GUILESS_MAIN(TestUsbFaults)
#include "tst_usbfaults.moc"
