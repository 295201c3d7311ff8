// The USB link thread against simulated devices: the in-process ports for the link's own
// logic, a real pseudo-terminal through the serial port where the port's timing matters.
#include "link/ComPortWin.h"
#include "link/MetaTypes.h"
#include "link/PortFault.h"
#include "link/USBThread.h"
#include "model/Catalogues.h"
#include "tools/devsim/PtyServer.h"
#include "tools/devsim/SimDevice.h"
#include "tools/devsim/SimPorts.h"

#include <QElapsedTimer>
#include <QSerialPort>
#include <QMutex>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>

namespace {

// Drives a running TUSBThread by queued signals and checks both ends of it: what it reports to the
// test and which frames the simulated device received. A test prepares the device, ports and
// filters, then calls startLink, which wires the signals and starts the thread. The link's reports
// are queued back into plain lists, which grow while a wait runs the event loop. cleanup ends the
// link before it drops what the link was using, then empties the lists for the next test or data
// row.
constexpr int kWaitMs = 8000;      ///< longest any awaited event may take here
constexpr int kQuietMs = 1200;     ///< how long nothing must happen for a "never" check
// Handed to the link by startLink. The busy tests expect nine frames for one command, and all of
// them have to fit into kWaitMs.
constexpr int kTestBusyPauseMs = 5;
// selectFound selects with this password whatever the device was built with, so a test gets a
// session under a wrong key by giving its device another one.
const QString kPassword = QStringLiteral("1234");
const QString kSerial = QStringLiteral("42");

/// Lets the link own a port object while the test keeps the simulated ports.
class TPortRef : public TComPort {
public:
    // The link owns and destroys this wrapper, while the shared pointer keeps the simulated ports
    // alive. A test can so still read OpenAttempts or OpenIndex, whatever the link has done with
    // its port object.
    explicit TPortRef(std::shared_ptr<TSimPorts> P)
        : Ports(std::move(P))
    {
    }
    // The calls go straight through to the simulated ports. MayFind is not among them, so the
    // answer of TComPort stands unless a subclass such as TListedPortRef gives its own.
    bool Open() override { return Ports->Open(); }
    void Close() override { Ports->Close(); }
    QString Exchange(const QString &Text, bool ShortWait) override { return Ports->Exchange(Text, ShortWait); }
    bool IsReady() override { return Ports->IsReady(); }
    bool IsSupported() override { return Ports->IsSupported(); }

private:
    std::shared_ptr<TSimPorts> Ports;
};

/// A port that knows whether any port is worth trying, as the real one learns it from the
/// system's port list.
class TListedPortRef : public TPortRef {
public:
    // The flag is shared with the test, which changes it while the link is running; hence an
    // atomic held by both sides.
    TListedPortRef(std::shared_ptr<TSimPorts> P, std::shared_ptr<std::atomic<bool>> AnyListed)
        : TPortRef(std::move(P))
        , Listed(std::move(AnyListed))
    {
    }
    bool MayFind() override { return Listed->load(); }

private:
    std::shared_ptr<std::atomic<bool>> Listed;
};

/// Frames a device received, each with the time it came (ms since the log started). The
/// record is shared with the device's logger, which may outlive the test function.
class TTimedLog {
public:
    // Call it before the device gets any frames that matter: earlier ones are not recorded, and
    // the times count from here.
    void Attach(TSimDevice &Device)
    {
        // The logger captures the shared record and not this object, so a line logged after the
        // TTimedLog is gone still has somewhere to go.
        auto S = State;
        S->Clock.start();
        Device.SetLogger([S](const QString &Line) {
            // Other log lines, the device's replies among them, are left out; the record holds
            // requests only.
            if (!Line.startsWith(QLatin1String("<- #")))
                return;
            // Cuts the four characters of "<- #". A logged "<- #FR\r", with the carriage return
            // shown as a backslash and an r, becomes "FR\r" here and "FR" after the chop.
            QString Frame = Line.mid(4);
            Frame.chop(2); // the shown "\r"
            // The device logs from whichever thread serves it while the test may be reading, so
            // both sides take this lock.
            QMutexLocker L(&S->Mutex);
            S->Seen << qMakePair(Frame, S->Clock.elapsed());
        });
    }
    QList<QPair<QString, qint64>> Frames() const
    {
        // The list is copied under the lock, so the caller can walk its copy while further frames
        // come in.
        QMutexLocker L(&State->Mutex);
        return State->Seen;
    }

private:
    struct TState {
        QElapsedTimer Clock;
        QMutex Mutex;
        QList<QPair<QString, qint64>> Seen;
    };
    // Created with the log, so Frames gives an empty list when nothing was attached yet.
    std::shared_ptr<TState> State = std::make_shared<TState>();
};

} // namespace

// QtTest runs the private slots as tests, once per row where a matching _data slot exists, with
// cleanup after each run. The helpers further down are plain private methods and so are not taken
// for tests. The signals are the test's way into the link: startLink connects them queued, and the
// link handles them in its own thread in the order they were emitted.
class TestUSBThread : public QObject {
    Q_OBJECT

signals:
    void SignSendCmd(TCmdData C);
    void SignSetDvcConnect(TDvcSelInfo DI);
    void SignClearDvcConnect();
    void SignNewKey(TDvcSelInfo DI);

private slots:
    void initTestCase();
    void cleanup();

    void announcesFoundAndGoneDevice_data();
    void announcesFoundAndGoneDevice();
    void noSerialSupportProbesNothing();
    void selectedPelkanIsIdentifiedThenKeptAlive();
    void commandsIgnoredWhileBluetoothSelected();
    void clearSendsQueuedWritesOnly();
    void stopSendsCloseOnlyWhenLinked_data();
    void stopSendsCloseOnlyWhenLinked();
    void bluetoothOnlyHidesDevice();
    void nothingToTryWaitsForPortListChange();
    void bluetoothOnlyLetsLinkedDeviceGo();
    void deviceTypeFilter_data();
    void deviceTypeFilter();
    void unplugDuringCommandAndBack();
    void replyCutByHangUpIsLostNotAValue_data();
    void replyCutByHangUpIsLostNotAValue();
    void pluggedDeviceIsAnnouncedWithinASecond();
    void busyIsRetriedEightTimes_data();
    void busyIsRetriedEightTimes();
    void refusalsGiveTheirStates_data();
    void refusalsGiveTheirStates();
    void deviceErrorKeepsTheLink();
    void refusedKeyEndsTheSessionUntilSelectedAgain();
    void stopAfterRefusedKeyEndsWithoutClose();
    void newKeyGoesOnWithTheSession();
    void monitoringPollsUntilEnded();
    void portHeldByAnotherProgramIsReportedBusy();

private:
    /// Starts a link over the in-process ports, or over the given port names (pty).
    void startLink(const QStringList &PtyNames = QStringList());
    // The wait processes events, and that is what lets the queued reports of the link arrive.
    // After a plain sleep the lists would still be as they were.
    bool waitFor(const std::function<bool()> &Cond, int Ms = kWaitMs) { return QTest::qWaitFor(Cond, Ms); }
    /// A Pelkan with that password and "TST" = 5 behind the in-process ports, and the link.
    void startWithPelkan(const QString &Password);
    // Looks at the newest announcement only: a device found and then gone again does not satisfy
    // it.
    bool waitFound(int Type);
    // Any earlier result of that command satisfies it too. To wait for a new one, clear Results
    // before sending.
    bool waitResult(const QString &Cmd);
    /// Selects the found device of the model, as the selection screen does, and waits
    /// for its "V" result.
    bool selectFound(int Type);
    /// The Pelkan of startWithPelkan selected with a password it does not have, identified;
    /// an empty record when it was not.
    TDvcSelInfo selectWithWrongKey();
    int countFrames(TSimDevice &Device, const QString &Prefix) const;
    TCmdData lastResult(const QString &Cmd) const;

