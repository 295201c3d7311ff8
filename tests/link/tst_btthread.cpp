// The Bluetooth link thread against simulated devices behind the backend seam (classic
// serial-port stream and Low Energy characteristics), and once against the platform's own
// Bluetooth, which this machine lacks.
#include "link/BTThread.h"
#include "link/MetaTypes.h"
#include "link/LeMapping.h"
#include "link/QtBtBackend.h"
#include "model/Catalogues.h"
#include "tools/devsim/SimBtAir.h"
#include "tools/devsim/SimBtBackend.h"
#include "tools/devsim/SimDevice.h"
#include "tools/devsim/SimLeStore.h"
#include "tests/support/ThreadStats.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QtTest>

#include <ctime>
#include <memory>

namespace {

constexpr int kWaitMs = 8000;   ///< longest any awaited event may take here
constexpr int kQuietMs = 800;   ///< how long nothing must happen for a "never" check
// The simulated devices are created with this password and selection() offers it by default, so a
// session is accepted unless a test passes something else, as leLogin does with "9999" and an
// empty text.
const QString kPassword = QStringLiteral("1234");
const QString kClassicAddr = QStringLiteral("00:11:22:33:44:55");
const QString kLeAddr = QStringLiteral("00:11:22:33:44:66");

// Parameters of the Nemba-III schema, one per value layout.
const QString kApn = QStringLiteral("G13");     // String: text
const QString kPeriod = QStringLiteral("M08");  // Int up to 240: one byte
const QString kPort = QStringLiteral("S02");    // Int up to 65535: two bytes
const QString kServer = QStringLiteral("S01");  // IP: four-byte list

// The periods are tied to the checks that use them. A keep-alive after 400 ms and a retry after
// 500 ms both fall within kQuietMs (800 ms), so an unwanted one would show up during a quiet wait.
// A value raised above 800 would make those checks pass without proving anything. Fields not set
// here keep the defaults of TBtTimings.
TBtTimings shortTimings()
{
    TBtTimings T;
    T.KeepAliveMs = 400;
    T.RetryMs = 500;
    T.DiscoveryPauseMs = 50;
    T.WaitMs = 700;
    T.DisconnectMs = 300;
    T.PairingAnswerMs = 600;
    return T;
}

// Name and the core configuration are what deviceFilter varies: the same "Nemba-III900" is
// announced with the Low Energy configuration and ignored with the classic one. ClassOfDevice is
// the raw packed number, which Qt splits into service, major and minor class.
QBluetoothDeviceInfo deviceInfo(const QString &Address, const QString &Name, bool LowEnergy,
                                quint32 ClassOfDevice = 0)
{
    QBluetoothDeviceInfo Info(QBluetoothAddress(Address), Name, ClassOfDevice);
    Info.setCoreConfigurations(LowEnergy ? QBluetoothDeviceInfo::LowEnergyCoreConfiguration
                                         : QBluetoothDeviceInfo::BaseRateCoreConfiguration);
    return Info;
}

// The number "42" matches the serial number that classicDevice() gives its devices. On a Pelkan
// the link compares the two, so a simulated device with another serial number ends the session, as
// anotherDeviceBehindTheAddressEndsTheSession shows.
TDvcSelInfo selection(int Type, const QString &Address, const QString &Password = kPassword,
                      TDvcLink Link = DvcLinkBT)
{
    TDvcSelInfo DI;
    DI.DvcType = Type;
    DI.Link = Link;
    DI.Address = Address;
    DI.Number = QStringLiteral("42");
    DI.Password = Password;
    DI.State = DvcPresence::Found;
    return DI;
}

// Low Energy commands name their parameter by characteristic number and value format, where the
// classic ones carry a name such as "ZBR-5". The command's parameter text is therefore left out
// here.
TCmdData leCmd(const QString &Cmd, qint32 CharId, quint16 Format, const QString &Value = QString())
{
    TCmdData C(Cmd);
    C.CharId = CharId;
    C.Format = Format;
    C.Value = Value;
    return C;
}

// The one parameter "ZBR-5" starts as "3", which is the answer the tests expect from a plain read.
// Tests that write use another value, such as "7", so that a write which took effect can be told
// from one that did not.
std::shared_ptr<TSimDevice> classicDevice(int Type)
{
    return std::make_shared<TSimDevice>(Type, QStringLiteral("42"), kPassword,
                                        QHash<QString, QString>{{QStringLiteral("ZBR-5"), QStringLiteral("3")}});
}

/// One link thread on a simulated adapter, with what it emits collected in the test thread.
class TLinkRig : public QObject {
    Q_OBJECT
public:
    explicit TLinkRig(const TBtTimings &Times = shortTimings())
    {
        // The backend factory takes its own shared pointer instead of the rig, so the simulated
        // air lives at least as long as the thread that may still call the factory.
        auto A = Air;
        Thread = std::make_unique<TBTThread>(&Filters, [A] { return std::make_unique<TSimBtBackend>(A); }, Times);
        Thread->SetBusyPauseMs(5);
        // The rig is the context object of these connections, so what the link thread emits is
        // queued and handled in the test thread. The lists therefore need no lock, but they grow
        // only while the test runs its event loop, in QTest::qWait or a QTRY macro. A test that
        // reads them without waiting first may miss a signal already emitted.
        connect(Thread.get(), &TBTThread::SignDvcStateChanged, this, [this](int S) { States << S; });
        connect(Thread.get(), &TBTThread::SignCmdResult, this, [this](const TCmdData &C) { Results << C; });
        connect(Thread.get(), &TBTThread::SignAddDevice, this, [this](const TDvcSelInfo &DI) { Found << DI; });
        connect(Thread.get(), &TBTThread::SignModuleChanged, this, [this] { ++ModuleChanges; });
        connect(Thread.get(), &TBTThread::SignOtherDevice, this,
                [this](const TDvcSelInfo &Was, const TDvcSelInfo &Now) { Others << qMakePair(Was, Now); });
    }

    void Start() { Thread->start(); }
    void Select(const TDvcSelInfo &DI)
    {
        // The call is posted to the thread object and Select returns before the selection has been
        // taken. The selection is captured by value, so a temporary from selection() may be
        // passed.
        TBTThread *T = Thread.get();
        QMetaObject::invokeMethod(T, [T, DI] { T->OnSetDvcConnect(DI); }, Qt::QueuedConnection);
    }
    void Send(const TCmdData &C)
    {
        // Posted the same way as a selection. Calls posted to one object from one thread run in
        // the order they were posted, so a Send after a Select is handled after it.
        TBTThread *T = Thread.get();
        QMetaObject::invokeMethod(T, [T, C] { T->OnSendCmd(C); }, Qt::QueuedConnection);
    }
    void Clear()
    {
        TBTThread *T = Thread.get();
        QMetaObject::invokeMethod(T, [T] { T->OnClearDvcConnect(); }, Qt::QueuedConnection);
    }
    /// Results for the command code, in order.
    QList<TCmdData> ResultsOf(const QString &Cmd) const
    {
        // The result is a list of copies. Callers must check that it is not empty before taking
        // first(), and should copy the element, as the list is a temporary.
        QList<TCmdData> Out;
        for (const TCmdData &C : Results)
            if (C.Cmd == Cmd)
                Out << C;
        return Out;
    }
    // This reads the thread's state directly, not through a signal. The link can be ready here
    // while the matching entries of States are still waiting in the test thread's event queue.
    bool WaitReady() { return waitLinkState(TBTThread::kLinkReady); }
    /// Puts a classic device of the model on the air as Name, starts the link and selects it.
    std::shared_ptr<TSimDevice> StartClassic(int Type, const QString &Name)
    {
        // The device goes on the air before the thread starts, so the first connect can already
        // find it. The method returns without waiting: a test that needs the link up calls
        // WaitIdentified or WaitReady next.
        auto Device = classicDevice(Type);
        Air->AddClassic(deviceInfo(kClassicAddr, Name, false), Device);
        Start();
        Select(selection(Type, kClassicAddr));
        return Device;
    }
    /// The same for a Nemba-III on Low Energy; its device is the store's.
    std::shared_ptr<TSimLeStore> StartNemba()
    {
        // The simulated device is handed to the store, which the caller gets back. Tests look at
        // the characteristics through the store and at the parameter values through its Device().
        auto Device = std::make_shared<TSimDevice>(DvcModel::NembaIII, QStringLiteral("900"), kPassword);
        auto Store = Air->AddLowEnergy(deviceInfo(kLeAddr, QStringLiteral("Nemba-III900"), true), Device);
        Start();
        Select(selection(DvcModel::NembaIII, kLeAddr));
        return Store;
    }
    /// The connect's "V" has come back.
    bool WaitIdentified()
    {
        // The wait has to go through QTest::qWait, since the results are delivered by the event
        // loop; a plain sleep would never see them. A "V" left in Results from an earlier session
        // also satisfies it, so tests of a reconnect compare the number of "V" results instead.
        QElapsedTimer Clock;
        Clock.start();
        while (ResultsOf(QStringLiteral("V")).isEmpty() && !Clock.hasExpired(kWaitMs))
            QTest::qWait(10);
        return !ResultsOf(QStringLiteral("V")).isEmpty();
    }
    // Polls every 10 ms and gives up after kWaitMs. The last comparison reads the state afresh, so
    // a state held only briefly between two polls can be missed: wait for states in which the link
    // stays.
    bool waitLinkState(int S)
    {
        QElapsedTimer Clock;
        Clock.start();
        while (Thread->LinkState != S && !Clock.hasExpired(kWaitMs))
            QTest::qWait(10);
        return Thread->LinkState == S;
    }

