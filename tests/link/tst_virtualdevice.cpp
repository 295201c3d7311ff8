// A device that is only its values, in the links' place at the hub: it answers the commands
// a parameter model sends as a device would, later and not inside the send; while it is there
// nothing of a real device's session comes through, and once it is gone its late answers are
// dropped while the device's come through again.
#include "link/LinkHub.h"
#include "link/LinkTypes.h"
#include "link/MetaTypes.h"
#include "link/VirtualDevice.h"
#include "tests/support/UsbLinkRig.h"
#include "tools/devsim/SimDevice.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

constexpr int kWaitMs = 8000;
const QString kPassword = QStringLiteral("1234");

TCmdData write(const QString &Name, const QString &Value)
{
    TCmdData C(QStringLiteral("W"), Name);
    C.Value = Value;
    return C;
}

} // namespace

class TestVirtualDevice : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { RegisterMetaTypes(); }

    void answersAsADevice_data()
    {
        QTest::addColumn<TCmdData>("Cmd");
        QTest::addColumn<int>("Error");
        QTest::addColumn<QString>("Answer");
        QTest::newRow("read") << TCmdData(QStringLiteral("R"), QStringLiteral("ZNM-5")) << 0 << QStringLiteral("\"Sklad\"");
        QTest::newRow("read of a parameter it lacks") << TCmdData(QStringLiteral("R"), QStringLiteral("XYZ-1")) << 2
                                                      << QString();
        QTest::newRow("write of a parameter it lacks") << write(QStringLiteral("XYZ-1"), QStringLiteral("1")) << 2
                                                       << QString();
        QTest::newRow("identification") << TCmdData(QStringLiteral("V")) << 0 << QStringLiteral("Pelkan 1.02");
        QTest::newRow("keep the writes") << TCmdData(QStringLiteral("S")) << 0 << QString();
        QTest::newRow("end the session") << TCmdData(QStringLiteral("D")) << 0 << QString();
        QTest::newRow("monitoring") << TCmdData(QStringLiteral("MK")) << int(LinkErr::UnknownCmd) << QString();
        QTest::newRow("WiFi scan") << TCmdData(QStringLiteral("NL")) << int(LinkErr::UnknownCmd) << QString();
        QTest::newRow("journal") << TCmdData(QStringLiteral("J")) << int(LinkErr::UnknownCmd) << QString();
    }
    void answersAsADevice()
    {
        QFETCH(TCmdData, Cmd);
        TVirtualDevice Device(DvcModel::Pelkan, QStringLiteral("1.02"));
        Device.SetValue(QStringLiteral("ZNM-5"), QStringLiteral("\"Sklad\""));
        QSignalSpy Written(&Device, &TVirtualDevice::SignWritten);
        const TCmdData R = Device.Answer(Cmd);
        QCOMPARE(R.Cmd, Cmd.Cmd);
        QCOMPARE(R.Prm, Cmd.Prm);
        QTEST(R.Error, "Error");
        QTEST(R.Answer, "Answer");
        QCOMPARE(Written.count(), 0);
        QCOMPARE(Device.Values().size(), 1);
    }

    void writeIsHeldAndTold()
    {
        TVirtualDevice Device(DvcModel::Pelkan, QString());
        Device.SetValue(QStringLiteral("SRE-2"), QStringLiteral("0,0,0,0"));
        QSignalSpy Written(&Device, &TVirtualDevice::SignWritten);
        QCOMPARE(Device.Answer(write(QStringLiteral("SRE-2"), QStringLiteral("10,0,0,1"))).Error, 0);
        QCOMPARE(Written.count(), 1);
        QCOMPARE(Written.at(0).at(0).toString(), QStringLiteral("SRE-2"));
        QCOMPARE(Written.at(0).at(1).toString(), QStringLiteral("10,0,0,1"));
        // What is read back is the text written, as a device keeps it.
        QCOMPARE(Device.Answer(TCmdData(QStringLiteral("R"), QStringLiteral("SRE-2"))).Answer, QStringLiteral("10,0,0,1"));
    }

    // With a device connected on the USB link, a virtual device put in the links' place takes
    // every command; the real device hears nothing and tells nothing until it is detached.
    void standsInForTheLinksWhileAttached()
    {
        auto Sim = std::make_shared<TSimDevice>(DvcModel::Pelkan, QStringLiteral("42"), kPassword);
        TUsbLinkRig Rig(Sim);
        QVERIFY(Rig.Select(kPassword));
        TVirtualDevice Virtual(DvcModel::Pelkan, QString());
        Virtual.SetValue(QStringLiteral("ZBR-1"), QStringLiteral("3"));
        QSignalSpy Attached(&Rig.Hub, &TLinkHub::SignVirtualChanged);
        const QString HeldByDevice = Sim->Param(QStringLiteral("ZBR-1"));

        Rig.Hub.AttachVirtual(&Virtual);
        QCOMPARE(Rig.Hub.Virtual(), &Virtual);
        QCOMPARE(Attached.count(), 1);
        QCOMPARE(Attached.at(0).at(0).toBool(), true);
        const int FramesBefore = Rig.CountFrames(QStringLiteral("R"));
        const int StatesBefore = Rig.States.size();
        const int Results = Rig.Results.size();

        Rig.Hub.OnSendCmd(TCmdData(QStringLiteral("R"), QStringLiteral("ZBR-1")));
        // Not inside the send: the sender is still in its own call when it sends.
        QCOMPARE(Rig.Results.size(), Results);
        QTRY_COMPARE_WITH_TIMEOUT(Rig.Results.size(), Results + 1, kWaitMs);
        QCOMPARE(Rig.Results.last().Answer, QStringLiteral("3"));
        QCOMPARE(Rig.Results.last().Error, 0);
        Rig.Hub.OnSendCmd(write(QStringLiteral("ZBR-1"), QStringLiteral("2")));
        QTRY_COMPARE_WITH_TIMEOUT(Rig.Results.size(), Results + 2, kWaitMs);
        QCOMPARE(Virtual.Value(QStringLiteral("ZBR-1")), QStringLiteral("2"));
        // The device's link goes on probing, but its results and states stay out.
        QTest::qWait(1000);
        QCOMPARE(Rig.CountFrames(QStringLiteral("R")), FramesBefore);
        QCOMPARE(Rig.CountFrames(QStringLiteral("W")), 0);
        QCOMPARE(Rig.Results.size(), Results + 2);
        QCOMPARE(Rig.States.size(), StatesBefore);
        QCOMPARE(Sim->Param(QStringLiteral("ZBR-1")), HeldByDevice);

        // An answer still on its way when the device goes is dropped; the link answers again.
        Rig.Hub.OnSendCmd(TCmdData(QStringLiteral("R"), QStringLiteral("ZBR-1")));
        Rig.Hub.AttachVirtual(nullptr);
        QCOMPARE(Attached.count(), 2);
        QCOMPARE(Attached.at(1).at(0).toBool(), false);
        Rig.Hub.OnSendCmd(TCmdData(QStringLiteral("R"), QStringLiteral("ZBR-2")));
        QTRY_COMPARE_WITH_TIMEOUT(Rig.CountResults(QStringLiteral("R")), 2, kWaitMs);
        QTest::qWait(500);
        QCOMPARE(Rig.CountResults(QStringLiteral("R")), 2);
        QCOMPARE(Rig.Results.last().Prm, QStringLiteral("ZBR-2"));
        QCOMPARE(Rig.Results.last().Answer, Sim->Param(QStringLiteral("ZBR-2")));
    }
};

QTEST_GUILESS_MAIN(TestVirtualDevice)
#include "tst_virtualdevice.moc"