    std::shared_ptr<TSimPorts> Ports;
    std::shared_ptr<TSimDevice> Device;
    std::unique_ptr<TPtyServer> Server;
    std::unique_ptr<QTemporaryDir> Dir;
    // The link is given the address of this object, so it has to outlive Link. The order of the
    // members sees to that on destruction, and cleanup by resetting Link first. Tests also change
    // it while the link runs.
    TDvcFilters Filters;
    // Context of the connections that fill the lists below. It lives in the test's thread, so
    // their lambdas run there and the lists need no lock.
    std::unique_ptr<QObject> Receiver;
    std::unique_ptr<TUSBThread> Link;
    TUSBThread::TPortFactory CustomFactory; ///< when set, the port startLink gives the link

    QList<TCmdData> Results;
    QList<TDvcSelInfo> Devices;
    QList<int> States;
    int ModuleChanges = 0;
};

void TestUSBThread::initTestCase()
{
    // Queued connections copy their arguments through the meta-type system, so the types are
    // registered before the first startLink makes any.
    RegisterMetaTypes();
}

void TestUSBThread::cleanup()
{
    // The link goes first, while the ports, the device and the filters it may still use for its
    // closing command are there. Receiver follows, taking with it the reports still queued to it,
    // which would otherwise land in the lists of the next test.
    Link.reset();
    Receiver.reset();
    Server.reset();
    Dir.reset();
    Device.reset();
    Ports.reset();
    // Filters is one object for the whole run and not rebuilt like the others, so the settings a
    // test made are put back here, after the link that read them has gone.
    Filters.SetDvcType(0);
    Filters.SetDvcLink(0);
    CustomFactory = TUSBThread::TPortFactory();
    Results.clear();
    Devices.clear();
    States.clear();
    ModuleChanges = 0;
}

void TestUSBThread::startLink(const QStringList &PtyNames)
{
    // A factory set by the test wins over both defaults. Without one, empty PtyNames means the
    // in-process ports, and names mean the real serial port class limited to those names.
    TUSBThread::TPortFactory Factory = CustomFactory;
    if (!Factory && PtyNames.isEmpty()) {
        // The factory holds its own reference to the ports, not this object. Ports must therefore
        // be set before startLink is called; a later assignment would not reach the link.
        auto P = Ports;
        Factory = [P] { return std::unique_ptr<TComPort>(new TPortRef(P)); };
    } else if (!Factory) {
        Factory = [PtyNames] { return std::unique_ptr<TComPort>(new TComPortWin(PtyNames)); };
    }
    Link = std::make_unique<TUSBThread>(&Filters, Factory);
    // Constructing the link also sets the global USBThread; stopSendsCloseOnlyWhenLinked checks
    // that destroying it clears the pointer again.
    QCOMPARE(USBThread, Link.get());
    Link->SetBusyPauseMs(kTestBusyPauseMs);

    // A new receiver for each link, so connections and pending reports of an earlier one cannot
    // reach this test.
    Receiver = std::make_unique<QObject>();
    QObject *R = Receiver.get();
    connect(Link.get(), &TUSBThread::SignCmdResult, R, [this](TCmdData C) { Results << C; }, Qt::QueuedConnection);
    connect(Link.get(), &TUSBThread::SignAddDevice, R, [this](TDvcSelInfo DI) { Devices << DI; }, Qt::QueuedConnection);
    connect(Link.get(), &TUSBThread::SignDvcStateChanged, R, [this](int S) { States << S; }, Qt::QueuedConnection);
    connect(Link.get(), &TUSBThread::SignModuleChanged, R, [this] { ++ModuleChanges; }, Qt::QueuedConnection);
    // The commands are queued as well, so a slot of the link runs when its thread gets to the
    // event, not inside the emit. A test has to wait for the effect.
    connect(this, &TestUSBThread::SignSendCmd, Link.get(), &TUSBThread::OnSendCmd, Qt::QueuedConnection);
    connect(this, &TestUSBThread::SignSetDvcConnect, Link.get(), &TUSBThread::OnSetDvcConnect, Qt::QueuedConnection);
    connect(this, &TestUSBThread::SignClearDvcConnect, Link.get(), &TUSBThread::OnClearDvcConnect, Qt::QueuedConnection);
    connect(this, &TestUSBThread::SignNewKey, Link.get(), &TUSBThread::OnNewKey, Qt::QueuedConnection);
    // Started after the wiring above, since the link may report its module state or a device at
    // once, and a signal emitted with nothing connected is lost.
    Link->start();
}

// Password is what the device holds, not what the link is told. With "9999" here and a selectFound
// after it, the session runs under the wrong key.
void TestUSBThread::startWithPelkan(const QString &Password)
{
    Ports = std::make_shared<TSimPorts>();
    Device = std::make_shared<TSimDevice>(DvcModel::Pelkan, kSerial, Password);
    // Set before the link starts, so the device has its value by the time it can be found.
    Device->SetParam(QStringLiteral("TST"), QStringLiteral("5"));
    Ports->AddDevice(Device);
    startLink();
}

bool TestUSBThread::waitFound(int Type)
{
    return waitFor([&] {
        return !Devices.isEmpty() && Devices.last().DvcType == Type && Devices.last().State == DvcPresence::Found;
    });
}

bool TestUSBThread::waitResult(const QString &Cmd)
{
    return waitFor([&] { return std::any_of(Results.begin(), Results.end(), [&](const TCmdData &C) { return C.Cmd == Cmd; }); });
}

bool TestUSBThread::selectFound(int Type)
{
    if (!waitFound(Type))
        return false;
    // The record goes back as the link announced it, with only the password added, so model,
    // number and address match the device found.
    TDvcSelInfo DI = Devices.last();
    DI.Password = kPassword;
    emit SignSetDvcConnect(DI);
    // No test here sends "V" itself: the link identifies a device it has been told to use, and
    // this result shows that the selection took effect. The result counts whatever its Error, so a
    // wrong password can pass here and show up later.
    return waitResult(QStringLiteral("V"));
}