    // Air and Filters stand before Thread because members are destroyed in reverse order: the
    // thread, which holds a pointer to Filters, is gone before they are.
    std::shared_ptr<TSimBtAir> Air = std::make_shared<TSimBtAir>();
    TDvcFilters Filters;
    // Tests call reset() on this to stop the link. Once that returns the thread has ended, so the
    // simulated device's log is final and can be compared without waiting.
    std::unique_ptr<TBTThread> Thread;
    QList<int> States;
    QList<TCmdData> Results;
    QList<TDvcSelInfo> Found;
    QList<QPair<TDvcSelInfo, TDvcSelInfo>> Others; ///< other devices reported: (selected, found)
    int ModuleChanges = 0;
};

// Counts exact matches. A request without a parameter keeps the space after its code in the
// device's log, so the text to look for is "GR " and not "GR".
int countOf(const QStringList &List, const QString &Item)
{
    return int(std::count(List.begin(), List.end(), Item));
}

} // namespace

// Tests that need a link build a TLinkRig of their own for each data row, so no selection, result
// or device state carries over from one row to the next, and the order of the slots does not
// matter to them.
class TestBTThread : public QObject {
    Q_OBJECT

private slots:
    // Has to run before the first link thread exists: a queued signal can carry TCmdData or
    // TDvcSelInfo to the test thread only when the type is known to Qt's meta-type system.
    void initTestCase() { RegisterMetaTypes(); }

    void deviceFilter_data();
    void deviceFilter();
    void pairingStatusAnnounced();
    void classicConnect();
    void keepAlive_data();
    void keepAlive();
    void lossReconnects_data();
    void lossReconnects();
    void refusalWaitsBeforeReconnect();
    void failedConnectWaits_data();
    void failedConnectWaits();
    void monitoringPolls();
    void frameRules_data();
    void frameRules();
    void classicTextRoundTrip_data();
    void classicTextRoundTrip();
    void clearFlushesClosingCmds();
    void selectionDuringFlushKept();
    void stopSendsClose();
    void anotherDeviceBehindTheAddressEndsTheSession_data();
    void anotherDeviceBehindTheAddressEndsTheSession();
    void stopCutsADrippingReplyShort();
    void stopDuringPendingClearFlushes();
    void usbSelectionIgnored();
    void usbOnlyDisconnects();
    void leLogin_data();
    void leLogin();
    void leMapping_data();
    void leMapping();
    void leErrors_data();
    void leErrors();
    void leReadHangReconnects();
    void leMissingCharacteristicKeepsLink();
    void leDropReconnects();
    void serviceCount_data();
    void serviceCount();
    void simStoreSeeded();
    void pairingConfirmation_data();
    void pairingConfirmation();
    void noAdapter();
    void idleSleeps_data();
    void idleSleeps();
    void productionBackendWithoutAdapter();
};

// A Model of 0 marks a name that must not be announced, and a TypeFilter of 0 lets every supported
// model through. The serial number is what follows the model's name, leading zeros included:
// "Pelkan00042" gives "00042". The match is case-sensitive, and a Nemba-III counts only with the
// Low Energy configuration.
void TestBTThread::deviceFilter_data()
{
    QTest::addColumn<QString>("Name");
    QTest::addColumn<bool>("LowEnergy");
    QTest::addColumn<int>("TypeFilter");
    QTest::addColumn<int>("Model");
    QTest::addColumn<QString>("Serial");

    QTest::newRow("pelkan") << "Pelkan00042" << false << 0 << int(DvcModel::Pelkan) << "00042";
    QTest::newRow("pelkan, filter pelkan") << "Pelkan00042" << false << 4 << int(DvcModel::Pelkan) << "00042";
    QTest::newRow("pelkan, filter ramsel") << "Pelkan00042" << false << 1 << 0 << "";
    QTest::newRow("ramsel") << "Ramsel7" << false << 1 << int(DvcModel::Ramsel) << "7";
    QTest::newRow("lower case") << "ramsel7" << false << 0 << 0 << "";
    QTest::newRow("tivor never") << "Tivor-II5" << false << 0 << 0 << "";
    QTest::newRow("tivor, filter tivor") << "Tivor-II5" << true << 2 << 0 << "";
    QTest::newRow("nemba le") << "Nemba-III900" << true << 3 << int(DvcModel::NembaIII) << "900";
    QTest::newRow("nemba classic only") << "Nemba-III900" << false << 0 << 0 << "";
    QTest::newRow("other") << "Headset" << false << 0 << 0 << "";
}

void TestBTThread::deviceFilter()
{
    QFETCH(QString, Name);
    QFETCH(bool, LowEnergy);
    QFETCH(int, TypeFilter);
    QFETCH(int, Model);
    QFETCH(QString, Serial);

    TLinkRig Rig;
    Rig.Filters.SetDvcType(TypeFilter);
    // Service classes 0x2D0, major class 2 (phone), minor class 3: packed as the raw class.
    const quint32 Cod = (0x2D0u << 13) | (2u << 8) | (3u << 2);
    // Nothing is selected in this test, so the link does not connect and the model of the
    // simulated device behind the name plays no part. What counts is the announced name,
    // configuration and class.
    Rig.Air->AddClassic(deviceInfo(kClassicAddr, Name, LowEnergy, Cod), classicDevice(DvcModel::Ramsel));
    Rig.Start();
    // Two sessions begun: the first one has ended and announced what it found.
    QTRY_VERIFY_WITH_TIMEOUT(Rig.Air->DiscoverySessions() >= 2, kWaitMs);
    // The session count is read straight from the simulated air, while the found devices come by
    // queued signal. This pause lets the signals of the finished session arrive, without which the
    // "nothing found" rows could pass too early.
    QTest::qWait(50);

    if (Model == 0) {
        QVERIFY(Rig.Found.isEmpty());
        return;
    }
    QVERIFY(!Rig.Found.isEmpty());
    // Just the first announcement is examined, because a second discovery has begun by now and the
    // number of announcements is not what this test fixes.
    const TDvcSelInfo DI = Rig.Found.first();
    QCOMPARE(DI.DvcType, Model);
    QCOMPARE(DI.Link, DvcLinkBT);
    QCOMPARE(DI.Address, kClassicAddr);
    QCOMPARE(DI.Number, Serial);
    QCOMPARE(DI.State, int(DvcPresence::Found));
    QVERIFY(DI.Password.isEmpty());
    QCOMPARE(DI.DvcClass, Cod);
    // The same class number worked out by multiplication, as a check on the shifts above: 3 * 4 +
    // 2 * 256 + 720 * 8192 = 12 + 512 + 5898240 = 5898764, which is 0x5A020C.
    QCOMPARE(DI.DvcClass, quint32(3 * 4 + 2 * 256 + 0x2D0 * 8192));
}

void TestBTThread::pairingStatusAnnounced()
{
    TLinkRig Rig;
    Rig.Air->AddClassic(deviceInfo(kClassicAddr, QStringLiteral("Ramsel1"), false), classicDevice(DvcModel::Ramsel));
    // Set before the start, so that the very first announcement must already carry the pairing
    // status.
    Rig.Air->SetPairing(kClassicAddr, QBluetoothLocalDevice::Paired);
    Rig.Start();
    QTRY_VERIFY_WITH_TIMEOUT(!Rig.Found.isEmpty(), kWaitMs);
    QCOMPARE(Rig.Found.first().Pairing, int(QBluetoothLocalDevice::Paired));
}

void TestBTThread::classicConnect()
{
    TLinkRig Rig;
    auto Device = Rig.StartClassic(DvcModel::Pelkan, QStringLiteral("Pelkan42"));

    QVERIFY(Rig.WaitIdentified());
    const TCmdData V = Rig.ResultsOf(QStringLiteral("V")).first();
    QCOMPARE(V.Error, 0);
    QCOMPARE(V.Answer, QStringLiteral("Pelkan 1.00"));
    // Signals from the link thread arrive in the order they were emitted. The states reported
    // before the answer to "V" are therefore in the list already, and the first two can be
    // compared without another wait. The "Ok" state may come later, so it is waited for.
    QVERIFY(Rig.States.size() >= 2);
    QCOMPARE(Rig.States.at(0), int(DvcStat::Connecting));
    QCOMPARE(Rig.States.at(1), int(DvcStat::Busy));
    QTRY_COMPARE_WITH_TIMEOUT(Rig.States.last(), int(DvcStat::Ok), kWaitMs);
    QCOMPARE(Device->Requests().first(), QStringLiteral("V "));
    QCOMPARE(Rig.Thread->ModuleState(), int(TBTThread::kAdapterPresent));
    QVERIFY(!Rig.Thread->DisconnectPending());

    // A read goes through the same cycle.
    Rig.Send(TCmdData(QStringLiteral("R"), QStringLiteral("ZBR-5")));
    QTRY_VERIFY_WITH_TIMEOUT(!Rig.ResultsOf(QStringLiteral("R")).isEmpty(), kWaitMs);
    QCOMPARE(Rig.ResultsOf(QStringLiteral("R")).first().Answer, QStringLiteral("3"));
}

