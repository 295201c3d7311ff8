// The hub in front of the two links: one call sends a command record, one signal brings each
// result, whichever link carries it; what is tied to it works the same whether it was tied
// before or after the links came; ending the links closes the session of a linked device.
#include "link/BTThread.h"
#include "link/LinkHub.h"
#include "link/LinkTypes.h"
#include "link/MetaTypes.h"
#include "link/USBThread.h"
#include "tests/support/UsbLinkRig.h"
#include "tools/devsim/SimBtAir.h"
#include "tools/devsim/SimBtBackend.h"
#include "tools/devsim/SimDevice.h"
#include "tools/devsim/SimPorts.h"

#include <QBluetoothAddress>
#include <QBluetoothDeviceInfo>
#include <QtTest>

#include <algorithm>
#include <memory>

/// What a screen is to the hub: it sends command records and reads every result.
class TScreenStandIn : public QObject {
    Q_OBJECT
public:
    QList<TCmdData> Results;
    // Matches on Cmd alone, so a result that carries an error counts too; a test that needs a good
    // answer checks Error as well.
    int Count(const QString &Cmd) const
    {
        return int(std::count_if(Results.cbegin(), Results.cend(), [&](const TCmdData &C) { return C.Cmd == Cmd; }));
    }

signals:
    void SignSendCmd(TCmdData C);

public slots:
    void OnCmdResult(TCmdData C) { Results << C; }
};

namespace {

// Upper bound for the QTRY waits. They return as soon as their condition holds, so a large value
// costs time in a failing run and not in a passing one.
constexpr int kWaitMs = 8000;
constexpr int kQuietMs = 1000; ///< how long nothing more may come for a "once" check
const QString kPassword = QStringLiteral("1234");
const QString kSerial = QStringLiteral("42");
const QString kBtAddress = QStringLiteral("00:11:22:33:44:55");

/// A parameter the simulated device holds.
QString someParam(const TSimDevice &Device)
{
    // Sorting makes the pick the same in each run, whatever order keys() gives. With no parameters
    // value(0) yields an empty string instead of reading past the end.
    QStringList Names = Device.Params().keys();
    Names.sort();
    return Names.value(0);
}

// Counts the requests the device itself recorded, which shows a command sent twice even if one
// result came back. The prefix is matched from the first character, so "R " with its space leaves
// out other commands that begin with R.
int framesOf(const TSimDevice &Device, const QString &Prefix)
{
    const QStringList F = Device.Requests();
    return int(std::count_if(F.cbegin(), F.cend(), [&](const QString &S) { return S.startsWith(Prefix); }));
}

} // namespace