int TestUSBThread::countFrames(TSimDevice &D, const QString &Prefix) const
{
    // Counts from the last ClearLog on. The prefix has to be picked with care: "V " with its space
    // matches the identification command but not the bare "V" of a probe, and "R" does not match
    // "FR".
    const QStringList Frames = D.Requests();
    return int(std::count_if(Frames.begin(), Frames.end(), [&](const QString &F) { return F.startsWith(Prefix); }));
}

TCmdData TestUSBThread::lastResult(const QString &Cmd) const
{
    // Searched from the end, so a repeated command gives its newest result. With none, the record
    // returned has an empty Cmd, which the tests use to show that nothing was reported.
    for (int I = Results.size() - 1; I >= 0; --I)
        if (Results.at(I).Cmd == Cmd)
            return Results.at(I);
    return TCmdData();
}

void TestUSBThread::announcesFoundAndGoneDevice_data()
{
    QTest::addColumn<int>("Model");
    QTest::addColumn<QString>("Name");
    QTest::addColumn<QString>("Number");
    QTest::newRow("Pelkan") << int(DvcModel::Pelkan) << QStringLiteral("Pelkan") << kSerial;
    // This model reports no serial number.
    QTest::newRow("Tivor-II") << int(DvcModel::TivorII) << QStringLiteral("Tivor-II") << QString();
}

void TestUSBThread::announcesFoundAndGoneDevice()
{
    QFETCH(int, Model);
    QFETCH(QString, Name);
    QFETCH(QString, Number);

    Ports = std::make_shared<TSimPorts>();
    Device = std::make_shared<TSimDevice>(Model, kSerial, kPassword);
    // The silent port comes before the device's, so the link finds the device only if it goes on
    // past a port that gives no answer.
    Ports->AddSilentPort();
    Ports->AddDevice(Device);
    startLink();

    QVERIFY(waitFound(Model));
    const TDvcSelInfo Found = Devices.last();
    QCOMPARE(Found.Link, DvcLinkUSB);
    QCOMPARE(Found.Address, Name);
    QCOMPARE(Found.Number, Number);
    // The serial number is asked for with "FR" only where the model has one. For Tivor-II the
    // expected number is empty, so the count must be 0; for Pelkan it must be above 0.
    QCOMPARE(countFrames(*Device, QStringLiteral("FR")) > 0, !Number.isEmpty());
    QCOMPARE(Found.Pairing, 0);
    QVERIFY(Found.Uuid.isEmpty());
    QCOMPARE(Found.DvcClass, 0u);
    QCOMPARE(Link->ModuleState.load(), TUSBThread::kModulePresent);
    QCOMPARE(ModuleChanges, 1);

    Device->SetPlugged(false);
    QVERIFY(waitFor([&] { return Devices.last().State == DvcPresence::Gone; }));
    QCOMPARE(Devices.last().Address, Name);
    QCOMPARE(Devices.last().DvcType, Model);
    // One announcement for found and one for gone: probes that meet the same device again in
    // between add nothing.
    QCOMPARE(Devices.size(), 2);
    // Nothing was selected, so no state is reported for the loss.
    QVERIFY(States.isEmpty());
}

void TestUSBThread::noSerialSupportProbesNothing()
{
    Ports = std::make_shared<TSimPorts>();
    Ports->AddDevice(std::make_shared<TSimDevice>(DvcModel::Pelkan, kSerial, kPassword));
    Ports->SetSupported(false);
    startLink();

    QVERIFY(waitFor([&] { return ModuleChanges == 1; }));
    QCOMPARE(Link->ModuleState.load(), TUSBThread::kModuleAbsent);
    // The missing support has been reported by now; this wait gives a link that probed all the
    // same the time to show it.
    QTest::qWait(kQuietMs);
    QCOMPARE(Ports->OpenAttempts(), 0);
    QVERIFY(Devices.isEmpty());
    QCOMPARE(ModuleChanges, 1);
}

void TestUSBThread::selectedPelkanIsIdentifiedThenKeptAlive()
{
    Device = std::make_shared<TSimDevice>(DvcModel::Pelkan, kSerial, kPassword);
    // Attached before the server starts, so the log covers the first probe too.
    TTimedLog Log;
    Log.Attach(*Device);
    Dir = std::make_unique<QTemporaryDir>();
    Server = std::make_unique<TPtyServer>(Device, Dir->filePath(QStringLiteral("usb")));
    QVERIFY(Server->Start());
    startLink({Server->LinkPath()});

    QVERIFY(selectFound(DvcModel::Pelkan));
    QCOMPARE(lastResult(QStringLiteral("V")).Answer, QStringLiteral("Pelkan 1.00"));
    QCOMPARE(lastResult(QStringLiteral("V")).Error, 0);

    // Two keep-alive rounds after the identification.
    QVERIFY(waitFor([&] { return countFrames(*Device, QStringLiteral("Y")) >= 2; }, 12000));
    const auto Frames = Log.Frames();
    int Command = -1;
    // Runs to the end without a break, so Command ends up at the last "V ", the identification
    // that the rounds are counted from.
    for (int I = 0; I < Frames.size(); ++I)
        if (Frames.at(I).first == QLatin1String("V "))
            Command = I;
    QVERIFY(Command >= 0);
    const QStringList Round{QStringLiteral("V"), QStringLiteral("FR"), QStringLiteral("Y")};
    // Two rounds of three frames follow the command, so its own index plus 6 must exist. With
    // Command at 4, the rounds are at 5 to 7 and 8 to 10.
    QVERIFY(Frames.size() >= Command + 7);
    qint64 Last = Frames.at(Command).second;
    for (int R = 0; R < 2; ++R) {
        const int First = Command + 1 + 3 * R;
        for (int K = 0; K < 3; ++K)
            QCOMPARE(Frames.at(First + K).first, Round.at(K));
        // The pause runs from the last frame before the round to its first frame. Two pauses may
        // each come close to 6 s, which is why the wait above allows 12 s instead of kWaitMs.
        const qint64 Gap = Frames.at(First).second - Last;
        QVERIFY2(Gap >= 2000 && Gap < 6000, qPrintable(QString::number(Gap)));
        // The next pause counts from this round's "Y", so the time the round itself takes is not
        // part of it.
        Last = Frames.at(First + 2).second;
    }
    // The keep-alive's result is never reported.
    QVERIFY(lastResult(QStringLiteral("Y")).Cmd.isEmpty());
    QCOMPARE(States.last(), DvcStat::Ok);
}