// The two models are kept alive by different requests: the Pelkan by "Y", the Ramsel by repeating
// "V".
void TestBTThread::keepAlive_data()
{
    QTest::addColumn<int>("Type");
    QTest::addColumn<QString>("Name");
    QTest::addColumn<QString>("KeepAlive");
    QTest::newRow("pelkan") << int(DvcModel::Pelkan) << "Pelkan42" << "Y ";
    QTest::newRow("ramsel") << int(DvcModel::Ramsel) << "Ramsel42" << "V ";
}

void TestBTThread::keepAlive()
{
    QFETCH(int, Type);
    QFETCH(QString, Name);
    QFETCH(QString, KeepAlive);

    TLinkRig Rig;
    auto Device = Rig.StartClassic(Type, Name);
    QVERIFY(Rig.WaitIdentified());

    // After the connect's "V" and "FR", silence brings the keep-alive, again and again.
    QTRY_VERIFY_WITH_TIMEOUT(countOf(Device->Requests().mid(2), KeepAlive) >= 2, kWaitMs);
    QCOMPARE(Device->Requests().mid(0, 2), (QStringList{QStringLiteral("V "), QStringLiteral("FR ")}));
    // One copy of the log is checked from the third request on, so that requests arriving during
    // the loop do not disturb it. Anything but the keep-alive among them fails the test.
    const QStringList After = Device->Requests().mid(2);
    for (const QString &R : After)
        QCOMPARE(R, KeepAlive);
    // The result of "Y" is never emitted; that of a keep-alive "V" is.
    if (KeepAlive == QLatin1String("Y "))
        QCOMPARE(Rig.ResultsOf(QStringLiteral("Y")).size(), 0);
    else
        QVERIFY(Rig.ResultsOf(QStringLiteral("V")).size() >= 2);
}

// Three ways to lose a device. In the first two the loss shows when a read is sent: it gets no
// answer, or it cannot be written. In the third the connection breaks while no command is under
// way.
void TestBTThread::lossReconnects_data()
{
    QTest::addColumn<QString>("Fault");
    QTest::newRow("no answer (103)") << "silent";
    QTest::newRow("write fails (100)") << "unplug";
    QTest::newRow("link drops") << "drop";
}