// Drives the hub from both ends: TScreenStandIn sends commands and gathers results, while the
// simulated devices keep the requests that reached them. Comparing the two sides tells a lost or
// doubled command from a lost or doubled result.
class TestLinkHub : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { RegisterMetaTypes(); }

    void tiedBeforeOrAfterTheLinkWorksTheSame_data()
    {
        QTest::addColumn<bool>("TiedFirst");
        QTest::newRow("tied before the link") << true;
        QTest::newRow("tied after the link") << false;
    }
    void tiedBeforeOrAfterTheLinkWorksTheSame()
    {
        QFETCH(bool, TiedFirst);
        auto Device = std::make_shared<TSimDevice>(DvcModel::Pelkan, kSerial, kPassword);
        const QString Name = someParam(*Device);
        QVERIFY(!Name.isEmpty());

        // Locals are destroyed in reverse order, so the rig that was given &Hub goes first, then
        // the screen, and the hub last.
        TLinkHub Hub;
        TScreenStandIn Screen;
        if (TiedFirst)
            Hub.Tie(&Screen, &TScreenStandIn::SignSendCmd, &Screen, &TScreenStandIn::OnCmdResult);
        TUsbLinkRig Rig(Device, TUsbLinkRig::InProcess, &Hub);
        if (!TiedFirst)
            Hub.Tie(&Screen, &TScreenStandIn::SignSendCmd, &Screen, &TScreenStandIn::OnCmdResult);
        QVERIFY(Rig.Select(kPassword));

        emit Screen.SignSendCmd(TCmdData(QStringLiteral("R"), Name));
        QTRY_COMPARE_WITH_TIMEOUT(Screen.Count(QStringLiteral("R")), 1, kWaitMs);
        // The QTRY above ends at the first result. A second one, as from a connection made twice,
        // would come later, so the count is taken again after a quiet second.
        QTest::qWait(kQuietMs);
        QCOMPARE(Screen.Count(QStringLiteral("R")), 1);
        // The count was just checked to be 1, so find_if cannot return cend() here.
        const TCmdData &R = *std::find_if(Screen.Results.cbegin(), Screen.Results.cend(),
                                          [](const TCmdData &C) { return C.Cmd == QLatin1String("R"); });
        QCOMPARE(R.Error, 0);
        QCOMPARE(R.Prm, Name);
        QVERIFY(!R.Answer.isEmpty());
        QCOMPARE(framesOf(*Device, QStringLiteral("R ")), 1);
    }

    // Both links hear every command; only the one holding the selected device runs it, and
    // its result comes out of the one signal once. Both links' devices come out of one too.
    void resultOfEitherLinkReachesHandlerOnce_data()
    {
        QTest::addColumn<int>("Link");
        QTest::newRow("USB") << int(DvcLinkUSB);
        QTest::newRow("Bluetooth") << int(DvcLinkBT);
    }
    void resultOfEitherLinkReachesHandlerOnce()
    {
        QFETCH(int, Link);
        // Both devices have the same model, serial and password, so the link is what tells them
        // apart.
        auto UsbDevice = std::make_shared<TSimDevice>(DvcModel::Pelkan, kSerial, kPassword);
        auto BtDevice = std::make_shared<TSimDevice>(DvcModel::Pelkan, kSerial, kPassword);
        auto Air = std::make_shared<TSimBtAir>();
        constexpr quint32 kClassOfDevice = 0x001f00;
        QBluetoothDeviceInfo Info{QBluetoothAddress(kBtAddress), QStringLiteral("Pelkan") + kSerial, kClassOfDevice};
        Info.setCoreConfigurations(QBluetoothDeviceInfo::BaseRateCoreConfiguration);
        Air->AddClassic(Info, BtDevice);

        TLinkHub Hub;
        TScreenStandIn Screen;
        Hub.Tie(&Screen, &TScreenStandIn::SignSendCmd, &Screen, &TScreenStandIn::OnCmdResult);
        QList<TDvcSelInfo> Found;
        // With Screen as the context the lambda runs in this thread even if the signal is emitted
        // in another one, so Found needs no lock.
        connect(&Hub, &TLinkHub::SignAddDevice, &Screen, [&Found](const TDvcSelInfo &DI) { Found << DI; });
        Hub.AddLink(std::make_unique<TBTThread>(nullptr, [Air] { return std::make_unique<TSimBtBackend>(Air); }));
        Hub.AddLink(std::make_unique<TUSBThread>(nullptr, [UsbDevice] {
            auto Ports = std::make_unique<TSimPorts>();
            Ports->AddDevice(UsbDevice);
            return Ports;
        }));
        Hub.Start();

        // Searches afresh at each call because an append to Found may invalidate an iterator kept
        // from before. Records with another State are passed over.
        const auto foundOn = [&Found](int L) {
            return std::find_if(Found.cbegin(), Found.cend(), [L](const TDvcSelInfo &DI) {
                return DI.Link == L && DI.State == DvcPresence::Found;
            });
        };
        // Waits for both devices although one is selected: if the other had not been found yet,
        // its zero frames at the end would prove little.
        QTRY_VERIFY_WITH_TIMEOUT(foundOn(DvcLinkUSB) != Found.cend() && foundOn(DvcLinkBT) != Found.cend(), kWaitMs);
        // The found record goes back as the selection request, with the password added to a copy.
        TDvcSelInfo DI = *foundOn(Link);
        DI.Password = kPassword;
        Hub.OnSetDvcConnect(DI);
        // The V result is awaited before the read is sent, so the read does not race the
        // selection.
        QTRY_COMPARE_WITH_TIMEOUT(Screen.Count(QStringLiteral("V")), 1, kWaitMs);

        const TSimDevice &Selected = Link == DvcLinkUSB ? *UsbDevice : *BtDevice;
        const TSimDevice &Other = Link == DvcLinkUSB ? *BtDevice : *UsbDevice;
        const QString Name = someParam(Selected);
        emit Screen.SignSendCmd(TCmdData(QStringLiteral("R"), Name));
        QTRY_COMPARE_WITH_TIMEOUT(Screen.Count(QStringLiteral("R")), 1, kWaitMs);
        QTest::qWait(kQuietMs);
        QCOMPARE(Screen.Count(QStringLiteral("R")), 1);
        QCOMPARE(Screen.Count(QStringLiteral("V")), 1);
        QCOMPARE(framesOf(Selected, QStringLiteral("R ")), 1);
        // The counterpart of the line above: the link without the selected device must not put the
        // read on its wire.
        QCOMPARE(framesOf(Other, QStringLiteral("R ")), 0);
    }

    void endingTheLinksClosesTheSession()
    {
        auto Device = std::make_shared<TSimDevice>(DvcModel::Pelkan, kSerial, kPassword);
        TLinkHub Hub;
        TUsbLinkRig Rig(Device, TUsbLinkRig::InProcess, &Hub);
        QVERIFY(Rig.Select(kPassword));
        QCOMPARE(Hub.UsbSupport(), int(TUSBThread::kModulePresent));
        // Baseline: the one close counted below must then come from EndLinks() and not from the
        // selection.
        QCOMPARE(Device->CloseCount(), 0);

        Hub.EndLinks();
        // Checked with no wait in between, so the session must be closed by the time EndLinks()
        // returns.
        QCOMPARE(Device->CloseCount(), 1);
        QCOMPARE(Hub.Usb(), nullptr);
        QCOMPARE(Hub.Bluetooth(), nullptr);
        // Without links the hub has nothing to report and takes commands without harm.
        QCOMPARE(Hub.UsbSupport(), int(TUSBThread::kModuleUnchecked));
        QCOMPARE(Hub.BluetoothSupport(), int(TBTThread::kAdapterUnchecked));
        QVERIFY(!Hub.BluetoothDisconnectPending());
        Hub.OnSendCmd(TCmdData(QStringLiteral("R"), someParam(*Device)));
        // Lets queued deliveries run first, so that a command still on its way would be seen in
        // the count.
        QCoreApplication::processEvents();
        QCOMPARE(framesOf(*Device, QStringLiteral("R ")), 0);
    }
};

QTEST_GUILESS_MAIN(TestLinkHub)
#include "tst_linkhub.moc"