void TestUSBThread::commandsIgnoredWhileBluetoothSelected()
{
    Ports = std::make_shared<TSimPorts>();
    Device = std::make_shared<TSimDevice>(DvcModel::Pelkan, kSerial, kPassword);
    Ports->AddDevice(Device);
    startLink();
    QVERIFY(waitFound(DvcModel::Pelkan));

    // Same model, number and password as the device on USB: only Link differs, so that field alone
    // must keep the USB link away from it.
    TDvcSelInfo Bt;
    Bt.DvcType = DvcModel::Pelkan;
    Bt.Link = DvcLinkBT;
    Bt.Address = QStringLiteral("00:11:22:33:44:55");
    Bt.Number = kSerial;
    Bt.Password = kPassword;
    emit SignSetDvcConnect(Bt);
    // Emitted after the selection and queued to the same object, so the link sees the selection
    // first and the read under it.
    emit SignSendCmd(TCmdData(QStringLiteral("R"), QStringLiteral("ZBR-1")));
    QTest::qWait(kQuietMs);

    QCOMPARE(countFrames(*Device, QStringLiteral("R")), 0);
    QCOMPARE(countFrames(*Device, QStringLiteral("V ")), 0);
    QVERIFY(Results.isEmpty());
}

void TestUSBThread::clearSendsQueuedWritesOnly()
{
    Ports = std::make_shared<TSimPorts>();
    Device = std::make_shared<TSimDevice>(DvcModel::Pelkan, kSerial, kPassword);
    Device->SetParam(QStringLiteral("TST"), QStringLiteral("1"));
    Ports->AddDevice(Device);
    startLink();
    QVERIFY(selectFound(DvcModel::Pelkan));
    // Drops the frames of finding and identifying, so the counts below cover only what the clear
    // lets out.
    Device->ClearLog();
    const int Announced = Devices.size();

    TCmdData W(QStringLiteral("W"), QStringLiteral("TST"));
    W.Value = QStringLiteral("7");
    const TCmdData R(QStringLiteral("R"), QStringLiteral("TST"));
    // All three in one turn of the link, as when the user unlinks with commands queued.
    TUSBThread *L = Link.get();
    // The lambda is a single event in the link's thread. Three separate signals could let the link
    // send the read before the clear arrived, and the test would then depend on timing.
    QMetaObject::invokeMethod(L, [L, W, R] {
        L->OnSendCmd(W);
        L->OnSendCmd(R);
        L->OnClearDvcConnect();
    }, Qt::QueuedConnection);

    // Letting go of the selection announces the device as gone, and the next probe announces it as
    // found, free to be selected again.
    QVERIFY(waitFor([&] { return Devices.size() >= Announced + 2; }));
    QCOMPARE(Devices.at(Announced).State, DvcPresence::Gone);
    QCOMPARE(Devices.at(Announced + 1).State, DvcPresence::Found);
    QCOMPARE(countFrames(*Device, QStringLiteral("W $")), 1);
    QCOMPARE(countFrames(*Device, QStringLiteral("R")), 0);
    // The device has taken the value, so the write was complete and readable and not merely sent
    // before the session ended.
    QCOMPARE(Device->Param(QStringLiteral("TST")), QStringLiteral("7"));
    QCOMPARE(lastResult(QStringLiteral("W")).Error, 0);
    QVERIFY(lastResult(QStringLiteral("R")).Cmd.isEmpty());

    // Nothing is selected any more: commands are dropped.
    emit SignSendCmd(R);
    QTest::qWait(300);
    QCOMPARE(countFrames(*Device, QStringLiteral("R")), 0);
}

void TestUSBThread::stopSendsCloseOnlyWhenLinked_data()
{
    QTest::addColumn<bool>("Select");
    QTest::addColumn<bool>("Unplug");
    QTest::addColumn<bool>("SilentAtClose");
    QTest::addColumn<bool>("ExpectClose");
    QTest::newRow("linked and selected") << true << false << false << true;
    QTest::newRow("linked, no answer to the close") << true << false << true << true;
    // The session was selected but its device is no longer there, so there is nobody to send the
    // close to.
    QTest::newRow("selected, device gone") << true << true << false << false;
    QTest::newRow("linked, nothing selected") << false << false << false << false;
}

void TestUSBThread::stopSendsCloseOnlyWhenLinked()
{
    QFETCH(bool, Select);
    QFETCH(bool, Unplug);
    QFETCH(bool, SilentAtClose);
    QFETCH(bool, ExpectClose);

    Ports = std::make_shared<TSimPorts>();
    Device = std::make_shared<TSimDevice>(DvcModel::Pelkan, kSerial, kPassword);
    Ports->AddDevice(Device);
    startLink();
    if (Select)
        QVERIFY(selectFound(DvcModel::Pelkan));
    else
        QVERIFY(waitFound(DvcModel::Pelkan));
    if (Unplug) {
        Device->SetPlugged(false);
        emit SignSendCmd(TCmdData(QStringLiteral("R"), QStringLiteral("TST")));
        // The link must have noticed the loss before it is stopped; until then it still counts as
        // linked and would try to close.
        QVERIFY(waitFor([&] { return Devices.last().State == DvcPresence::Gone; }));
    }
    // Only now, after the selection: a device that answers nothing could not have been found in
    // the first place.
    if (SilentAtClose)
        Device->SetNoAnswer(-1);
    Device->ClearLog();

    QElapsedTimer T;
    T.start();
    // Destroying the link stops its thread, so the log can be counted right after without waiting.
    Link.reset();
    QVERIFY(USBThread == nullptr);
    // Sent, and only once: an unanswered close does not keep the program from ending.
    QCOMPARE(countFrames(*Device, QStringLiteral("D")), ExpectClose ? 1 : 0);
    // Frames and closes are counted apart. In the silent row the "D" arrives once but the device
    // does not act on it, so one frame goes with a CloseCount of 0.
    QCOMPARE(Device->CloseCount(), ExpectClose && !SilentAtClose ? 1 : 0);
    // Without a close to send nothing is waited for, not even one reply.
    if (!ExpectClose)
        QVERIFY2(T.elapsed() < TComPortWin::kLongIdleMs, qPrintable(QString::number(T.elapsed())));
}

void TestUSBThread::bluetoothOnlyHidesDevice()
{
    Ports = std::make_shared<TSimPorts>();
    Ports->AddDevice(std::make_shared<TSimDevice>(DvcModel::Pelkan, kSerial, kPassword));
    // Set before the start, so not even the first probe may open a port.
    Filters.SetDvcLink(DvcLinkBT);
    startLink();

    QTest::qWait(kQuietMs);
    QVERIFY(Devices.isEmpty());
    QCOMPARE(Ports->OpenAttempts(), 0);

    // Changed under a running link, which has to take up the new value without a restart.
    Filters.SetDvcLink(DvcLinkAuto);
    QVERIFY(waitFound(DvcModel::Pelkan));
}