void TestBTThread::lossReconnects()
{
    QFETCH(QString, Fault);

    TLinkRig Rig;
    auto Device = Rig.StartClassic(DvcModel::Ramsel, QStringLiteral("Ramsel42"));
    QVERIFY(Rig.WaitReady());
    QVERIFY(Rig.WaitIdentified());
    QCOMPARE(Rig.Air->Connects(kClassicAddr), 1);
    // The first connect reported states too. Clearing them makes sure that a "Connecting" or
    // "Reset" found later belongs to the loss.
    Rig.States.clear();

    if (Fault == QLatin1String("silent")) {
        // One request stays unanswered and the device then behaves again, so the repeated read can
        // succeed after the reconnect.
        Device->SetNoAnswer(1);
    } else if (Fault == QLatin1String("unplug")) {
        Device->SetPlugged(false);
    } else {
        Rig.Air->DropLink(kClassicAddr);
    }
    if (Fault != QLatin1String("drop"))
        Rig.Send(TCmdData(QStringLiteral("R"), QStringLiteral("ZBR-5")));
    if (Fault == QLatin1String("unplug")) {
        // The device is plugged back in only after the reset has been seen. Were it plugged in at
        // once, the read might still go through and no loss would happen.
        QTRY_VERIFY_WITH_TIMEOUT(Rig.States.contains(int(DvcStat::Reset)), kWaitMs);
        Device->SetPlugged(true);
    }

    // The link went down and came back by itself.
    QTRY_VERIFY_WITH_TIMEOUT(Rig.Air->Connects(kClassicAddr) >= 2, kWaitMs);
    QVERIFY(Rig.WaitReady());
    // The states come by queued signal; the link may be ready again before they are seen.
    QTRY_VERIFY_WITH_TIMEOUT(Rig.States.contains(int(DvcStat::Connecting)), kWaitMs);
    if (Fault == QLatin1String("drop")) {
        // A lost link is identified again.
        QTRY_VERIFY_WITH_TIMEOUT(Rig.ResultsOf(QStringLiteral("V")).size() >= 2, kWaitMs);
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(Rig.States.contains(int(DvcStat::Reset)), kWaitMs);
    // The failed read was put back and ran after the reconnect.
    QTRY_VERIFY_WITH_TIMEOUT(!Rig.ResultsOf(QStringLiteral("R")).isEmpty(), kWaitMs);
    const TCmdData R = Rig.ResultsOf(QStringLiteral("R")).first();
    QCOMPARE(R.Error, 0);
    QCOMPARE(R.Answer, QStringLiteral("3"));
    // The command keeps its count of tries across the reconnect: the failed one is the first, so
    // the successful one is at least the second.
    QVERIFY(R.Attempt >= 2);
}

// A refusal differs from a lost device in two ways: the command is not repeated, and the link
// still goes down and waits out the retry delay before it connects again.
void TestBTThread::refusalWaitsBeforeReconnect()
{
    const TBtTimings Times = shortTimings();
    TLinkRig Rig(Times);
    auto Device = Rig.StartClassic(DvcModel::Ramsel, QStringLiteral("Ramsel42"));
    QVERIFY(Rig.WaitReady());
    QVERIFY(Rig.WaitIdentified());

    Device->SetRefused(QStringLiteral("R"), true);
    Rig.States.clear();
    // The clock starts before the read is sent, hence before the refusal that begins the delay.
    // The measured time includes the whole delay and cannot come out short on a slow machine.
    QElapsedTimer Clock;
    Clock.start();
    Rig.Send(TCmdData(QStringLiteral("R"), QStringLiteral("ZBR-5")));
    // Reported at once, not retried.
    QTRY_VERIFY_WITH_TIMEOUT(!Rig.ResultsOf(QStringLiteral("R")).isEmpty(), kWaitMs);
    QCOMPARE(Rig.ResultsOf(QStringLiteral("R")).first().Error, int(DvcErr::NotAllowed));
    QCOMPARE(Rig.ResultsOf(QStringLiteral("R")).first().Attempt, 1);
    QTRY_VERIFY_WITH_TIMEOUT(Rig.States.contains(int(DvcStat::Reset)), kWaitMs);
    // Checked without a wait because "Denied" has to be reported before the reset that was just
    // awaited.
    QVERIFY(Rig.States.contains(int(DvcStat::Denied)));
    QTRY_VERIFY_WITH_TIMEOUT(Rig.Air->Connects(kClassicAddr) >= 2, kWaitMs);
    QVERIFY2(Clock.elapsed() >= Times.RetryMs, "the reconnect came before the retry delay");
}

void TestBTThread::failedConnectWaits_data()
{
    QTest::addColumn<bool>("LowEnergy");
    QTest::newRow("classic, service not found") << false;
    QTest::newRow("low energy, device away") << true;
}

// Both kinds of link run through one body with a different cause of failure: the classic device is
// present but its service is not found, while the Low Energy device is unplugged. The obstacle is
// in place before the start, so the first attempt fails already.
void TestBTThread::failedConnectWaits()
{
    QFETCH(bool, LowEnergy);

    const TBtTimings Times = shortTimings();
    TLinkRig Rig(Times);
    const QString Address = LowEnergy ? kLeAddr : kClassicAddr;
    std::shared_ptr<TSimDevice> Device;
    if (LowEnergy) {
        Device = std::make_shared<TSimDevice>(DvcModel::NembaIII, QStringLiteral("900"), kPassword);
        Rig.Air->AddLowEnergy(deviceInfo(kLeAddr, QStringLiteral("Nemba-III900"), true), Device);
        Device->SetPlugged(false);
    } else {
        Device = classicDevice(DvcModel::Ramsel);
        Rig.Air->AddClassic(deviceInfo(kClassicAddr, QStringLiteral("Ramsel42"), false), Device);
        Rig.Air->SetServiceNotFound(kClassicAddr, true);
    }
    Rig.Start();
    QElapsedTimer Clock;
    Clock.start();
    Rig.Select(selection(LowEnergy ? DvcModel::NembaIII : DvcModel::Ramsel, Address));

    // Failed attempts count as connects as well. Three attempts have two delays between them, so
    // at least 2 * 500 = 1000 ms must have passed since the clock was started, just before the
    // selection.
    QTRY_VERIFY_WITH_TIMEOUT(Rig.Air->Connects(Address) >= 3, kWaitMs);
    // Each failed attempt waits out the retry delay before the next one.
    QVERIFY(Clock.elapsed() >= 2 * Times.RetryMs);
    QCOMPARE(Rig.States.mid(0, 3), (QList<int>{DvcStat::Connecting, DvcStat::Busy, DvcStat::NoLink}));
    // Once in a state of no link, a new attempt no longer reports "busy" first.
    QCOMPARE(Rig.States.mid(3, 2), (QList<int>{DvcStat::Connecting, DvcStat::NoLink}));

    if (LowEnergy)
        Device->SetPlugged(true);
    else
        Rig.Air->SetServiceNotFound(kClassicAddr, false);
    // The device is not selected again: the selection outlives the failed attempts, and the next
    // one succeeds once the obstacle is gone.
    QVERIFY(Rig.WaitReady());
    QVERIFY(Rig.WaitIdentified());
}

void TestBTThread::monitoringPolls()
{
    TLinkRig Rig;
    auto Device = Rig.StartClassic(DvcModel::Ramsel, QStringLiteral("Ramsel42"));
    QVERIFY(Rig.WaitIdentified());

    TCmdData Mk(QStringLiteral("MK"));
    // The mode travels in Number. The link has to remember it, because the "GR" polls it then
    // sends carry no mode, yet an event reported from them must name it.
    Mk.Number = TSimDevice::ModeKey;
    Rig.Send(Mk);
    QTRY_VERIFY_WITH_TIMEOUT(countOf(Device->Requests(), QStringLiteral("GR ")) >= 2, kWaitMs);
    // Empty polls are not reported; an event is, with the session's mode.
    QVERIFY(Rig.ResultsOf(QStringLiteral("GR")).isEmpty());
    Device->QueueKey(QStringLiteral("0000001A2B3C"));
    QTRY_VERIFY_WITH_TIMEOUT(!Rig.ResultsOf(QStringLiteral("GR")).isEmpty(), kWaitMs);
    QCOMPARE(Rig.ResultsOf(QStringLiteral("GR")).first().Number, int(TSimDevice::ModeKey));
    QVERIFY(!Rig.ResultsOf(QStringLiteral("GR")).first().Answer.isEmpty());

    TCmdData Ms(QStringLiteral("MS"));
    Rig.Send(Ms);
    QTRY_VERIFY_WITH_TIMEOUT(!Rig.ResultsOf(QStringLiteral("MS")).isEmpty(), kWaitMs);
    // A poll may be under way when "MS" is answered. The short pause lets it reach the log before
    // the count is taken, so that it is not mistaken for a poll after the end of monitoring.
    QTest::qWait(100);
    const int Polls = countOf(Device->Requests(), QStringLiteral("GR "));
    QTest::qWait(kQuietMs);
    QCOMPARE(countOf(Device->Requests(), QStringLiteral("GR ")), Polls);
}

// Each row describes how the bytes of a reply are disturbed and which error must come of it, with
// 0 for a reply that must still be understood. The sizes 257 and 300 lie on either side of the
// limit named in the last but one row.
void TestBTThread::frameRules_data()
{
    QTest::addColumn<QByteArray>("Before");
    QTest::addColumn<int>("Pieces");
    QTest::addColumn<int>("TrickleMs");
    QTest::addColumn<int>("OversizeTo");
    QTest::addColumn<bool>("NoEnd");
    QTest::addColumn<int>("Error");

    QTest::newRow("garbage before #") << QByteArray("\x01zz") << 0 << 0 << 0 << false << 0;
    QTest::newRow("in pieces") << QByteArray() << 4 << 0 << 0 << false << 0;
    QTest::newRow("trickle") << QByteArray() << 0 << 2 << 0 << false << 0;
    QTest::newRow("259 bytes") << QByteArray() << 0 << 0 << 257 << false << 0;
    QTest::newRow("over 260 (102)") << QByteArray() << 0 << 0 << 300 << false << int(LinkErr::TooLong);
    QTest::newRow("no carriage return (103)") << QByteArray() << 0 << 0 << 0 << true << int(LinkErr::BadReply);
}

void TestBTThread::frameRules()
{
    QFETCH(QByteArray, Before);
    QFETCH(int, Pieces);
    QFETCH(int, TrickleMs);
    QFETCH(int, OversizeTo);
    QFETCH(bool, NoEnd);
    QFETCH(int, Error);

    TLinkRig Rig;
    auto Device = Rig.StartClassic(DvcModel::Ramsel, QStringLiteral("Ramsel42"));
    QVERIFY(Rig.WaitIdentified());

    TSimByteFault F;
    F.Before = Before;
    F.Pieces = Pieces;
    // Matters for the row in pieces only. Four pieces 30 ms apart take about 0.1 s, well below the
    // reply wait of 700 ms, so the split alone must not cause a time-out.
    F.PieceDelayMs = 30;
    F.TrickleMs = TrickleMs;
    F.OversizeTo = OversizeTo;
    F.NoEnd = NoEnd;
    // The fault has to stay on for the repeated tries as well. If it ended after one reply, the
    // rows that expect an error would succeed on the second try.
    F.Replies = -1;
    // Set after the device was identified, so the replies to the connect's own requests are
    // undisturbed and the read is what the fault is tested on.
    Device->SetByteFault(F);
    Rig.Send(TCmdData(QStringLiteral("R"), QStringLiteral("ZBR-5")));
    // The error rows report after several tries, and one of them may wait out its reply time on
    // each, hence the longer limit.
    QTRY_VERIFY_WITH_TIMEOUT(!Rig.ResultsOf(QStringLiteral("R")).isEmpty(), 4 * kWaitMs);
    const TCmdData R = Rig.ResultsOf(QStringLiteral("R")).first();
    QCOMPARE(R.Error, Error);
    if (Error == 0) {
        // Only the first character is compared, as the row with the enlarged reply brings more
        // after the "3".
        QVERIFY(R.Answer.startsWith(QLatin1Char('3')));
        QCOMPARE(R.Attempt, 1);
    } else {
        // Link errors are retried before they are reported.
        QCOMPARE(R.Attempt, 1 + TLinkThread::kLinkErrMaxAttempt);
    }
}

void TestBTThread::classicTextRoundTrip_data()
{
    QTest::addColumn<int>("Type");
    QTest::addColumn<bool>("EncryptedReplies");
    QTest::newRow("Ramsel") << int(DvcModel::Ramsel) << false;
    QTest::newRow("Ramsel, encrypted replies") << int(DvcModel::Ramsel) << true;
    QTest::newRow("Pelkan") << int(DvcModel::Pelkan) << false;
    QTest::newRow("Pelkan, encrypted replies") << int(DvcModel::Pelkan) << true;
}

void TestBTThread::classicTextRoundTrip()
{
    QFETCH(int, Type);
    QFETCH(bool, EncryptedReplies);
    const QString Name = QStringLiteral("ZNM-1");
    // The parameter starts as a pair of quotes, an empty quoted text, so neither of the two values
    // written below is there beforehand.
    auto Device = std::make_shared<TSimDevice>(Type, QStringLiteral("42"), kPassword,
                                               QHash<QString, QString>{{Name, QStringLiteral("\"\"")}});
    Device->SetEncryptReplies(EncryptedReplies);
    TLinkRig Rig;
    Rig.Air->AddClassic(deviceInfo(kClassicAddr, DeviceLatinName(unsigned(Type)) + QStringLiteral("42"), false), Device);
    Rig.Start();
    Rig.Select(selection(Type, kClassicAddr));
    QVERIFY(Rig.WaitIdentified());

    // Over classic Bluetooth as over USB: Windows-1251, in the clear and inside the cipher.
    for (const QString &Value : {QStringLiteral("\"Склад, 2-й этаж «Юг»\""), QStringLiteral("Склад №5, юг")}) {
        TCmdData W(QStringLiteral("W"), Name);
        W.Value = Value;
        // Without this the second value's wait would be satisfied at once by the results of the
        // first.
        Rig.Results.clear();
        Rig.Send(W);
        QTRY_VERIFY_WITH_TIMEOUT(!Rig.ResultsOf(QStringLiteral("W")).isEmpty(), kWaitMs);
        QCOMPARE(Rig.ResultsOf(QStringLiteral("W")).first().Error, 0);
        // The quotes are part of the value on the classic link and are stored with it. On Low
        // Energy they are taken off, as leMapping shows.
        QCOMPARE(Device->Param(Name), Value);
        Rig.Send(TCmdData(QStringLiteral("R"), Name));
        QTRY_VERIFY_WITH_TIMEOUT(!Rig.ResultsOf(QStringLiteral("R")).isEmpty(), kWaitMs);
        QCOMPARE(Rig.ResultsOf(QStringLiteral("R")).first().Error, 0);
        QCOMPARE(Rig.ResultsOf(QStringLiteral("R")).first().Answer, Value);
    }
    QCOMPARE(Device->Mistakes(), QStringList());
}

void TestBTThread::clearFlushesClosingCmds()
{
    TLinkRig Rig;
    auto Device = Rig.StartClassic(DvcModel::Ramsel, QStringLiteral("Ramsel42"));
    QVERIFY(Rig.WaitIdentified());
    QVERIFY(Rig.WaitReady());
    // Drops the requests of the connect, so the log compared below starts with what the clear
    // sends.
    Device->ClearLog();
    Rig.States.clear();

    // Queued together with the clear, so all of it waits for the same turn.
    TBTThread *T = Rig.Thread.get();
    // One posted call holds the whole sequence, so the link thread cannot send the first commands
    // before the clear arrives. Posted one by one, the read could already be answered by then.
    QMetaObject::invokeMethod(T, [T] {
        T->OnSendCmd(TCmdData(QStringLiteral("R"), QStringLiteral("ZBR-5")));
        TCmdData W(QStringLiteral("W"), QStringLiteral("ZBR-5"));
        W.Value = QStringLiteral("7");
        T->OnSendCmd(W);
        T->OnSendCmd(TCmdData(QStringLiteral("S")));
        T->OnSendCmd(TCmdData(QStringLiteral("D")));
        T->OnClearDvcConnect();
        // Nothing new is taken while the clear is pending.
        T->OnSendCmd(TCmdData(QStringLiteral("R"), QStringLiteral("ZBR-5")));
    }, Qt::QueuedConnection);

    // Exactly one close: the "D" in the queue ends the session, and the clear must not add a
    // second.
    QTRY_COMPARE_WITH_TIMEOUT(Device->CloseCount(), 1, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(Rig.Thread->LinkState.load(), int(TBTThread::kLinkNone), kWaitMs);
    const QStringList Sent = Device->Requests();
    // Five commands were given and three are sent. The read queued before the clear is dropped and
    // the one after it is not accepted, while the write, the save and the close go out in the
    // order they were queued.
    QCOMPARE(Sent.size(), 3);
    // Just the start of the write is compared, since its parameter and value do not go out in
    // plain text. That the right value arrived is checked on the device below.
    QVERIFY(Sent.at(0).startsWith(QLatin1String("W $")));
    QCOMPARE(Sent.at(1), QStringLiteral("S "));
    QCOMPARE(Sent.at(2), QStringLiteral("D "));
    QCOMPARE(Device->Param(QStringLiteral("ZBR-5")), QStringLiteral("7"));
    QCOMPARE(Device->SaveCount(), 1);
    QVERIFY(Rig.ResultsOf(QStringLiteral("R")).isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(Rig.States.contains(int(DvcStat::Reset)), kWaitMs);
    QVERIFY(!Rig.Thread->DisconnectPending());

    // With nothing selected the link is back to discovery and connects no more.
    const int Sessions = Rig.Air->DiscoverySessions();
    QTRY_VERIFY_WITH_TIMEOUT(Rig.Air->DiscoverySessions() > Sessions, kWaitMs);
    QCOMPARE(Rig.Air->Connects(kClassicAddr), 1);
}

void TestBTThread::selectionDuringFlushKept()
{
    TLinkRig Rig;
    auto First = classicDevice(DvcModel::Ramsel);
    auto Second = classicDevice(DvcModel::Pelkan);
    const QString SecondAddr = QStringLiteral("00:11:22:33:44:77");
    Rig.Air->AddClassic(deviceInfo(kClassicAddr, QStringLiteral("Ramsel42"), false), First);
    Rig.Air->AddClassic(deviceInfo(SecondAddr, QStringLiteral("Pelkan42"), false), Second);
    Rig.Start();
    Rig.Select(selection(DvcModel::Ramsel, kClassicAddr));
    QVERIFY(Rig.WaitReady());
    QVERIFY(Rig.WaitIdentified());

    // The write's answer comes slowly, so the next selection arrives while it is flushed.
    TSimByteFault F;
    F.Pieces = 4;
    // Four pieces with 150 ms between them stretch the answer to about half a second. That is long
    // enough for the next selection to arrive meanwhile, and short of the 700 ms after which the
    // link would give the reply up.
    F.PieceDelayMs = 150;
    First->SetByteFault(F);
    TBTThread *T = Rig.Thread.get();
    QMetaObject::invokeMethod(T, [T] {
        TCmdData W(QStringLiteral("W"), QStringLiteral("ZBR-5"));
        W.Value = QStringLiteral("7");
        T->OnSendCmd(W);
        T->OnClearDvcConnect();
    }, Qt::QueuedConnection);
    // Seeing the write in the first device's log proves that the flush has begun. Selecting
    // earlier would test a selection made before the clear took effect, which is another case.
    QTRY_VERIFY_WITH_TIMEOUT(!First->Requests().filter(QStringLiteral("W $")).isEmpty(), kWaitMs);
    Rig.Select(selection(DvcModel::Pelkan, SecondAddr));

    // The newer selection wins over the clear that was still running.
    QTRY_VERIFY_WITH_TIMEOUT(Rig.Air->Connects(SecondAddr) >= 1, kWaitMs);
    // The second device has been connected to by now, so a ready link means the link to that
    // device and not what is left of the first.
    QVERIFY(Rig.WaitReady());
    QTRY_VERIFY_WITH_TIMEOUT(!Second->Requests().isEmpty(), kWaitMs);
    QCOMPARE(Second->Requests().first(), QStringLiteral("V "));
}

// Stopping the thread must close the session on the device, although no "D" was queued and no
// clear was asked for.
void TestBTThread::stopSendsClose()
{
    TLinkRig Rig;
    auto Device = Rig.StartClassic(DvcModel::Pelkan, QStringLiteral("Pelkan42"));
    QVERIFY(Rig.WaitIdentified());
    QVERIFY(Rig.WaitReady());

    QElapsedTimer Clock;
    Clock.start();
    Rig.Thread.reset();
    QCOMPARE(Device->CloseCount(), 1);
    QCOMPARE(Device->Requests().last(), QStringLiteral("D "));
    // The bound is 4 * 700 = 2800 ms: room for the closing exchange, but not for a stop that
    // hangs.
    QVERIFY(Clock.elapsed() < shortTimings().WaitMs * 4);
}

// Asked lists the complete log of the wrong device. Another model gives itself away with the
// answer to "V", so "FR" is not sent; another Pelkan is found out by "FR" alone.
void TestBTThread::anotherDeviceBehindTheAddressEndsTheSession_data()
{
    QTest::addColumn<int>("Type");
    QTest::addColumn<QString>("Serial");
    QTest::addColumn<QStringList>("Asked");
    // The same model answers "V" as the selected one would; its serial number tells.
    QTest::newRow("another serial number") << int(DvcModel::Pelkan) << QStringLiteral("77")
                                           << QStringList{QStringLiteral("V "), QStringLiteral("FR ")};
    QTest::newRow("another model") << int(DvcModel::Ramsel) << QStringLiteral("42") << QStringList{QStringLiteral("V ")};
}

void TestBTThread::anotherDeviceBehindTheAddressEndsTheSession()
{
    QFETCH(int, Type);
    QFETCH(QString, Serial);
    QFETCH(QStringList, Asked);
    TLinkRig Rig;
    auto Device = Rig.StartClassic(DvcModel::Pelkan, QStringLiteral("Pelkan42"));
    QVERIFY(Rig.WaitIdentified());
    QVERIFY(Rig.WaitReady());
    const int Identified = Rig.ResultsOf(QStringLiteral("V")).size();

    auto Other = std::make_shared<TSimDevice>(Type, Serial, kPassword,
                                              QHash<QString, QString>{{QStringLiteral("ZBR-5"), QStringLiteral("1")}});
    // The exchange comes before the drop. The other way round, the link could reconnect to the
    // original device and the test would see nothing wrong.
    Rig.Air->ReplaceClassic(kClassicAddr, Other);
    Rig.Air->DropLink(kClassicAddr);
    // A write meant for the selected device, waiting while the link comes back. It must not reach
    // the other one, whose "ZBR-5" is "1" and has to stay so.
    TCmdData W(QStringLiteral("W"), QStringLiteral("ZBR-5"));
    W.Value = QStringLiteral("2");
    Rig.Send(W);

    QTRY_COMPARE_WITH_TIMEOUT(Rig.Others.size(), 1, kWaitMs);
    // The pair is (selected, found): first is the device the user chose, second the one that
    // answered.
    QCOMPARE(Rig.Others.first().first.Number, QStringLiteral("42"));
    QCOMPARE(Rig.Others.first().first.DvcType, int(DvcModel::Pelkan));
    QCOMPARE(Rig.Others.first().second.DvcType, Type);
    // Asked who it is, and nothing else: not the write, no keep-alive, no closing "D".
    Rig.Send(TCmdData(QStringLiteral("R"), QStringLiteral("ZBR-5")));
    // The 800 ms cover both the keep-alive period of 400 ms and the retry delay of 500 ms, so
    // either would have appeared in the log.
    QTest::qWait(kQuietMs);
    // The thread is stopped before the log is compared, so that a closing "D" sent on the way out
    // would be caught as well.
    Rig.Thread.reset();
    QCOMPARE(Other->Requests(), Asked);
    QCOMPARE(Other->Param(QStringLiteral("ZBR-5")), QStringLiteral("1"));
    // The other Pelkan's answer to "V" looks right and is reported, which adds one result. The
    // Ramsel's answer reveals the mismatch and is not reported.
    QCOMPARE(Rig.ResultsOf(QStringLiteral("V")).size(), Identified + (Type == DvcModel::Pelkan ? 1 : 0));
    QCOMPARE(Rig.Others.size(), 1);
}

void TestBTThread::stopCutsADrippingReplyShort()
{
    // The default periods are used here on purpose: with the short ones the reply wait would end
    // by itself, and the stop would not have to cut anything short.
    TLinkRig Rig(TBtTimings{});
    auto Device = Rig.StartClassic(DvcModel::Pelkan, QStringLiteral("Pelkan42"));
    QVERIFY(Rig.WaitIdentified());
    QVERIFY(Rig.WaitReady());

    // A reply of 400 bytes, one every 50 ms: it would take 20 s, and the link waits 10 s.
    TSimByteFault Drip;
    // Limits the slow reply to the read. The exchanges of the connect and the closing "D" run at
    // normal speed.
    Drip.Cmd = QStringLiteral("R");
    Drip.TrickleMs = 50;
    Drip.OversizeTo = 400;
    Device->SetByteFault(Drip);
    Rig.Send(TCmdData(QStringLiteral("R"), QStringLiteral("ZBR-5")));
    // The stop has to meet a reply in progress, so the test goes on only when the device has
    // received the read.
    QTRY_VERIFY_WITH_TIMEOUT(Device->Requests().contains(QStringLiteral("R ZBR-5")), kWaitMs);

    QElapsedTimer Clock;
    Clock.start();
    Rig.Thread.reset();
    // Within the stop's own grace time and a margin for a loaded machine, well before
    // the reply or its 10 s wait would be over.
    QVERIFY2(Clock.elapsed() < TLinkThread::kStopGraceMs + 1500, qPrintable(QString::number(Clock.elapsed())));
    QCOMPARE(Device->Requests().last(), QStringLiteral("D "));
}

void TestBTThread::stopDuringPendingClearFlushes()
{
    TLinkRig Rig;
    auto Device = Rig.StartClassic(DvcModel::Ramsel, QStringLiteral("Ramsel42"));
    QVERIFY(Rig.WaitReady());
    QVERIFY(Rig.WaitIdentified());
    Device->ClearLog();

    // The window closes right after the disconnect: the clear and the stop meet in one turn.
    TBTThread *T = Rig.Thread.get();
    QMetaObject::invokeMethod(T, [T] {
        TCmdData W(QStringLiteral("W"), QStringLiteral("ZBR-5"));
        W.Value = QStringLiteral("7");
        T->OnSendCmd(W);
        T->OnSendCmd(TCmdData(QStringLiteral("S")));
        T->OnClearDvcConnect();
        // The stop request is set in the same call as the clear, so the thread finds both at once.
        // The pending write and save must be flushed before it obeys the stop.
        T->RunState = TLinkThread::kRunStopRequested;
    }, Qt::QueuedConnection);
    // The thread ends by itself here. After wait() returns nothing more is added to the device's
    // log, which can then be read at leisure.
    QVERIFY(Rig.Thread->wait(4 * kWaitMs));

    // What was written is still saved on the device.
    const QStringList Sent = Device->Requests();
    // Two requests and no "D": unlike in clearFlushesClosingCmds, no close was queued before the
    // clear.
    QCOMPARE(Sent.size(), 2);
    QVERIFY(Sent.at(0).startsWith(QLatin1String("W $")));
    QCOMPARE(Sent.at(1), QStringLiteral("S "));
    QCOMPARE(Device->Param(QStringLiteral("ZBR-5")), QStringLiteral("7"));
    QCOMPARE(Device->SaveCount(), 1);
}

void TestBTThread::usbSelectionIgnored()
{
    TLinkRig Rig;
    auto Device = classicDevice(DvcModel::Ramsel);
    Rig.Air->AddClassic(deviceInfo(kClassicAddr, QStringLiteral("Ramsel42"), false), Device);
    Rig.Start();
    QTRY_VERIFY_WITH_TIMEOUT(Rig.Air->DiscoverySessions() >= 1, kWaitMs);
    Rig.Select(selection(DvcModel::Ramsel, QStringLiteral("Ramsel"), kPassword, DvcLinkUSB));
    // Gives the posted selection time to be taken. A discovery begun before that belongs to the
    // old state, so the sessions are counted after the pause.
    QTest::qWait(100);
    const int Sessions = Rig.Air->DiscoverySessions();
    // The command belongs to the USB device. This link must drop it silently, without a result
    // that reports an error.
    Rig.Send(TCmdData(QStringLiteral("R"), QStringLiteral("ZBR-5")));
    QTest::qWait(kQuietMs);

    QVERIFY(Rig.Results.isEmpty());
    QVERIFY(Rig.States.isEmpty());
    QVERIFY(Device->Requests().isEmpty());
    QCOMPARE(Rig.Air->Connects(kClassicAddr), 0);
    // No discovery either while a USB device is selected.
    QCOMPARE(Rig.Air->DiscoverySessions(), Sessions);
}

void TestBTThread::usbOnlyDisconnects()
{
    TLinkRig Rig;
    auto Device = Rig.StartClassic(DvcModel::Ramsel, QStringLiteral("Ramsel42"));
    QVERIFY(Rig.WaitIdentified());
    QVERIFY(Rig.WaitReady());
    Rig.States.clear();

    // The installer restricts the program to USB: the link goes down and stays down.
    Rig.Filters.SetDvcLink(DvcLinkUSB);
    QVERIFY(Rig.waitLinkState(TBTThread::kLinkNone));
    QTRY_VERIFY_WITH_TIMEOUT(Rig.States.contains(int(DvcStat::Reset)), kWaitMs);
    QCOMPARE(Rig.Thread->ModuleState(), int(TBTThread::kModuleUsbOnly));
    const int Sessions = Rig.Air->DiscoverySessions();
    QTest::qWait(kQuietMs);
    // The device is still selected and on the air, so a count that stays at 1 shows that the
    // filter holds the link down.
    QCOMPARE(Rig.Air->Connects(kClassicAddr), 1);
    QCOMPARE(Rig.Air->DiscoverySessions(), Sessions);

    // Allowed again: the selected device is connected and identified anew.
    const int Identified = Rig.ResultsOf(QStringLiteral("V")).size();
    Device->ClearLog();
    Rig.Filters.SetDvcLink(DvcLinkAuto);
    QVERIFY(Rig.WaitReady());
    // Exactly one more connect, made without a new selection: the link kept the selected device
    // while Bluetooth was filtered out.
    QCOMPARE(Rig.Air->Connects(kClassicAddr), 2);
    QTRY_VERIFY_WITH_TIMEOUT(Rig.ResultsOf(QStringLiteral("V")).size() > Identified, kWaitMs);
    QCOMPARE(Device->Requests().first(), QStringLiteral("V "));
}

// Three ways to fail a login: a wrong password, an empty one, and a device that refuses the right
// one. They must look the same from outside.
void TestBTThread::leLogin_data()
{
    QTest::addColumn<QString>("Password");
    QTest::addColumn<bool>("Refuse");
    QTest::addColumn<bool>("Accepted");
    QTest::newRow("accepted") << kPassword << false << true;
    QTest::newRow("wrong password") << "9999" << false << false;
    QTest::newRow("empty password") << "" << false << false;
    QTest::newRow("refused by the device") << kPassword << true << false;
}

void TestBTThread::leLogin()
{
    QFETCH(QString, Password);
    QFETCH(bool, Refuse);
    QFETCH(bool, Accepted);

    TLinkRig Rig;
    auto Device = std::make_shared<TSimDevice>(DvcModel::NembaIII, QStringLiteral("900"), kPassword);
    auto Store = Rig.Air->AddLowEnergy(deviceInfo(kLeAddr, QStringLiteral("Nemba-III900"), true), Device);
    Store->SetRefuseLogin(Refuse);
    Rig.Start();
    Rig.Select(selection(DvcModel::NembaIII, kLeAddr, Password));

    if (!Accepted) {
        QTRY_VERIFY_WITH_TIMEOUT(Rig.States.contains(int(DvcStat::WrongPwd)), kWaitMs);
        QTest::qWait(kQuietMs);
        // A failed login leaves the link connected but not ready. The 800 ms before this check
        // exceed the retry delay, so a reconnect or a repeated login would have shown.
        QCOMPARE(Rig.Thread->LinkState.load(), int(TBTThread::kLinkConnected));
        QVERIFY(Rig.Results.isEmpty());
        // One attempt: a wrong password is not hammered at the device.
        QCOMPARE(countOf(Store->Log(), QStringLiteral("R 430500")), 1);
        QVERIFY(!Store->LoggedIn());
        return;
    }
    QVERIFY(Rig.WaitIdentified());
    QVERIFY(Store->LoggedIn());
    QCOMPARE(Rig.States.mid(0, 3), (QList<int>{DvcStat::Connecting, DvcStat::Busy, DvcStat::Ok}));
    QCOMPARE(Rig.ResultsOf(QStringLiteral("V")).first().Answer, QStringLiteral("Nemba-III 1.00"));
    const QStringList Log = Store->Log();
    QVERIFY(Log.size() >= 2);
    // The login writes the password's UTF-8 bytes to characteristic 430500 and then reads that
    // characteristic to learn the outcome. For "1234" the log entry is "W 430500 31323334".
    QCOMPARE(Log.at(0), QStringLiteral("W 430500 %1").arg(QString::fromLatin1(kPassword.toUtf8().toHex().toUpper())));
    QCOMPARE(Log.at(1), QStringLiteral("R 430500"));
}

// Written is the hexadecimal text of the bytes sent, Stored the value the device then holds, which
// is also what a read returns.
void TestBTThread::leMapping_data()
{
    QTest::addColumn<QString>("Param");
    QTest::addColumn<int>("Format");
    QTest::addColumn<QString>("Value");
    QTest::addColumn<QString>("Written");
    QTest::addColumn<QString>("Stored");

    // The surrounding quotes do not go to the device: the bytes 69 6E 65 74 2E 72 75 are inet.ru
    // alone.
    QTest::newRow("text") << kApn << int(CmdFormat::Text) << "\"inet.ru\"" << "696E65742E7275" << "inet.ru";
    // Low Energy carries UTF-8 both ways, any character.
    QTest::newRow("Cyrillic text, UTF-8") << kApn << int(CmdFormat::Text) << QStringLiteral("\"Склад, юг ☺\"")
                                          << QString::fromLatin1(QStringLiteral("Склад, юг ☺").toUtf8().toHex().toUpper())
                                          << QStringLiteral("Склад, юг ☺");
    // An empty text is sent as a single zero byte, not as an empty write.
    QTest::newRow("empty text") << kApn << int(CmdFormat::Text) << "" << "00" << "";
    QTest::newRow("byte") << kPeriod << int(CmdFormat::Byte) << "200" << "C8" << "200";
    // Two-byte values go low byte first: 5000 is 0x1388, hence 88 13.
    QTest::newRow("word") << kPort << int(CmdFormat::Word) << "5000" << "8813" << "5000";
    // One byte for each list item: 192, 168, 0, 1 become C0 A8 00 01. The space after the first
    // comma is accepted and is gone when the value is read back.
    QTest::newRow("byte list") << kServer << int(CmdFormat::Address) << "192, 168,0,1" << "C0A80001"
                               << "192,168,0,1";
}

void TestBTThread::leMapping()
{
    QFETCH(QString, Param);
    QFETCH(int, Format);
    QFETCH(QString, Value);
    QFETCH(QString, Written);
    QFETCH(QString, Stored);

    TLinkRig Rig;
    auto Store = Rig.StartNemba();
    auto Device = Store->Device();
    const qint32 Id = Store->CharIdOf(Param);
    QVERIFY(Id > 0);
    QVERIFY(Rig.WaitIdentified());
    // Removes the login and identification entries, so that the first entry is the write under
    // test.
    Store->ClearLog();

    Rig.Send(leCmd(QStringLiteral("W"), Id, quint16(Format), Value));
    QTRY_VERIFY_WITH_TIMEOUT(!Rig.ResultsOf(QStringLiteral("W")).isEmpty(), kWaitMs);
    QCOMPARE(Rig.ResultsOf(QStringLiteral("W")).first().Error, 0);
    // A log entry holds the operation, the characteristic number in hexadecimal and the bytes.
    QCOMPARE(Store->Log().first(), QStringLiteral("W %1 %2").arg(Id, 0, 16).arg(Written));
    QCOMPARE(Device->Param(Param), Stored);

    Rig.Send(leCmd(QStringLiteral("R"), Id, quint16(Format)));
    QTRY_VERIFY_WITH_TIMEOUT(!Rig.ResultsOf(QStringLiteral("R")).isEmpty(), kWaitMs);
    const TCmdData R = Rig.ResultsOf(QStringLiteral("R")).first();
    QCOMPARE(R.Error, 0);
    QCOMPARE(R.Answer, Stored);
    QCOMPARE(R.CharId, Id);

    Rig.Send(TCmdData(QStringLiteral("S")));
    QTRY_VERIFY_WITH_TIMEOUT(!Rig.ResultsOf(QStringLiteral("S")).isEmpty(), kWaitMs);
    QCOMPARE(Rig.ResultsOf(QStringLiteral("S")).first().Error, 0);
    // On Low Energy there is no "S" text to send: saving is a write of one zero byte to
    // characteristic 430300.
    QCOMPARE(Store->Log().last(), QStringLiteral("W 430300 00"));
    QCOMPARE(Device->SaveCount(), 1);
    QVERIFY(!Device->HasUnsavedWrites());
}

// The first four rows fail before anything is sent: the command has no Low Energy form, or the
// value does not fit, as 300 exceeds the 255 of a byte. The last two are sent, but the device does
// not confirm them.
void TestBTThread::leErrors_data()
{
    QTest::addColumn<QString>("Cmd");
    QTest::addColumn<QString>("Value");
    QTest::addColumn<bool>("Unconfirmed");
    QTest::addColumn<int>("Error");
    QTest::newRow("journal not carried (105)") << "J" << "" << false << int(LinkErr::UnknownCmd);
    QTest::newRow("monitoring not carried (105)") << "MK" << "" << false << int(LinkErr::UnknownCmd);
    QTest::newRow("list item 300 (106)") << "W" << "192,168,0,300" << false << int(LinkErr::BadValue);
    QTest::newRow("list item not a number (106)") << "W" << "192,168,x,1" << false << int(LinkErr::BadValue);
    QTest::newRow("write not confirmed (107)") << "W" << "10,0,0,1" << true << int(LinkErr::WriteFailed);
    QTest::newRow("save not confirmed (107)") << "S" << "" << true << int(LinkErr::WriteFailed);
}

void TestBTThread::leErrors()
{
    QFETCH(QString, Cmd);
    QFETCH(QString, Value);
    QFETCH(bool, Unconfirmed);
    QFETCH(int, Error);

    TLinkRig Rig;
    auto Store = Rig.StartNemba();
    auto Device = Store->Device();
    const QString Before = Device->Param(kServer);
    QVERIFY(Rig.WaitIdentified());
    Store->ClearLog();
    if (Unconfirmed)
        Store->SetUnconfirmedWrites(-1);

    // The characteristic and format of the address parameter are given with every row, though they
    // mean something for "W" only.
    Rig.Send(leCmd(Cmd, Store->CharIdOf(kServer), CmdFormat::Address, Value));
    QTRY_VERIFY_WITH_TIMEOUT(!Rig.ResultsOf(Cmd).isEmpty(), 4 * kWaitMs);
    const TCmdData R = Rig.ResultsOf(Cmd).first();
    QCOMPARE(R.Error, Error);
    QVERIFY(R.Answer.isEmpty());
    QCOMPARE(Device->Param(kServer), Before);
    // The unconfirmed rows do send a write, so an untouched log is demanded of the others alone.
    if (!Unconfirmed)
        QVERIFY2(Store->Log().isEmpty(), qPrintable(Store->Log().join(QLatin1Char('|'))));
    // None of these is a lost device: the link stays up.
    QCOMPARE(Rig.Thread->LinkState.load(), int(TBTThread::kLinkReady));
    QCOMPARE(Rig.Air->Connects(kLeAddr), 1);
}

void TestBTThread::leReadHangReconnects()
{
    TLinkRig Rig;
    auto Store = Rig.StartNemba();
    auto Device = Store->Device();
    QVERIFY(Rig.WaitIdentified());

    Store->SetReadsHang(true);
    Rig.Send(leCmd(QStringLiteral("R"), Store->CharIdOf(kPort), CmdFormat::Word));
    // The read that never completes counts as a lost device: down, then up again.
    QTRY_VERIFY_WITH_TIMEOUT(Rig.Air->Connects(kLeAddr) >= 2, kWaitMs);
    // Released after the second connect has begun. The login itself ends with a read, so as long
    // as reads hang no new session could become ready.
    Store->SetReadsHang(false);
    QTRY_VERIFY_WITH_TIMEOUT(!Rig.ResultsOf(QStringLiteral("R")).isEmpty(), 4 * kWaitMs);
    const TCmdData R = Rig.ResultsOf(QStringLiteral("R")).first();
    QCOMPARE(R.Error, 0);
    QCOMPARE(R.Answer, Device->Param(kPort));
    QVERIFY(Store->LoggedIn());
}

void TestBTThread::leMissingCharacteristicKeepsLink()
{
    TLinkRig Rig;
    auto Store = Rig.StartNemba();
    QVERIFY(Rig.WaitIdentified());
    // Makes sure of the test's own premise: if the simulated store ever gained this number, the
    // read below would succeed.
    QVERIFY(!Store->Has(0x123456));

    // A parameter this firmware does not have is no lost device.
    Rig.Send(leCmd(QStringLiteral("R"), 0x123456, CmdFormat::Word));
    QTRY_VERIFY_WITH_TIMEOUT(!Rig.ResultsOf(QStringLiteral("R")).isEmpty(), 4 * kWaitMs);
    QCOMPARE(Rig.ResultsOf(QStringLiteral("R")).first().Error, int(LinkErr::UnknownCmd));
    QCOMPARE(Rig.Thread->LinkState.load(), int(TBTThread::kLinkReady));
    QCOMPARE(Rig.Air->Connects(kLeAddr), 1);

    // The link still carries the parameters that are there.
    Rig.Results.clear();
    Rig.Send(leCmd(QStringLiteral("R"), Store->CharIdOf(kPort), CmdFormat::Word));
    QTRY_VERIFY_WITH_TIMEOUT(!Rig.ResultsOf(QStringLiteral("R")).isEmpty(), kWaitMs);
    QCOMPARE(Rig.ResultsOf(QStringLiteral("R")).first().Error, 0);
}

void TestBTThread::leDropReconnects()
{
    TLinkRig Rig;
    auto Store = Rig.StartNemba();
    QVERIFY(Rig.WaitIdentified());

    Rig.Air->DropLink(kLeAddr);
    // Back by itself: connected, logged in again and identified again.
    QTRY_VERIFY_WITH_TIMEOUT(Rig.ResultsOf(QStringLiteral("V")).size() >= 2, kWaitMs);
    QCOMPARE(Rig.Air->Connects(kLeAddr), 2);
    // One login read for each of the two connects: the login does not carry over to a new
    // connection.
    QCOMPARE(countOf(Store->Log(), QStringLiteral("R 430500")), 2);
}

// The count is stored low byte first: 2C 01 is 0x012C = 300, so 299 listed characteristics are one
// too few. An empty or zero count means that the number is not known yet, and the list is not
// complete however long it is.
void TestBTThread::serviceCount_data()
{
    QTest::addColumn<int>("Listed");
    QTest::addColumn<QByteArray>("Count");
    QTest::addColumn<bool>("Complete");
    QTest::newRow("two bytes, reached") << 300 << QByteArray::fromHex("2C01") << true;
    QTest::newRow("two bytes, short") << 299 << QByteArray::fromHex("2C01") << false;
    QTest::newRow("one byte, taken as it is") << 7 << QByteArray::fromHex("07") << true;
    QTest::newRow("one byte, short") << 6 << QByteArray::fromHex("07") << false;
    QTest::newRow("no count yet") << 50 << QByteArray() << false;
    QTest::newRow("zero") << 50 << QByteArray::fromHex("0000") << false;
}

void TestBTThread::serviceCount()
{
    QFETCH(int, Listed);
    QFETCH(QByteArray, Count);
    QFETCH(bool, Complete);
    QCOMPARE(TQtBtBackend::ListsAllCharacteristics(Listed, Count), Complete);
}

void TestBTThread::simStoreSeeded()
{
    auto Device = std::make_shared<TSimDevice>(DvcModel::NembaIII, QStringLiteral("900"), kPassword);
    TSimLeStore Store(Device);
    // Every schema parameter with a Low Energy number, plus the four reserved ones.
    QVERIFY(Store.Count() > 4);
    QVERIFY(TQtBtBackend::ListsAllCharacteristics(Store.Count(), Store.Value(kLeCharCount)));
    // Together with the check above this pins the stored count to the exact number: one
    // characteristic fewer is already incomplete.
    QVERIFY(!TQtBtBackend::ListsAllCharacteristics(Store.Count() - 1, Store.Value(kLeCharCount)));
    QCOMPARE(Store.ParamName(Store.CharIdOf(kPort)), kPort);
    // A fixed number guards the mapping itself. The round trip by name above would also succeed if
    // both directions were wrong in the same way.
    QCOMPARE(Store.CharIdOf(kPort), 0x601400);
    QCOMPARE(LeDecodeValue(Store.Value(Store.CharIdOf(kPort)), CmdFormat::Word), Device->Param(kPort));
    QCOMPARE(LeDecodeValue(Store.Value(kLeCharVersion), CmdFormat::Text), QStringLiteral("Nemba-III 1.00"));
    QVERIFY(!Store.Has(0x123456));
    QVERIFY(!Store.Write(0x123456, QByteArray(1, '\0')));
}

void TestBTThread::pairingConfirmation_data()
{
    QTest::addColumn<int>("Answer"); // 1 yes, 0 no, -1 none
    QTest::newRow("yes") << 1;
    QTest::newRow("no") << 0;
    QTest::newRow("time-out") << -1;
}

void TestBTThread::pairingConfirmation()
{
    QFETCH(int, Answer);

    TLinkRig Rig;
    Rig.Start();
    QTRY_VERIFY_WITH_TIMEOUT(Rig.Air->DiscoverySessions() >= 1, kWaitMs);
    QStringList Asked;
    TBTThread *T = Rig.Thread.get();
    // The rig as context brings the request to the test thread, and the answers go back as posted
    // calls, as they would from a user interface.
    connect(T, &TBTThread::SignPairingConfirmRequest, &Rig, [&Asked, T, Answer](const QString &Address, const QString &Pin) {
        Asked << Address + QLatin1Char('/') + Pin;
        // An answer for some other device, while this one waits, changes nothing.
        QMetaObject::invokeMethod(T, [T] { T->OnPairingAnswer(QStringLiteral("00:00:00:00:00:01"), true); },
                                  Qt::QueuedConnection);
        // With -1 no answer is given for the asked address, and the link decides by itself after
        // PairingAnswerMs, 600 ms here.
        if (Answer >= 0)
            QMetaObject::invokeMethod(T, [T, Address, Answer] { T->OnPairingAnswer(Address, Answer == 1); },
                                      Qt::QueuedConnection);
    });
    Rig.Air->RequestPairingConfirmation(kClassicAddr, QStringLiteral("123456"));

    QTRY_COMPARE_WITH_TIMEOUT(Rig.Air->PairingAnswers().size(), 1, kWaitMs);
    QCOMPARE(Asked, QStringList{kClassicAddr + QStringLiteral("/123456")});
    // No answer counts as a refusal. The foreign "yes" was posted first, so if it were accepted
    // the "no" and "time-out" rows would fail here.
    QCOMPARE(Rig.Air->PairingAnswers().first(), Answer == 1);
}

void TestBTThread::noAdapter()
{
    TLinkRig Rig;
    Rig.Air->SetAdapterValid(false);
    Rig.Air->AddClassic(deviceInfo(kClassicAddr, QStringLiteral("Ramsel42"), false), classicDevice(DvcModel::Ramsel));
    Rig.Start();
    QTRY_COMPARE_WITH_TIMEOUT(Rig.Thread->ModuleState(), int(TBTThread::kAdapterAbsent), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(Rig.ModuleChanges, 1, kWaitMs);
    // Selecting a device without an adapter is allowed but has no effect: no connect, no discovery
    // and not even a state saying that there is no link.
    Rig.Select(selection(DvcModel::Ramsel, kClassicAddr));
    QTest::qWait(kQuietMs);
    QCOMPARE(Rig.Air->DiscoverySessions(), 0);
    QCOMPARE(Rig.Air->Connects(kClassicAddr), 0);
    QVERIFY(Rig.States.isEmpty());

    Rig.Filters.SetDvcLink(DvcLinkUSB);
    // The restriction to USB takes precedence over the missing adapter in what ModuleState
    // reports.
    QCOMPARE(Rig.Thread->ModuleState(), int(TBTThread::kModuleUsbOnly));
}

void TestBTThread::idleSleeps_data()
{
    QTest::addColumn<int>("Case");
    QTest::newRow("nothing selected, between discoveries") << 0;
    QTest::newRow("linked and idle") << 1;
    QTest::newRow("a USB device selected") << 2;
    QTest::newRow("Bluetooth filtered out") << 3;
}

void TestBTThread::idleSleeps()
{
    QFETCH(int, Case);
    // The program's own periods (a keep-alive after 60 s, a retry after 3 s), with a
    // discovery every second to see three in the measured time.
    TBtTimings Times;
    Times.DiscoveryPauseMs = 1000;
    TLinkRig Rig{Times};
    if (Case == 1) {
        Rig.StartClassic(DvcModel::Ramsel, QStringLiteral("Ramsel42"));
        QVERIFY(Rig.WaitIdentified());
    } else {
        Rig.Start();
        QTRY_VERIFY_WITH_TIMEOUT(Rig.Air->DiscoverySessions() >= 1, kWaitMs);
        if (Case == 2)
            Rig.Select(selection(DvcModel::Ramsel, QStringLiteral("Ramsel"), kPassword, DvcLinkUSB));
        if (Case == 3)
            Rig.Filters.SetDvcLink(DvcLinkUSB);
    }
    // Lets the start, the connect or the change just made settle, so that its wake-ups are not
    // counted as idle ones.
    QTest::qWait(300);
    // The thread sleeps until something is due: a few wake-ups in 3 s, where a fixed turn
    // of 10 ms would make some 300.
    const qint64 Pid = QCoreApplication::applicationPid();
    const qint64 Before = ThreadWakeUps(Pid, "TBTThread");
    // The thread is looked up by its name, and a negative count would make the difference below
    // meaningless.
    QVERIFY(Before >= 0);
    const int Sessions = Rig.Air->DiscoverySessions();
    QTest::qWait(3000);
    const qint64 WakeUps = ThreadWakeUps(Pid, "TBTThread") - Before;
    // At most 15 wake-ups in 3 s leaves room for the three or so discoveries of the first case and
    // a few strays, and is far from the 300 of a fixed turn.
    QVERIFY2(WakeUps <= 15, qPrintable(QString::number(WakeUps)));
    // Sleeping is no sleeping through: the discovery still comes when it is due.
    if (Case == 0)
        QVERIFY(Rig.Air->DiscoverySessions() > Sessions);
    else
        QCOMPARE(Rig.Air->DiscoverySessions(), Sessions);
    if (Case == 1)
        QCOMPARE(Rig.Thread->LinkState.load(), int(TBTThread::kLinkReady));
}

// Without a backend factory the thread uses the real Qt Bluetooth backend. The test therefore
// depends on the machine having no adapter.
void TestBTThread::productionBackendWithoutAdapter()
{
    TDvcFilters Filters;
    auto Thread = std::make_unique<TBTThread>(&Filters);
    int Changes = 0;
    connect(Thread.get(), &TBTThread::SignModuleChanged, this, [&Changes] { ++Changes; });
    QElapsedTimer Clock;
    Clock.start();
    Thread->start();
    QTRY_COMPARE_WITH_TIMEOUT(Changes, 1, kWaitMs);
    QCOMPARE(Thread->AdapterState.load(), int(TBTThread::kAdapterAbsent));
    QCOMPARE(Thread->ModuleState(), int(TBTThread::kAdapterAbsent));
    QVERIFY(Clock.elapsed() < TBtTimings::kWaitMs);
    // The thread registers itself in the global BTThread pointer and takes itself out when
    // destroyed, which is checked at the end of the test.
    QVERIFY(BTThread == Thread.get());

    // Idle, not spinning: the process's CPU time stays well below the wall time.
    const std::clock_t CpuBefore = std::clock();
    Clock.restart();
    QTest::qWait(kQuietMs);
    // std::clock counts the processor time of the whole process, the waiting test thread included.
    // Over the 800 ms of the wait, less than 400 ms may be used; a thread spinning without a pause
    // would use nearly all of it.
    const double CpuMs = double(std::clock() - CpuBefore) * 1000.0 / CLOCKS_PER_SEC;
    QVERIFY2(CpuMs < 0.5 * double(Clock.elapsed()), qPrintable(QString::number(CpuMs)));
    Clock.restart();
    Thread.reset();
    QVERIFY(Clock.elapsed() < TBtTimings::kWaitMs);
    QVERIFY(BTThread == nullptr);
}

// Creates a QCoreApplication, which gives the tests the event loop that their queued signals and
// posted calls need, without requiring a display.
QTEST_GUILESS_MAIN(TestBTThread)
#include "tst_btthread.moc"