void TestUSBThread::nothingToTryWaitsForPortListChange()
{
    Ports = std::make_shared<TSimPorts>();
    Ports->AddDevice(std::make_shared<TSimDevice>(DvcModel::Pelkan, kSerial, kPassword));
    auto Listed = std::make_shared<std::atomic<bool>>(false);
    auto P = Ports;
    // Ports that can be opened but are not listed: without the override of MayFind the link would
    // find the device at once.
    CustomFactory = [P, Listed] { return std::unique_ptr<TComPort>(new TListedPortRef(P, Listed)); };
    startLink();

    // No port worth trying: no probe opens anything, however long the link idles.
    QTest::qWait(kQuietMs);
    QCOMPARE(Ports->OpenAttempts(), 0);
    QVERIFY(Devices.isEmpty());

    // The real port hears of a new port through an event in the link thread; any event
    // wakes the link, which then probes at once.
    *Listed = true;
    QElapsedTimer T;
    T.start();
    // The event does nothing by itself. Its arrival is what counts, as it ends the link's idle
    // wait.
    QMetaObject::invokeMethod(Link.get(), [] {}, Qt::QueuedConnection);
    QVERIFY(waitFound(DvcModel::Pelkan));
    QVERIFY2(T.elapsed() < 1000, qPrintable(QString::number(T.elapsed())));
}

void TestUSBThread::bluetoothOnlyLetsLinkedDeviceGo()
{
    Ports = std::make_shared<TSimPorts>();
    Device = std::make_shared<TSimDevice>(DvcModel::Pelkan, kSerial, kPassword);
    Ports->AddDevice(Device);
    startLink();
    QVERIFY(selectFound(DvcModel::Pelkan));
    const int Announced = Devices.size();
    // Emptied so that the first result after the return must be the new identification and not the
    // old one.
    Results.clear();

    Filters.SetDvcLink(DvcLinkBT);
    QVERIFY(waitFor([&] { return Devices.size() > Announced; }));
    QCOMPARE(Devices.last().State, DvcPresence::Gone);
    QVERIFY(waitFor([&] { return !States.isEmpty() && States.last() == DvcStat::NoLink; }));
    // The port itself is closed too, not just hidden from the user.
    QCOMPARE(Ports->OpenIndex(), -1);
    // Queued meanwhile, sent once the filter lets USB in again.
    emit SignSendCmd(TCmdData(QStringLiteral("R"), QStringLiteral("TST")));
    QTest::qWait(kQuietMs);
    QCOMPARE(countFrames(*Device, QStringLiteral("R ")), 0);

    // The selection has outlived the filter: nothing is selected again here, and yet the waiting
    // read is served.
    Filters.SetDvcLink(DvcLinkUSB);
    QVERIFY(waitResult(QStringLiteral("R")));
    QCOMPARE(Devices.last().State, DvcPresence::Found);
    // Identified again before the waiting read.
    QCOMPARE(Results.first().Cmd, QStringLiteral("V"));
}

void TestUSBThread::deviceTypeFilter_data()
{
    QTest::addColumn<int>("Filter");
    QTest::addColumn<bool>("Shown");
    QTest::newRow("all models") << int(DvcModel::None) << true;
    QTest::newRow("this model") << int(DvcModel::Pelkan) << true;
    QTest::newRow("another model") << int(DvcModel::Ramsel) << false;
}

void TestUSBThread::deviceTypeFilter()
{
    QFETCH(int, Filter);
    QFETCH(bool, Shown);

    Ports = std::make_shared<TSimPorts>();
    Ports->AddDevice(std::make_shared<TSimDevice>(DvcModel::Pelkan, kSerial, kPassword));
    Filters.SetDvcType(Filter);
    startLink();

    if (Shown) {
        QVERIFY(waitFound(DvcModel::Pelkan));
        return;
    }
    QTest::qWait(kQuietMs);
    // The model is known only after asking, so the ports are still opened, unlike under the
    // Bluetooth-only filter, where OpenAttempts stays 0.
    QVERIFY(Ports->OpenAttempts() > 0);
    QVERIFY(Devices.isEmpty());
}

void TestUSBThread::unplugDuringCommandAndBack()
{
    Device = std::make_shared<TSimDevice>(DvcModel::Pelkan, kSerial, kPassword);
    Device->SetParam(QStringLiteral("TST"), QStringLiteral("5"));
    Dir = std::make_unique<QTemporaryDir>();
    Server = std::make_unique<TPtyServer>(Device, Dir->filePath(QStringLiteral("usb")));
    QVERIFY(Server->Start());
    startLink({Server->LinkPath()});
    QVERIFY(selectFound(DvcModel::Pelkan));
    const int Announced = Devices.size();
    Results.clear();
    States.clear();

    // Unplugged before the read is sent, so that read is the command that runs into the missing
    // device.
    Server->Unplug();
    emit SignSendCmd(TCmdData(QStringLiteral("R"), QStringLiteral("TST")));
    QVERIFY(waitFor([&] { return Devices.size() > Announced; }));
    QCOMPARE(Devices.last().State, DvcPresence::Gone);
    QVERIFY(waitFor([&] { return !States.isEmpty() && States.last() == DvcStat::NoLink; }));
    // The read waits for the device instead of failing at once.
    QVERIFY(Results.isEmpty());

    // From here the log would show only what follows the return of the device.
    Device->ClearLog();
    Server->Plug();
    QVERIFY(waitFor([&] { return Devices.size() > Announced + 1; }));
    QCOMPARE(Devices.last().State, DvcPresence::Found);
    QVERIFY(waitResult(QStringLiteral("R")));
    // Identified again before the read that waited.
    QVERIFY(waitResult(QStringLiteral("V")));
    QCOMPARE(Results.first().Cmd, QStringLiteral("V"));
    const TCmdData Read = lastResult(QStringLiteral("R"));
    QCOMPARE(Read.Error, 0);
    QCOMPARE(Read.Answer, QStringLiteral("5"));
    // The send into the pulled port was the first attempt and the one after the new identification
    // the second, so the result tells that the command was repeated.
    QCOMPARE(Read.Attempt, 2);
    QCOMPARE(States.last(), DvcStat::Ok);
}

void TestUSBThread::replyCutByHangUpIsLostNotAValue_data()
{
    QTest::addColumn<bool>("Pty");
    QTest::newRow("pseudo-terminal") << true;
    QTest::newRow("in-process port") << false;
}

void TestUSBThread::replyCutByHangUpIsLostNotAValue()
{
    QFETCH(bool, Pty);
    Device = std::make_shared<TSimDevice>(DvcModel::Pelkan, kSerial, kPassword);
    Device->SetParam(QStringLiteral("TST"), QStringLiteral("123"));
    if (Pty) {
        Dir = std::make_unique<QTemporaryDir>();
        Server = std::make_unique<TPtyServer>(Device, Dir->filePath(QStringLiteral("usb")));
        QVERIFY(Server->Start());
        startLink({Server->LinkPath()});
    } else {
        Ports = std::make_shared<TSimPorts>();
        Ports->AddDevice(Device);
        startLink();
    }
    QVERIFY(selectFound(DvcModel::Pelkan));
    const int Announced = Devices.size();
    Results.clear();

    // "#12" of "#123" reaches the link, then the plug is pulled.
    TSimByteFault F;
    // The reply loses its line end and the line drops straight after, so the link holds text that
    // looks like a shorter value. Taking it would report 12 for a parameter that is 123.
    F.NoEnd = true;
    F.HangUp = true;
    // One reply only, and only to "R": the identification after the return is undisturbed and the
    // repeated read gets its whole value.
    F.Replies = 1;
    F.Cmd = QStringLiteral("R");
    Device->SetByteFault(F);
    emit SignSendCmd(TCmdData(QStringLiteral("R"), QStringLiteral("TST")));
    QVERIFY(waitFor([&] { return Devices.size() > Announced; }));
    QCOMPARE(Devices.last().State, DvcPresence::Gone);
    QVERIFY(waitFor([&] { return !States.isEmpty() && States.last() == DvcStat::NoLink; }));
    // No value was taken from the torn reply.
    QVERIFY(Results.isEmpty());

    // The device comes back the way it left: through the server for the pseudo-terminal, through
    // its own plug for the in-process port.
    if (Pty)
        Server->Plug();
    else
        Device->SetPlugged(true);
    QVERIFY(waitResult(QStringLiteral("R")));
    const TCmdData Read = lastResult(QStringLiteral("R"));
    QCOMPARE(Read.Error, 0);
    QCOMPARE(Read.Answer, QStringLiteral("123"));
    QCOMPARE(Read.Attempt, 2);
}

void TestUSBThread::pluggedDeviceIsAnnouncedWithinASecond()
{
    Device = std::make_shared<TSimDevice>(DvcModel::Ramsel, kSerial, kPassword);
    Dir = std::make_unique<QTemporaryDir>();
    Server = std::make_unique<TPtyServer>(Device, Dir->filePath(QStringLiteral("usb")));
    QVERIFY(Server->Start());
    // Unplugged before the link starts, so the link knows the port name but meets no device on it.
    Server->Unplug();
    startLink({Server->LinkPath()});
    // Let the link settle into probing an empty port.
    QTest::qWait(kQuietMs);
    QVERIFY(Devices.isEmpty());

    QElapsedTimer Clock;
    Clock.start();
    Server->Plug();
    // Waits up to kWaitMs, well beyond the limit, so a late announcement fails below with its time
    // instead of as a bare timeout.
    QVERIFY(waitFor([&] { return !Devices.isEmpty(); }));
    const qint64 Ms = Clock.elapsed();
    QCOMPARE(Devices.last().DvcType, int(DvcModel::Ramsel));
    QCOMPARE(Devices.last().State, DvcPresence::Found);
    QVERIFY2(Ms <= 1000, qPrintable(QStringLiteral("announced after %1 ms").arg(Ms)));
}

void TestUSBThread::busyIsRetriedEightTimes_data()
{
    QTest::addColumn<int>("BusyFor");
    QTest::addColumn<int>("Error");
    QTest::addColumn<int>("State");
    // The first send and up to eight silent retries.
    QTest::newRow("busy for every retry but the last") << 8 << 0 << int(DvcStat::Ok);
    // With 8 busy answers the ninth send gets the value; with 9 that send is refused too and the
    // link gives up. Both rows make nine frames and end at Attempt 9, and only the error and the
    // state differ.
    QTest::newRow("busy for all of them") << 9 << int(DvcErr::Busy) << int(DvcStat::NoLink);
}

void TestUSBThread::busyIsRetriedEightTimes()
{
    QFETCH(int, BusyFor);
    QFETCH(int, Error);
    QFETCH(int, State);

    startWithPelkan(kPassword);
    QVERIFY(selectFound(DvcModel::Pelkan));

    // Set after the selection and for "R" alone, so the identification does not use up any of the
    // busy answers.
    Device->SetBusy(QStringLiteral("R"), BusyFor);
    emit SignSendCmd(TCmdData(QStringLiteral("R"), QStringLiteral("TST")));
    QVERIFY(waitResult(QStringLiteral("R")));
    // Time for the state, which comes as a signal of its own, and for a tenth frame or a second
    // result, if the link made one.
    QTest::qWait(200);
    const TCmdData Read = lastResult(QStringLiteral("R"));
    QCOMPARE(Read.Error, Error);
    QCOMPARE(Read.Attempt, 9);
    QCOMPARE(countFrames(*Device, QStringLiteral("R ")), 9);
    QCOMPARE(States.last(), State);
    // The retries stay inside the link: whoever sent the command gets one result, not one per
    // attempt.
    QCOMPARE(std::count_if(Results.begin(), Results.end(), [](const TCmdData &C) { return C.Cmd == QLatin1String("R"); }), 1);
}

void TestUSBThread::refusalsGiveTheirStates_data()
{
    QTest::addColumn<QString>("DevicePassword");
    QTest::addColumn<bool>("EncryptReplies");
    QTest::addColumn<bool>("Refuse");
    QTest::addColumn<QString>("Cmd");
    QTest::addColumn<int>("Error");
    QTest::addColumn<int>("State");
    QTest::newRow("write, wrong password") << QStringLiteral("9999") << false << false << QStringLiteral("W") << 6 << int(DvcStat::WrongPwd);
    // The device can be asked in clear but answers encrypted, so it is the link that fails, with
    // an error of its own and not one the device sent.
    QTest::newRow("encrypted reply, wrong password") << QStringLiteral("9999") << true << false << QStringLiteral("R") << int(LinkErr::Decrypt) << int(DvcStat::WrongPwd);
    QTest::newRow("access refused") << kPassword << false << true << QStringLiteral("R") << int(DvcErr::NotAllowed) << int(DvcStat::Denied);
}

void TestUSBThread::refusalsGiveTheirStates()
{
    QFETCH(QString, DevicePassword);
    QFETCH(bool, EncryptReplies);
    QFETCH(bool, Refuse);
    QFETCH(QString, Cmd);
    QFETCH(int, Error);
    QFETCH(int, State);

    Ports = std::make_shared<TSimPorts>();
    Device = std::make_shared<TSimDevice>(DvcModel::Pelkan, kSerial, DevicePassword);
    Device->SetParam(QStringLiteral("TST"), QStringLiteral("5"));
    Ports->AddDevice(Device);
    startLink();
    QVERIFY(selectFound(DvcModel::Pelkan));
    // Switched on after the selection, so that the identification goes through in clear and the
    // command under test is the one that meets the wrong key.
    Device->SetEncryptReplies(EncryptReplies);
    Device->SetRefused(Cmd, Refuse);

    TCmdData C(Cmd, QStringLiteral("TST"));
    if (Cmd == QLatin1String("W"))
        C.Value = QStringLiteral("8");
    emit SignSendCmd(C);
    QVERIFY(waitResult(Cmd));
    QCOMPARE(lastResult(Cmd).Error, Error);
    QVERIFY(lastResult(Cmd).Answer.isEmpty());
    // Result and state are separate signals, so the state is waited for even though the result is
    // already here.
    QVERIFY(waitFor([&] { return States.last() == State; }));
    // The refused write of 8 must not have reached the parameter. The read rows change nothing in
    // any case.
    QCOMPARE(Device->Param(QStringLiteral("TST")), QStringLiteral("5"));
}

void TestUSBThread::deviceErrorKeepsTheLink()
{
    startWithPelkan(kPassword);
    QVERIFY(selectFound(DvcModel::Pelkan));

    // A parameter this firmware does not know, then one it does.
    emit SignSendCmd(TCmdData(QStringLiteral("R"), QStringLiteral("NOP")));
    emit SignSendCmd(TCmdData(QStringLiteral("R"), QStringLiteral("TST")));
    QVERIFY(waitFor([&] { return std::count_if(Results.begin(), Results.end(), [](const TCmdData &C) { return C.Cmd == QLatin1String("R"); }) == 2; }));
    // The first read in order of arrival; lastResult gives the second, so the two checks also show
    // that results come in the order of the commands.
    const auto Reads = std::find_if(Results.begin(), Results.end(), [](const TCmdData &C) { return C.Cmd == QLatin1String("R"); });
    QCOMPARE(Reads->Prm, QStringLiteral("NOP"));
    // A positive code below NoReply is the device's own answer, as opposed to a reply that did not
    // come.
    QVERIFY(Reads->Error > 0 && Reads->Error < LinkErr::NoReply);
    QCOMPARE(lastResult(QStringLiteral("R")).Prm, QStringLiteral("TST"));
    QCOMPARE(lastResult(QStringLiteral("R")).Error, 0);
    QCOMPARE(lastResult(QStringLiteral("R")).Answer, QStringLiteral("5"));

    // The device answered, so it is still linked: the next read went out at once, not
    // after a probe had found it again.
    const QStringList Frames = Device->Requests();
    // When no frame holds "NOP" this is the size of the list, and the next check fails instead of
    // reading past the end.
    const int Refused = int(std::find_if(Frames.begin(), Frames.end(), [](const QString &F) { return F.contains(QLatin1String("NOP")); }) - Frames.begin());
    QVERIFY(Refused + 1 < Frames.size());
    // Had the link been dropped, the "V" or "FR" of a probe would stand between the two reads.
    QVERIFY2(Frames.at(Refused + 1).contains(QLatin1String("TST")), qPrintable(Frames.join(QLatin1Char(' '))));
    QVERIFY(Devices.last().State == DvcPresence::Found);
}

TDvcSelInfo TestUSBThread::selectWithWrongKey()
{
    startWithPelkan(kPassword);
    if (!waitFound(DvcModel::Pelkan))
        return TDvcSelInfo();
    TDvcSelInfo DI = Devices.last();
    // Here the device has kPassword and the selection is wrong, the other way round from
    // startWithPelkan with "9999". A test can then put things right by correcting the record this
    // returns.
    DI.Password = QStringLiteral("9999");
    emit SignSetDvcConnect(DI);
    return waitResult(QStringLiteral("V")) ? DI : TDvcSelInfo();
}

void TestUSBThread::refusedKeyEndsTheSessionUntilSelectedAgain()
{
    TDvcSelInfo DI = selectWithWrongKey();
    QVERIFY(DI.DvcType == DvcModel::Pelkan);
    Device->SetEncryptReplies(true);

    // Two reads under the wrong key, then one sent after the refusal: only the first goes
    // out (with its retries), and the refusal is reported once.
    const TCmdData Read(QStringLiteral("R"), QStringLiteral("TST"));
    emit SignSendCmd(Read);
    emit SignSendCmd(Read);
    QVERIFY(waitResult(QStringLiteral("R")));
    QCOMPARE(lastResult(QStringLiteral("R")).Error, int(LinkErr::Decrypt));
    // Sent after the refusal was reported, so it has to be dropped on arrival and not just cleared
    // from a queue.
    emit SignSendCmd(Read);
    QTest::qWait(kQuietMs);
    // One first send and kLinkErrMaxAttempt repeats, all for the first read. A frame from either
    // of the other two would raise the count.
    QCOMPARE(countFrames(*Device, QStringLiteral("R ")), TLinkThread::kLinkErrMaxAttempt + 1);
    QCOMPARE(States.count(int(DvcStat::WrongPwd)), 1);
    QCOMPARE(States.last(), int(DvcStat::WrongPwd));

    // The next selection, with the right key, is served again.
    Results.clear();
    // The device still encrypts its replies, so a readable answer shows that the new key is in
    // use.
    DI.Password = kPassword;
    emit SignSetDvcConnect(DI);
    QVERIFY(waitResult(QStringLiteral("V")));
    emit SignSendCmd(Read);
    QVERIFY(waitResult(QStringLiteral("R")));
    QCOMPARE(lastResult(QStringLiteral("R")).Error, 0);
    QCOMPARE(lastResult(QStringLiteral("R")).Answer, QStringLiteral("5"));
}

void TestUSBThread::stopAfterRefusedKeyEndsWithoutClose()
{
    startWithPelkan(QStringLiteral("9999"));
    QVERIFY(selectFound(DvcModel::Pelkan));
    Device->SetEncryptReplies(true);
    emit SignSendCmd(TCmdData(QStringLiteral("R"), QStringLiteral("TST")));
    QVERIFY(waitResult(QStringLiteral("R")));
    QCOMPARE(lastResult(QStringLiteral("R")).Error, int(LinkErr::Decrypt));
    // A probe finds the device again, so the link counts as linked to the selection.
    const int Probes = countFrames(*Device, QStringLiteral("FR"));
    // One more "FR" than before means that a probe took place after the refusal, which is the
    // situation this test needs before the stop.
    QVERIFY(waitFor([&] { return countFrames(*Device, QStringLiteral("FR")) > Probes; }));
    Device->ClearLog();

    // The device could not read the closing "D" under that key; nothing holds the end.
    QElapsedTimer T;
    T.start();
    Link.reset();
    // The refused key, not a missing link, is what holds the close back here, which sets this
    // apart from the rows of stopSendsCloseOnlyWhenLinked.
    QCOMPARE(countFrames(*Device, QStringLiteral("D")), 0);
    QVERIFY2(T.elapsed() < TComPortWin::kLongIdleMs, qPrintable(QString::number(T.elapsed())));
}

void TestUSBThread::newKeyGoesOnWithTheSession()
{
    // Replies in clear: the session opens on a wrong password, the first write tells it.
    TDvcSelInfo DI = selectWithWrongKey();
    QVERIFY(DI.DvcType == DvcModel::Pelkan);
    TCmdData Write(QStringLiteral("W"), QStringLiteral("TST"));
    Write.Value = QStringLiteral("8");
    emit SignSendCmd(Write);
    QVERIFY(waitResult(QStringLiteral("W")));
    QCOMPARE(lastResult(QStringLiteral("W")).Error, int(DvcErr::Encryption));
    QVERIFY(waitFor([&] { return !States.isEmpty() && States.last() == DvcStat::WrongPwd; }));

    // A key for another device changes nothing: the link still takes no command.
    TDvcSelInfo Other = DI;
    // Only the number differs in a way that matters: the password is the right one, so the link
    // must compare the device before it takes a key.
    Other.Number = QStringLiteral("77777");
    Other.Password = kPassword;
    emit SignNewKey(Other);
    Results.clear();
    emit SignSendCmd(Write);
    QTest::qWait(kQuietMs);
    QVERIFY(Results.isEmpty());
    // Counted since the start of the test: the one frame is the first write, which was refused
    // without a retry, and the second never left.
    QCOMPARE(countFrames(*Device, QStringLiteral("W ")), 1);

    // Going on without a new key: the next write is tried under the old one and refused.
    DI.Password.clear();
    // An empty password keeps the old key but lifts the stop on commands. That the write gets an
    // answer at all, even a refusal, shows the difference.
    emit SignNewKey(DI);
    emit SignSendCmd(Write);
    QVERIFY(waitResult(QStringLiteral("W")));
    QCOMPARE(lastResult(QStringLiteral("W")).Error, int(DvcErr::Encryption));

    // The right key: the same session, no new identification, and the write is taken.
    Results.clear();
    // Results was emptied just before, so the absence of a "V" below speaks for the time after the
    // new key alone.
    DI.Password = kPassword;
    emit SignNewKey(DI);
    emit SignSendCmd(Write);
    QVERIFY(waitResult(QStringLiteral("W")));
    QCOMPARE(lastResult(QStringLiteral("W")).Error, 0);
    QCOMPARE(Device->Param(QStringLiteral("TST")), QStringLiteral("8"));
    QVERIFY(std::none_of(Results.begin(), Results.end(), [](const TCmdData &C) { return C.Cmd == QLatin1String("V"); }));
    QVERIFY(waitFor([&] { return States.last() == DvcStat::Ok; }));
}

void TestUSBThread::monitoringPollsUntilEnded()
{
    Ports = std::make_shared<TSimPorts>();
    Device = std::make_shared<TSimDevice>(DvcModel::Pelkan, kSerial, kPassword);
    Ports->AddDevice(Device);
    startLink();
    QVERIFY(selectFound(DvcModel::Pelkan));

    TCmdData Start(QStringLiteral("MK"));
    // The kind of event asked for. The link carries it over into the results of its own "GR"
    // polls, where it is checked below.
    Start.Number = WaitKey;
    emit SignSendCmd(Start);
    QVERIFY(waitResult(QStringLiteral("MK")));
    QCOMPARE(lastResult(QStringLiteral("MK")).Error, 0);

    // The test sends no "GR": the link polls by itself once monitoring has started, and one of
    // those polls picks up this key.
    Device->QueueKey(QStringLiteral("0000001234AB"));
    QVERIFY(waitResult(QStringLiteral("GR")));
    const TCmdData Event = lastResult(QStringLiteral("GR"));
    QCOMPARE(Event.Number, int(WaitKey));
    QVERIFY(!Event.Answer.isEmpty());
    // Empty polls are not reported.
    QTest::qWait(800);
    // Still one result, the key's, although the polls went on during the wait.
    QCOMPARE(std::count_if(Results.begin(), Results.end(), [](const TCmdData &C) { return C.Cmd == QLatin1String("GR"); }), 1);

    TCmdData Stop(QStringLiteral("MS"));
    emit SignSendCmd(Stop);
    QVERIFY(waitResult(QStringLiteral("MS")));
    // A poll that was already under way may still reach the device, so the count is taken a little
    // later and must then stand still.
    QTest::qWait(100);
    const int Polls = countFrames(*Device, QStringLiteral("GR"));
    QTest::qWait(kQuietMs);
    QCOMPARE(countFrames(*Device, QStringLiteral("GR")), Polls);
}

// Without a GUI, but with an application object, which the event loop behind the queued signals
// and waits needs.
QTEST_GUILESS_MAIN(TestUSBThread)
#include "tst_usbthread.moc"

void TestUSBThread::portHeldByAnotherProgramIsReportedBusy()
{
    Device = std::make_shared<TSimDevice>(DvcModel::Pelkan, kSerial, kPassword);
    // No link path is given, so the test uses the terminal's own name, the same one the link and
    // the holder open.
    Server = std::make_unique<TPtyServer>(Device);
    QVERIFY(Server->Start());
    // Another program has the port open, as a terminal program or a second configurator
    // would: it holds the port's lock file and the terminal exclusively.
    QSerialPort Holder(Server->PortName());
    // Opened before the link starts, so its first probe already meets a port in use.
    QVERIFY2(Holder.open(QIODevice::ReadWrite), qPrintable(Holder.errorString()));

    // Each entry is the full list of faults at that moment, so an empty list is a report as well:
    // it says that no fault is left.
    QList<QList<TPortFault>> Reports;
    startLink({Server->PortName()});
    connect(Link.get(), &TUSBThread::SignPortFaults, Receiver.get(),
            [&](QList<TPortFault> F) { Reports << F; }, Qt::QueuedConnection);
    QVERIFY(waitFor([&] { return !Reports.isEmpty() && !Reports.last().isEmpty(); }));
    QCOMPARE(Reports.last().size(), 1);
    const TPortFault F = Reports.last().first();
    QCOMPARE(F.Kind, int(TPortFault::Busy));
    QCOMPARE(F.Port, Server->PortName());
    QCOMPARE(PortFaultText(F), QStringLiteral("Порт %1 занят другой программой (другой копией конфигуратора или "
                                              "терминальной программой): закройте её").arg(Server->PortName()));
    QVERIFY(Devices.isEmpty());
    // Told once, not on every probe.
    QTest::qWait(1500);
    // Several probes fit into the wait and meet the same fault, yet the list of faults has not
    // changed and so is not reported again.
    QCOMPARE(Reports.size(), 1);

    // Once the other program lets the port go, the device is found and the fault is over.
    Holder.close();
    QVERIFY(waitFound(DvcModel::Pelkan));
    QVERIFY(waitFor([&] { return Reports.last().isEmpty(); }));
}
