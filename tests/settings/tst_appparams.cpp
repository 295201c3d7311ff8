// The application parameters: settings round trips in an isolated store, and the remembered
// passwords against the real keyring of the test session, with and without a session bus.
#include "link/DvcFilters.h"
#include "settings/AppParams.h"
#include "settings/Keyring.h"
#include "tests/support/TempSettings.h"

#include <keychain.h>

#include <QElapsedTimer>
#include <QLocalServer>
#include <QProcess>
#include <QTimer>
#include <QtTest>

#include <chrono>
#include <functional>
#include <future>
#include <memory>

namespace {

// Together these name the settings file that seed(), stored() and fileBytes() open. They have to
// match the names TAppParams uses, or the helpers would work on a different file from the code
// under test.
const QString kOrg = QStringLiteral("Korvisa");
const QString kApp = QStringLiteral("KorvisaDeviceSettings");
const char kNeedKeyring[] = "needs an unlocked keyring on a session bus: run through scripts/ctest-in-keyring.sh";

// A child run (see main) learns its kind, settings folder and keyring service from these.
const char kChildModeEnv[] = "KORVISA_TEST_CHILD";
// The parent sets these in runChild(), and startChildRun() reads them back. The kind is read
// earlier, in main, because it decides which test class is created.
const char kChildDirEnv[] = "KORVISA_TEST_CHILD_SETTINGS";
const char kChildServiceEnv[] = "KORVISA_TEST_CHILD_SERVICE";
const QString kChildNoBus = QStringLiteral("no-bus");
const QString kChildHungBus = QStringLiteral("hung-bus");
// An upper bound for a child process and for waiting on the event loop. A passing test ends long
// before it, so its size costs time only when something hangs.
constexpr int kChildTimeoutMs = 120000;
// The hung-bus tests measure against this value: at 3000 ms the accepted range for one wait runs
// from 2700 ms to just under 12000 ms. Changing it moves those limits too, since they are computed
// from it.
constexpr int kShortKeyringTimeoutMs = 3000;
constexpr int kDirectJobTimeoutMs = 30000;
// Period of the timer that shows the event loop is alive. A 3000 ms time-out has room for 150
// ticks of 20 ms.
constexpr int kTickMs = 20;

// Every key a test may leave in the keyring; removed after each test.
const QStringList kUsedKeys = {
    QStringLiteral("1-12345"), QStringLiteral("4-77"), QStringLiteral("1-5"), QStringLiteral("1-6"),
    QStringLiteral("1-7"),     QStringLiteral("4-9"),  QStringLiteral("2-3"), QStringLiteral("1-8"),
    QStringLiteral("3-1"),     QStringLiteral("1-12:34"), QStringLiteral("1-00007"),
};

/// Lets the keyring requests of P run to their end, as the program's event loop does.
bool settled(const TAppParams &P)
{
    // qWaitFor runs the event loop while it polls, so queued results from the keyring can be
    // delivered. It gives false if requests are still open at the limit, so callers wrap the
    // result in QVERIFY.
    return QTest::qWaitFor([&P] { return !P.KeyringBusy(); }, kChildTimeoutMs);
}

// Process id plus a counter keeps entries apart both between test runs going on at the same time
// and between the tests of one run. The counter is raised before use, so process 4321 would get
// KorvisaTest-4321-1 first and KorvisaTest-4321-2 next.
QString uniqueService()
{
    static int Count = 0;
    return QStringLiteral("KorvisaTest-%1-%2").arg(QCoreApplication::applicationPid()).arg(++Count);
}

/// A keyring request made straight through QtKeychain, independent of the code under test.
/// It starts in the keyring thread, where QtKeychain wants all the jobs of a process.
struct TDirectResult {
    // Starts as a failure so that a request that timed out, which returns a default-built result,
    // can be taken neither for success nor for EntryNotFound.
    QKeychain::Error Error = QKeychain::OtherError;
    // Filled in for read jobs alone; after a write or a delete it stays empty.
    QString Text;
};

// Blocks the calling thread until the job reports back or the time-out passes. It must not be
// called from the keyring thread: that thread would be waiting for a job which it has to run
// itself. MakeJob is a factory, not a finished job, so that the job object is created in the
// keyring thread as well.
TDirectResult runDirect(std::function<QKeychain::Job *()> MakeJob, const QString &Key)
{
    // Shared, because two lambdas capture it by value and a promise cannot be copied. It also has
    // to outlive this function: after a time-out the job may still finish and set a value that
    // nobody waits for any more.
    auto Done = std::make_shared<std::promise<TDirectResult>>();
    std::future<TDirectResult> Result = Done->get_future();
    RunInKeyringThread([MakeJob, Key, Done] {
        QKeychain::Job *Job = MakeJob();
        Job->setKey(Key);
        // There is no receiver object, so the lambda runs directly in the thread that emits the
        // signal. The result is copied out here because QtKeychain jobs delete themselves after
        // finishing unless told otherwise.
        QObject::connect(Job, &QKeychain::Job::finished, [Done](QKeychain::Job *J) {
            TDirectResult R;
            R.Error = J->error();
            // The cast gives null for write and delete jobs, which have no text to hand back.
            if (auto *Read = qobject_cast<QKeychain::ReadPasswordJob *>(J))
                R.Text = Read->textData();
            Done->set_value(R);
        });
        Job->start();
    });
    // On time-out the default result goes back, with Error at OtherError. Calling get() without
    // this check would block for as long as the keyring stays silent.
    if (Result.wait_for(std::chrono::milliseconds(kDirectJobTimeoutMs)) != std::future_status::ready)
        return TDirectResult();
    return Result.get();
}

// Tells a missing entry (EntryNotFound) from a keyring that cannot be used (another error).
// Several tests rest on that difference, so check Error where an empty Text alone would be
// ambiguous.
TDirectResult readDirect(const QString &Service, const QString &Key)
{
    return runDirect([Service] { return new QKeychain::ReadPasswordJob(Service); }, Key);
}

// The text is set inside the factory, so the job already carries it when runDirect() starts it.
TDirectResult writeDirect(const QString &Service, const QString &Key, const QString &Text)
{
    return runDirect(
        [Service, Text] {
            auto *Job = new QKeychain::WritePasswordJob(Service);
            Job->setTextData(Text);
            return Job;
        },
        Key);
}

// Used for tidying up, where the result is ignored: an entry that was not there is as good as one
// that was removed.
TDirectResult deleteDirect(const QString &Service, const QString &Key)
{
    return runDirect([Service] { return new QKeychain::DeletePasswordJob(Service); }, Key);
}

// Call this before creating the TAppParams that should see the value, since the settings are read
// as it is constructed. The sync puts the value in the file at once, where a child process or
// fileBytes() can find it.
void seed(const QString &Key, const QVariant &Value)
{
    QSettings S(QSettings::NativeFormat, QSettings::UserScope, kOrg, kApp);
    S.setValue(Key, Value);
    S.sync();
}

// A key that was never written gives an invalid QVariant, while a stored empty list gives a valid
// one. Tests use isValid() where the key must not have been written at all, and
// toStringList().isEmpty() where an empty list is fine as well.
QVariant stored(const QString &Key)
{
    QSettings S(QSettings::NativeFormat, QSettings::UserScope, kOrg, kApp);
    return S.value(Key);
}

// The raw file rather than parsed values, so that a password is found whatever key it was written
// under.
QByteArray fileBytes()
{
    return TTempSettings::FileBytes(kOrg, kApp);
}

// The state is Found on purpose: a remembered device must come back as Remembered, which shows
// that the state is set on reading and not carried over from what was added.
TDvcSelInfo btDevice(int Type, const QString &Number, const QString &Address)
{
    TDvcSelInfo DI;
    DI.DvcType = Type;
    DI.Link = DvcLinkBT;
    DI.Number = Number;
    DI.Address = Address;
    DI.State = DvcPresence::Found;
    return DI;
}

// Walks the indexes from 0 until GetBTDevice() refuses one, so the oldest device comes first. The
// text has the same form as the stored entries, which lets one expected list serve for both memory
// and store.
QStringList btList(const TAppParams &P)
{
    QStringList L;
    TDvcSelInfo DI;
    // Number and address go into a single arg() call, which replaces both places at once. In two
    // separate calls a number containing something like %3 would be taken for a place to fill.
    for (int I = 0; P.GetBTDevice(I, DI); ++I)
        L << QStringLiteral("%1|%2|%3").arg(DI.DvcType).arg(DI.Number, DI.Address);
    return L;
}

/// How each child starts: on the settings folder and with the short keyring time-out of the
/// parent; gives the keyring service the parent prepared.
QString startChildRun()
{
    // setPath affects only QSettings objects created afterwards, so this has to run before the
    // child creates its first TAppParams or calls stored().
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, qEnvironmentVariable(kChildDirEnv));
    SetKeyringTimeoutMs(kShortKeyringTimeoutMs);
    return qEnvironmentVariable(kChildServiceEnv);
}

} // namespace

/// Runs in a child process whose session bus address leads nowhere, so no keyring is
/// reachable (the bus connection is made once per process, hence the separate process).
class TNoKeyringChild : public QObject {
    Q_OBJECT
    QString Service;
private slots:
    void initTestCase()
    {
        Service = startChildRun();
        // A failure in initTestCase keeps the remaining tests of the class from running, so none
        // of them works with an empty service name.
        QVERIFY(!Service.isEmpty());
    }

    // Checks the ground the other test stands on. EntryNotFound is excluded along with success
    // because it, too, is an answer from a working keyring.
    void keyringIsUnreachable()
    {
        const TDirectResult R = readDirect(Service, QStringLiteral("1-5"));
        QVERIFY2(R.Error != QKeychain::NoError && R.Error != QKeychain::EntryNotFound,
                 "the keyring answered although the session bus is gone");
    }

    void passwordsLastForTheRunOnly()
    {
        // The parent test seeded this list: 1-5 in keyring form, with nothing after the colon, and
        // 1-6 with its password in clear text. A mismatch means the child is looking at the wrong
        // settings folder.
        const QStringList Before = stored(QStringLiteral("DvcKeys")).toStringList();
        QCOMPARE(Before, QStringList({QStringLiteral("1-5:"), QStringLiteral("1-6:OldClear6")}));
        {
            TAppParams P(Service);
            // The spy is attached after the constructor and still has to catch the failure for
            // 1-6, so that signal must arrive later, when results are delivered, and not from
            // inside the constructor.
            QSignalSpy Failed(&P, &TAppParams::SignKeyringFailed);
            QCOMPARE(P.GetPassword(QStringLiteral("1-6")), QStringLiteral("OldClear6"));
            QVERIFY(P.GetPassword(QStringLiteral("1-5")).isEmpty());

            P.SetPassword(QStringLiteral("1-100"), QStringLiteral("Run:Only100"));
            QCOMPARE(P.GetPassword(QStringLiteral("1-100")), QStringLiteral("Run:Only100"));
            QVERIFY(settled(P));
            // One failure for moving 1-6 out of clear text at load and one for setting 1-100, in
            // the order requested. The read of 1-5 fails too but is not reported by this signal.
            QCOMPARE(Failed.count(), 2);
            QCOMPARE(Failed.at(0).value(0).toString(), QStringLiteral("1-6"));
            QCOMPARE(Failed.at(1).value(0).toString(), QStringLiteral("1-100"));
            // The old clear text could not move to the keyring: it leaves the store, but this
            // run still knows it; the entry kept in the keyring stays listed.
            QCOMPARE(P.GetPassword(QStringLiteral("1-6")), QStringLiteral("OldClear6"));
            QCOMPARE(stored(QStringLiteral("DvcKeys")).toStringList(), QStringList({QStringLiteral("1-5:")}));
            QVERIFY(!fileBytes().contains("Run:Only100"));
            QVERIFY(!fileBytes().contains("OldClear6"));

            // An empty password means forget. It has to clear the copy held in memory even though
            // the keyring cannot be reached, and a password set afterwards must still work for the
            // run.
            P.SetPassword(QStringLiteral("1-100"), QString());
            QVERIFY(P.GetPassword(QStringLiteral("1-100")).isEmpty());
            P.SetPassword(QStringLiteral("1-101"), QStringLiteral("Again101"));
            QCOMPARE(P.GetPassword(QStringLiteral("1-101")), QStringLiteral("Again101"));
            QVERIFY(!fileBytes().contains("Again101"));
        }
        // The first object is gone, so a password found here could have come only from the store
        // or from state shared by the whole process. All three must be empty, including the clear
        // text that has left the store.
        TAppParams Next(Service);
        QVERIFY(Next.GetPassword(QStringLiteral("1-100")).isEmpty());
        QVERIFY(Next.GetPassword(QStringLiteral("1-101")).isEmpty());
        QVERIFY(Next.GetPassword(QStringLiteral("1-6")).isEmpty());
    }

    void nothingKeptLeavesNoInvalidList()
    {
        // Removes the key altogether, so whatever stands under it later was written by the object
        // under test. The temporary QSettings writes its change when it is destroyed at the end of
        // the statement.
        QSettings(QSettings::NativeFormat, QSettings::UserScope, kOrg, kApp).remove(QStringLiteral("DvcKeys"));
        TAppParams P(Service);
        P.SetPassword(QStringLiteral("1-200"), QStringLiteral("Run200"));
        QVERIFY(settled(P));
        // The keyring would not take it: nothing is listed, in a form every reader takes.
        QVERIFY2(!fileBytes().contains("@Invalid"), fileBytes().constData());
        // Also passes if the key is absent; the check above is the one that rules out the invalid
        // form in the file.
        QVERIFY(stored(QStringLiteral("DvcKeys")).toStringList().isEmpty());
        QCOMPARE(P.GetPassword(QStringLiteral("1-200")), QStringLiteral("Run200"));
    }
};

/// Runs in a child process whose session bus takes connections and never answers: the
/// keyring is waited for once, then left alone for the rest of the run.
class THungKeyringChild : public QObject {
    Q_OBJECT
    QString Service;
private slots:
    void initTestCase()
    {
        Service = startChildRun();
        QVERIFY(!Service.isEmpty());
    }

    void hungKeyringIsWaitedForOnce()
    {
        // The clock starts before the constructor because the wait may fall there or in the first
        // GetPassword(). Starting it later could miss the wait and fail the lower limit.
        QElapsedTimer Clock;
        Clock.start();
        TAppParams P(Service);
        QVERIFY(P.GetPassword(QStringLiteral("1-5")).isEmpty());
        QVERIFY(P.GetPassword(QStringLiteral("1-6")).isEmpty());
        // The four requests are the reads of 1-5 and 1-6, this write of 1-7 and the deletion of
        // 1-5 below. Once the keyring has timed out, the later ones must not add a wait of their
        // own.
        P.SetPassword(QStringLiteral("1-7"), QStringLiteral("Hang7"));
        QCOMPARE(P.GetPassword(QStringLiteral("1-7")), QStringLiteral("Hang7"));
        P.SetPassword(QStringLiteral("1-5"), QString());
        const qint64 Ms = Clock.elapsed();
        // The keyring was waited for (a little slack for the clocks' rounding).
        QVERIFY2(Ms >= kShortKeyringTimeoutMs * 9 / 10, qPrintable(QString::number(Ms)));
        // Waiting for each of the four requests would take at least four time-outs (the wait
        // never ends early); anything below that is one wait on a loaded machine.
        QVERIFY2(Ms < 4 * kShortKeyringTimeoutMs, qPrintable(QString::number(Ms)));
        // 1-5 leaves the list because it was forgotten, although the keyring could not confirm it.
        // 1-6 stays since a read without an answer does not prove the entry gone, and 1-7 is
        // absent because no write of it succeeded.
        QCOMPARE(stored(QStringLiteral("DvcKeys")).toStringList(), QStringList({QStringLiteral("1-6:")}));
        QVERIFY(!fileBytes().contains("Hang7"));
    }

    void writeWhileTheBusHangsLeavesTheGuiRunning()
    {
        seed(QStringLiteral("DvcKeys"), QStringList()); // nothing to read at start-up
        TAppParams P(Service);
        QSignalSpy Failed(&P, &TAppParams::SignKeyringFailed);
        // The counters are declared before the timer, whose lambda refers to them, so the timer is
        // destroyed first and cannot fire into variables that no longer exist.
        int Ticks = 0;
        int TicksInCall = 0;
        bool InCall = false;
        QTimer Tick;
        Tick.setInterval(kTickMs);
        QObject::connect(&Tick, &QTimer::timeout, [&] {
            ++Ticks;
            if (InCall)
                ++TicksInCall;
        });
        Tick.start();

        // The flag marks the time spent inside SetPassword(). A tick counted while it is set would
        // mean the call ran a nested event loop, in which other code could change the object
        // halfway through.
        InCall = true;
        P.SetPassword(QStringLiteral("1-7"), QStringLiteral("Hang7"));
        InCall = false;
        // The call neither waited for the keyring nor ran the event loop inside itself.
        QCOMPARE(TicksInCall, 0);
        // The request is still open and no failure is reported yet, but the password can be read
        // at once: memory is updated before the keyring answers.
        QVERIFY(P.KeyringBusy());
        QCOMPARE(Failed.count(), 0);
        QCOMPARE(P.GetPassword(QStringLiteral("1-7")), QStringLiteral("Hang7"));

        // The GUI thread runs on while the write hangs, until the keyring's time-out ends it.
        QVERIFY(Failed.wait(4 * kShortKeyringTimeoutMs));
        QCOMPARE(Failed.takeFirst().value(0).toString(), QStringLiteral("1-7"));
        // Asks for a quarter of the possible ticks: 3000 / 20 / 4 gives 37 of about 150. That
        // leaves room for a loaded machine while a blocked GUI thread would stay near zero.
        QVERIFY2(Ticks >= kShortKeyringTimeoutMs / kTickMs / 4, qPrintable(QString::number(Ticks)));
        // Checked right after the signal, so the request must already count as finished when its
        // failure is reported.
        QVERIFY(!P.KeyringBusy());
        QCOMPARE(P.GetPassword(QStringLiteral("1-7")), QStringLiteral("Hang7"));
        QVERIFY(stored(QStringLiteral("DvcKeys")).toStringList().isEmpty());
        QVERIFY(!fileBytes().contains("Hang7"));
    }
};

// The tests of the parent process. Each one gets a fresh settings folder and its own keyring
// service. Those that need a working keyring fail with kNeedKeyring instead of being skipped, so a
// run outside the keyring script cannot pass unnoticed; the cases without a usable bus start this
// executable again through runChild().
class TAppParamsTest : public QObject, TSettingsPerTest {
    Q_OBJECT
    QString Service;
    // Found out once by the probe in initTestCase(). It stays false if the probe's write fails or
    // its text does not come back.
    bool KeyringWorks = false;

private slots:
    void initTestCase()
    {
        const QString Probe = uniqueService();
        // Writes and reads back, since a keyring that takes an entry may still not return it. A
        // failed write skips the read, but the deletion below runs in either case.
        KeyringWorks = writeDirect(Probe, QStringLiteral("probe"), QStringLiteral("p")).Error == QKeychain::NoError
            && readDirect(Probe, QStringLiteral("probe")).Text == QStringLiteral("p");
        deleteDirect(Probe, QStringLiteral("probe"));
    }

    void init()
    {
        QVERIFY(FreshSettings());
        // A new service for each test, so a password left behind by one test cannot be found by
        // the next.
        Service = uniqueService();
    }

    void cleanup()
    {
        // Each deletion waits for its job, up to 30 seconds if nothing answers. With 11 keys a
        // dead keyring would hold up every test for minutes, hence the check. QtTest calls
        // cleanup() after a failed test too.
        if (KeyringWorks) {
            for (const QString &Key : kUsedKeys)
                deleteDirect(Service, Key);
        }
        DropSettings();
    }

    void defaultsAndProcessPointer()
    {
        // The pointer is set while a TAppParams exists and null otherwise. This line therefore
        // also relies on earlier tests having destroyed theirs.
        QVERIFY(!AppParams);
        {
            TAppParams P(Service);
            QCOMPARE(AppParams, &P);
            const TDvcFilters *Filters = &P; // what the links are handed
            QCOMPARE(Filters->DvcType.load(), 0);
            QCOMPARE(Filters->DvcLink.load(), 0);
            QVERIFY(P.GetPassword(QStringLiteral("1-1")).isEmpty());
            TDvcSelInfo DI;
            QVERIFY(!P.GetBTDevice(0, DI));
            // A negative index must be refused like one past the end, not used to reach into the
            // list.
            QVERIFY(!P.GetBTDevice(-1, DI));
        }
        QVERIFY(!AppParams);
        // Guards the isolation itself: if the file lay outside the temporary folder, the tests
        // would be changing the real settings of the user who runs them.
        QVERIFY(TTempSettings::FileName(kOrg, kApp).startsWith(Settings->Path()));
    }

    void settingOneFilterWritesBoth_data()
    {
        QTest::addColumn<bool>("setType");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("link");
        // The last two columns are the type and link expected afterwards. Each row sets one filter
        // and expects 0 for the other; values outside the range, such as 7 for a type or -1 for a
        // link, must end as 0.
        QTest::newRow("type") << true << int(DvcModel::NembaIII) << int(DvcModel::NembaIII) << 0;
        QTest::newRow("link") << false << int(DvcLinkUSB) << 0 << int(DvcLinkUSB);
        QTest::newRow("type out of range") << true << 7 << 0 << 0;
        QTest::newRow("link out of range") << false << -1 << 0 << 0;
    }
    void settingOneFilterWritesBoth()
    {
        QFETCH(bool, setType);
        QFETCH(int, value);
        QFETCH(int, type);
        QFETCH(int, link);
        {
            TAppParams P(Service);
            setType ? P.SetDvcType(value) : P.SetDvcLink(value);
            QCOMPARE(P.DvcType.load(), type);
            QCOMPARE(P.DvcLink.load(), link);
        }
        // Only one setter ran, yet both keys must be there. The object is destroyed by now, so
        // these lines see what it left in the store.
        QCOMPARE(stored(QStringLiteral("DvcType")), QVariant(type));
        QCOMPARE(stored(QStringLiteral("DvcLink")), QVariant(link));
        TAppParams Next(Service);
        QCOMPARE(Next.DvcType.load(), type);
        QCOMPARE(Next.DvcLink.load(), link);
    }

    void storedFiltersAreChecked_data()
    {
        QTest::addColumn<QVariant>("storedType");
        QTest::addColumn<QVariant>("storedLink");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("link");
        QTest::newRow("valid") << QVariant(4) << QVariant(1) << 4 << 1;
        // An INI file holds text, so a number may come back as a string and has to be accepted in
        // that form.
        QTest::newRow("as text") << QVariant(QStringLiteral("2")) << QVariant(QStringLiteral("2")) << 2 << 2;
        // A type of 12 and a link of 3 both lie outside the accepted values. Each falls back to 0
        // just as text that is no number does in the row below.
        QTest::newRow("out of range") << QVariant(12) << QVariant(3) << 0 << 0;
        QTest::newRow("garbage") << QVariant(QStringLiteral("x")) << QVariant(QStringLiteral("-")) << 0 << 0;
    }
    void storedFiltersAreChecked()
    {
        QFETCH(QVariant, storedType);
        QFETCH(QVariant, storedLink);
        QFETCH(int, type);
        QFETCH(int, link);
        // Both values are seeded before the object exists. They bypass the setters, so the checks
        // made while loading are what is tested here.
        seed(QStringLiteral("DvcType"), storedType);
        seed(QStringLiteral("DvcLink"), storedLink);
        TAppParams P(Service);
        QCOMPARE(P.DvcType.load(), type);
        QCOMPARE(P.DvcLink.load(), link);
    }

    void btDevicesKeepTheLastThree()
    {
        const TDvcSelInfo A = btDevice(1, QStringLiteral("100"), QStringLiteral("00:11:22:33:44:01"));
        const TDvcSelInfo B = btDevice(4, QStringLiteral("200"), QStringLiteral("00:11:22:33:44:02"));
        const TDvcSelInfo C = btDevice(3, QStringLiteral("012345"), QStringLiteral("00:11:22:33:44:03"));
        const TDvcSelInfo D = btDevice(1, QStringLiteral("400"), QStringLiteral("00:11:22:33:44:04"));
        // The outcome of adding A, B, C, A, D: the second A changes nothing, then D pushes out A
        // as the oldest, which leaves B, C, D. Had the repeated A moved to the end, D would have
        // pushed out B instead.
        const QStringList Expected = {
            QStringLiteral("4|200|00:11:22:33:44:02"),
            QStringLiteral("3|012345|00:11:22:33:44:03"),
            QStringLiteral("1|400|00:11:22:33:44:04"),
        };
        {
            TAppParams P(Service);
            P.AddBTDevice(A);
            P.AddBTDevice(B);
            P.AddBTDevice(C);
            P.AddBTDevice(A); // already listed: stays first
            QCOMPARE(btList(P).first(), QStringLiteral("1|100|00:11:22:33:44:01"));
            P.AddBTDevice(D); // a fourth drops the oldest
            QCOMPARE(btList(P), Expected);
            P.AddBTDevice(C); // listed: nothing moves
            QCOMPARE(btList(P), Expected);
        }
        QCOMPARE(stored(QStringLiteral("BTDevices")).toStringList(), Expected);

        TAppParams Next(Service);
        QCOMPARE(btList(Next), Expected);
        TDvcSelInfo DI;
        // The fields are filled with leftovers on purpose. GetBTDevice() must reset every one of
        // them, or a caller that reuses a variable would pass on the password or pairing state of
        // another device.
        DI.Password = QStringLiteral("stale");
        DI.Pairing = 2;
        DI.Uuid = QStringLiteral("stale");
        DI.DvcClass = 7;
        QVERIFY(Next.GetBTDevice(1, DI));
        QCOMPARE(DI.DvcType, 3);
        // The leading zero survives because the number is kept as text; as an integer it would
        // come back as 12345.
        QCOMPARE(DI.Number, QStringLiteral("012345"));
        QCOMPARE(DI.Address, QStringLiteral("00:11:22:33:44:03"));
        QCOMPARE(DI.Link, DvcLinkBT);
        QCOMPARE(DI.State, DvcPresence::Remembered);
        QCOMPARE(DI.Pairing, 0);
        QVERIFY(DI.Password.isEmpty());
        QVERIFY(DI.Uuid.isEmpty());
        QCOMPARE(DI.DvcClass, 0u);
        QVERIFY(!Next.GetBTDevice(3, DI));

        // Same model and number at another address is another device.
        Next.AddBTDevice(btDevice(3, QStringLiteral("012345"), QStringLiteral("00:11:22:33:44:05")));
        // The list was full, so the size stays at three: the new entry goes last and the oldest,
        // number 200, drops out.
        QCOMPARE(btList(Next).size(), 3);
        QCOMPARE(btList(Next).last(), QStringLiteral("3|012345|00:11:22:33:44:05"));
    }

    void btDeviceWithSeparatorIsNotRemembered()
    {
        TAppParams P(Service);
        // Stored as it is, this would become 1|12|34|00:11:22:33:44:01 and be read back with
        // number 12 and address 34. The second call covers the same separator inside the address.
        P.AddBTDevice(btDevice(1, QStringLiteral("12|34"), QStringLiteral("00:11:22:33:44:01")));
        P.AddBTDevice(btDevice(1, QStringLiteral("1234"), QStringLiteral("00:11|22")));
        TDvcSelInfo DI;
        QVERIFY(!P.GetBTDevice(0, DI));
        // Refusing a device must not write the key at all, not even as an empty list.
        QVERIFY(!stored(QStringLiteral("BTDevices")).isValid());
    }

    void storeIsUtf8OnEitherQt()
    {
        // The file holds text as UTF-8, whichever Qt the build uses, so that a build on the
        // other one reads it the same (Qt 5 alone would write escapes and read the bytes as
        // Latin-1).
        const QString Number = QStringLiteral("Ж00042");
        {
            TAppParams P(Service);
            P.AddBTDevice(btDevice(1, Number, QStringLiteral("00:11:22:33:44:01")));
        }
        // Looks for the encoded bytes themselves: the first letter has to be the pair D0 96.
        // Reading the value back through QSettings alone could not show how the file stores it.
        QVERIFY2(fileBytes().contains(Number.toUtf8()), fileBytes().constData());
        TAppParams Again(Service);
        TDvcSelInfo DI;
        QVERIFY(Again.GetBTDevice(0, DI));
        QCOMPARE(DI.Number, Number);
    }

    void btDeviceEntries_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("address");
        // Each row gives a stored entry and what it must be read as. A model that is text, empty
        // or negative becomes 0 and the device is still listed; an entry without a second
        // separator gives an empty address.
        QTest::newRow("plain") << QStringLiteral("3|012345|00:11:22:33:44:55") << 3 << QStringLiteral("012345")
                               << QStringLiteral("00:11:22:33:44:55");
        QTest::newRow("model not a number") << QStringLiteral("x|12|AA") << 0 << QStringLiteral("12") << QStringLiteral("AA");
        QTest::newRow("model empty") << QStringLiteral("|7|A") << 0 << QStringLiteral("7") << QStringLiteral("A");
        QTest::newRow("model negative") << QStringLiteral("-1|7|A") << 0 << QStringLiteral("7") << QStringLiteral("A");
        QTest::newRow("no address") << QStringLiteral("2|55") << 2 << QStringLiteral("55") << QString();
    }
    void btDeviceEntries()
    {
        QFETCH(QString, entry);
        QFETCH(int, type);
        QFETCH(QString, number);
        QFETCH(QString, address);
        // Seeds exactly one entry, so index 0 must exist and index 1 must not, however odd the
        // entry is.
        seed(QStringLiteral("BTDevices"), QStringList({entry}));
        TAppParams P(Service);
        TDvcSelInfo DI;
        QVERIFY(P.GetBTDevice(0, DI));
        QCOMPARE(DI.DvcType, type);
        QCOMPARE(DI.Number, number);
        QCOMPARE(DI.Address, address);
        QVERIFY(!P.GetBTDevice(1, DI));
    }

    void rememberedPasswordStaysOutOfTheStore_data()
    {
        QTest::addColumn<QString>("password");
        // The colon separates key and password in the stored list, so these passwords would show a
        // wrong split. The blanks and the non-Latin letters check that the text passes through the
        // keyring unchanged.
        QTest::newRow("colon inside") << QStringLiteral("Ab1:Cd2");
        QTest::newRow("colons only") << QStringLiteral(":::");
        QTest::newRow("leading colon") << QStringLiteral(":Lead9");
        QTest::newRow("blanks inside") << QStringLiteral("Zy 88 Xw");
        QTest::newRow("cyrillic") << QStringLiteral("Пароль77");
    }
    void rememberedPasswordStaysOutOfTheStore()
    {
        QVERIFY2(KeyringWorks, kNeedKeyring);
        QFETCH(QString, password);
        const QString Key = QStringLiteral("1-12345");
        {
            TAppParams P(Service);
            P.SetPassword(Key, password);
            // Read back without letting the event loop run, so the answer has to come from memory.
            // The block then ends with the write possibly still open, and the checks that follow
            // hold only if destroying the object sees it through.
            QCOMPARE(P.GetPassword(Key), password);
        }
        // The store names the key and nothing more: an empty text after the colon says that the
        // password is in the keyring.
        QCOMPARE(stored(QStringLiteral("DvcKeys")).toStringList(), QStringList({Key + QLatin1Char(':')}));
        QVERIFY(!fileBytes().contains(password.toUtf8()));
        const TDirectResult Direct = readDirect(Service, Key);
        QCOMPARE(Direct.Error, QKeychain::NoError);
        QCOMPARE(Direct.Text, password);

        TAppParams Next(Service);
        QCOMPARE(Next.GetPassword(Key), password);
        // One digit shorter and one digit longer than the stored key: only an exact match may find
        // the password, not a common beginning.
        QVERIFY(Next.GetPassword(QStringLiteral("1-1234")).isEmpty());
        QVERIFY(Next.GetPassword(QStringLiteral("1-123456")).isEmpty());
    }

    void changingAndForgetting()
    {
        QVERIFY2(KeyringWorks, kNeedKeyring);
        const QString Key = QStringLiteral("4-77");
        {
            TAppParams P(Service);
            P.SetPassword(Key, QStringLiteral("First1"));
            P.SetPassword(QStringLiteral("1-5"), QStringLiteral("Other5"));
            P.SetPassword(Key, QStringLiteral("Second2"));
            QCOMPARE(P.GetPassword(Key), QStringLiteral("Second2"));
            // The direct read blocks this thread and does not run its event loop, so the object's
            // own requests have to be finished first.
            QVERIFY(settled(P));
            QCOMPARE(readDirect(Service, Key).Text, QStringLiteral("Second2"));
            // Changing 4-77 keeps its place ahead of 1-5 and does not list it a second time.
            QCOMPARE(stored(QStringLiteral("DvcKeys")).toStringList(),
                     QStringList({QStringLiteral("4-77:"), QStringLiteral("1-5:")}));

            P.SetPassword(Key, QString());
            QVERIFY(P.GetPassword(Key).isEmpty());
            QVERIFY(settled(P));
            // Forgetting has to remove the keyring entry itself. Taking the key off the list alone
            // would leave the password behind in the keyring.
            QCOMPARE(readDirect(Service, Key).Error, QKeychain::EntryNotFound);
            QCOMPARE(stored(QStringLiteral("DvcKeys")).toStringList(), QStringList({QStringLiteral("1-5:")}));

            P.SetPassword(QStringLiteral("9-9"), QString()); // nothing to forget
            QCOMPARE(stored(QStringLiteral("DvcKeys")).toStringList(), QStringList({QStringLiteral("1-5:")}));

            // The last one forgotten: an empty list, never the store's "@Invalid()".
            P.SetPassword(QStringLiteral("1-5"), QString());
            QVERIFY(settled(P));
            QVERIFY(stored(QStringLiteral("DvcKeys")).toStringList().isEmpty());
            QVERIFY2(!fileBytes().contains("@Invalid"), fileBytes().constData());
            // Remembering again after the list became empty shows that the emptied form can still
            // be extended; the next object then has to load it.
            P.SetPassword(QStringLiteral("1-5"), QStringLiteral("Other5"));
            QVERIFY(settled(P));
        }
        TAppParams Next(Service);
        QVERIFY(Next.GetPassword(Key).isEmpty());
        QCOMPARE(Next.GetPassword(QStringLiteral("1-5")), QStringLiteral("Other5"));
    }

    void changeWhileTheKeyringIsBusy()
    {
        QVERIFY2(KeyringWorks, kNeedKeyring);
        // Requests wait their turn for the keyring: a queued result can forget a password
        // while another is still on its way.
        TAppParams P(Service);
        P.SetPassword(QStringLiteral("1-5"), QStringLiteral("Five5"));
        P.SetPassword(QStringLiteral("1-6"), QStringLiteral("Six6"));
        bool Forgot = false;
        // The lambda cannot run before the event loop does, that is in qWaitFor() below. The
        // actual order is thus Five5, Six6, Six66 and then the forgetting of 1-5, with earlier
        // writes possibly still on their way.
        QTimer::singleShot(0, &P, [&] {
            P.SetPassword(QStringLiteral("1-5"), QString());
            Forgot = true;
        });
        P.SetPassword(QStringLiteral("1-6"), QStringLiteral("Six66"));
        QVERIFY(QTest::qWaitFor([&Forgot] { return Forgot; }, kChildTimeoutMs));
        QVERIFY(settled(P));
        QVERIFY(P.GetPassword(QStringLiteral("1-5")).isEmpty());
        QCOMPARE(P.GetPassword(QStringLiteral("1-6")), QStringLiteral("Six66"));
        // A late success for the write of 1-5 must not put the key back on the list after it was
        // forgotten.
        QCOMPARE(stored(QStringLiteral("DvcKeys")).toStringList(), QStringList({QStringLiteral("1-6:")}));
        QCOMPARE(readDirect(Service, QStringLiteral("1-5")).Error, QKeychain::EntryNotFound);
        QCOMPARE(readDirect(Service, QStringLiteral("1-6")).Text, QStringLiteral("Six66"));
    }

    void sameKeySetTwiceWhileTheKeyringIsBusy()
    {
        QVERIFY2(KeyringWorks, kNeedKeyring);
        TAppParams P(Service);
        // Queued first but run second: First7 is set directly below, and Later7 follows once the
        // event loop runs, when the first write may still be open.
        QTimer::singleShot(0, &P, [&] { P.SetPassword(QStringLiteral("1-7"), QStringLiteral("Later7")); });
        P.SetPassword(QStringLiteral("1-7"), QStringLiteral("First7"));
        // Waits for the value in memory, which changes as soon as the second call is made. The
        // keyring may lag behind, so settled() is still needed before the direct read.
        QVERIFY(QTest::qWaitFor([&P] { return P.GetPassword(QStringLiteral("1-7")) == QStringLiteral("Later7"); },
                                kChildTimeoutMs));
        QVERIFY(settled(P));
        // The later call wins, in memory, in the keyring and in the store alike.
        QCOMPARE(P.GetPassword(QStringLiteral("1-7")), QStringLiteral("Later7"));
        QCOMPARE(readDirect(Service, QStringLiteral("1-7")).Text, QStringLiteral("Later7"));
        QCOMPARE(stored(QStringLiteral("DvcKeys")).toStringList(), QStringList({QStringLiteral("1-7:")}));
    }

    void keyWithSeparatorIsRefused()
    {
        QVERIFY2(KeyringWorks, kNeedKeyring);
        // A serial number with a colon must not make a password readable under another key.
        TAppParams P(Service);
        // As a list entry this would read 1-12:34:Leak1. Entries are split at the first colon, so
        // it would hand out 34:Leak1 as the password of 1-12.
        P.SetPassword(QStringLiteral("1-12:34"), QStringLiteral("Leak1"));
        QVERIFY(P.GetPassword(QStringLiteral("1-12")).isEmpty());
        // Refused altogether: the password is not kept in memory for the run either, and the list
        // is never written.
        QVERIFY(P.GetPassword(QStringLiteral("1-12:34")).isEmpty());
        QVERIFY(!stored(QStringLiteral("DvcKeys")).isValid());
        QCOMPARE(readDirect(Service, QStringLiteral("1-12:34")).Error, QKeychain::EntryNotFound);
    }

    void clearTextEntriesMoveToTheKeyring()
    {
        QVERIFY2(KeyringWorks, kNeedKeyring);
        // The entry for 1-7 is split at its first colon, giving the password Old:Pw7, and the
        // second 1-7 loses to the first. An entry without a colon has no key to move and is
        // dropped. 3-1 goes because the keyring answered that it has no such entry, unlike a
        // keyring that gave no answer, where the key stays listed.
        const QStringList Old = {
            QStringLiteral("1-7:Old:Pw7"),  QStringLiteral("4-9:Other9"), QStringLiteral("1-7:Shadowed7"),
            QStringLiteral("3-1:"), // keyring form, but the keyring has nothing under it
            QStringLiteral("nocolon"),       QStringLiteral("1-00007:OldClear77"),
        };
        const QStringList Moved = {QStringLiteral("1-7:"), QStringLiteral("4-9:"), QStringLiteral("1-00007:")};
        seed(QStringLiteral("DvcKeys"), Old);
        {
            TAppParams P(Service);
            QCOMPARE(P.GetPassword(QStringLiteral("1-7")), QStringLiteral("Old:Pw7"));
            QCOMPARE(P.GetPassword(QStringLiteral("4-9")), QStringLiteral("Other9"));
            QVERIFY(P.GetPassword(QStringLiteral("3-1")).isEmpty());
            QCOMPARE(P.GetPassword(QStringLiteral("1-00007")), QStringLiteral("OldClear77"));
            // Moved as the settings load, with no other change needed to bring it about.
            QVERIFY(settled(P));
            QCOMPARE(stored(QStringLiteral("DvcKeys")).toStringList(), Moved);
            const QByteArray Loaded = fileBytes();
            // The losing duplicate is searched for as well: a password that is not moved must
            // still disappear from the file.
            for (const char *Secret : {"Old:Pw7", "Other9", "Shadowed7", "OldClear77"})
                QVERIFY2(!Loaded.contains(Secret), Secret);
            QCOMPARE(readDirect(Service, QStringLiteral("1-00007")).Text, QStringLiteral("OldClear77"));

            // Set just before the object is destroyed and without settled(), so this also checks
            // that an open write is finished on destruction.
            P.SetPassword(QStringLiteral("2-3"), QStringLiteral("New23"));
        }
        // The moved entries keep their order and the new key is added at the end.
        QCOMPARE(stored(QStringLiteral("DvcKeys")).toStringList(), Moved + QStringList({QStringLiteral("2-3:")}));
        const QByteArray Bytes = fileBytes();
        for (const char *Secret : {"Old:Pw7", "Other9", "Shadowed7", "New23", "OldClear77"})
            QVERIFY2(!Bytes.contains(Secret), Secret);
        QCOMPARE(readDirect(Service, QStringLiteral("1-7")).Text, QStringLiteral("Old:Pw7"));
        QCOMPARE(readDirect(Service, QStringLiteral("4-9")).Text, QStringLiteral("Other9"));

        TAppParams Next(Service);
        QCOMPARE(Next.GetPassword(QStringLiteral("1-7")), QStringLiteral("Old:Pw7"));
        QCOMPARE(Next.GetPassword(QStringLiteral("4-9")), QStringLiteral("Other9"));
        QCOMPARE(Next.GetPassword(QStringLiteral("2-3")), QStringLiteral("New23"));
        QCOMPARE(Next.GetPassword(QStringLiteral("1-00007")), QStringLiteral("OldClear77"));
    }

    void clearTextEntryReplaced()
    {
        QVERIFY2(KeyringWorks, kNeedKeyring);
        seed(QStringLiteral("DvcKeys"), QStringList({QStringLiteral("1-8:Clear8")}));
        {
            TAppParams P(Service);
            // Lets the move made at load finish first. Otherwise the keyring could still be busy
            // with it, and the KeyringBusy() check below would say nothing about the unchanged
            // password.
            QVERIFY(settled(P));
            P.SetPassword(QStringLiteral("1-8"), QStringLiteral("Clear8")); // unchanged: nothing written
            QVERIFY(!P.KeyringBusy());
            QCOMPARE(stored(QStringLiteral("DvcKeys")).toStringList(), QStringList({QStringLiteral("1-8:")}));
            P.SetPassword(QStringLiteral("1-8"), QStringLiteral("Fresh8"));
        }
        QCOMPARE(stored(QStringLiteral("DvcKeys")).toStringList(), QStringList({QStringLiteral("1-8:")}));
        QVERIFY(!fileBytes().contains("Clear8"));
        QVERIFY(!fileBytes().contains("Fresh8"));
        QCOMPARE(readDirect(Service, QStringLiteral("1-8")).Text, QStringLiteral("Fresh8"));
    }

    void withoutKeyringNothingIsWrittenInClear()
    {
        // One entry already in keyring form and one in clear text; the child checks for exactly
        // this pair before it does anything else.
        seed(QStringLiteral("DvcKeys"), QStringList({QStringLiteral("1-5:"), QStringLiteral("1-6:OldClear6")}));
        // The bus address is a path in the test's own folder where nothing listens, so connecting
        // fails at once instead of hanging.
        runChild(kChildNoBus, Settings->Path() + QStringLiteral("/no-such-bus"),
                 QStringList{QStringLiteral("keyringIsUnreachable"), QStringLiteral("passwordsLastForTheRunOnly")},
                 "PASS   : TNoKeyringChild::passwordsLastForTheRunOnly()");
        // A failed QVERIFY inside runChild() returns from that function only, so the caller has to
        // ask whether the test has failed before it goes on.
        if (QTest::currentTestFailed())
            return;

        // Repeated in the parent after the child has exited, so it covers whatever the child wrote
        // up to its very end.
        QCOMPARE(stored(QStringLiteral("DvcKeys")).toStringList(), QStringList({QStringLiteral("1-5:")}));
        const QByteArray Bytes = fileBytes();
        for (const char *Secret : {"OldClear6", "Run:Only100", "Again101"})
            QVERIFY2(!Bytes.contains(Secret), Secret);
    }

    void withoutKeyringTheListStaysValid()
    {
        runChild(kChildNoBus, Settings->Path() + QStringLiteral("/no-such-bus"),
                 QStringList{QStringLiteral("nothingKeptLeavesNoInvalidList")},
                 "PASS   : TNoKeyringChild::nothingKeptLeavesNoInvalidList()");
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(!fileBytes().contains("@Invalid"), fileBytes().constData());
    }

    void hungKeyringIsNotWaitedForAgain()
    {
        // Two entries, so that a second read exists which could wait again; with one entry the
        // test could not tell one wait from one wait per request.
        seed(QStringLiteral("DvcKeys"), QStringList({QStringLiteral("1-5:"), QStringLiteral("1-6:")}));
        // Takes connections into its backlog and never reads them: a bus that hangs.
        QLocalServer Bus;
        const QString BusPath = Settings->Path() + QStringLiteral("/hung-bus");
        // Bus has to stay in scope until runChild() returns. The parent runs no event loop
        // meanwhile, so connections are completed by the system but not served.
        QVERIFY2(Bus.listen(BusPath), qPrintable(Bus.errorString()));
        runChild(kChildHungBus, BusPath, QStringList{QStringLiteral("hungKeyringIsWaitedForOnce")},
                 "PASS   : THungKeyringChild::hungKeyringIsWaitedForOnce()");
    }

    void writeWhileTheBusHangsDoesNotBlock()
    {
        QLocalServer Bus;
        const QString BusPath = Settings->Path() + QStringLiteral("/hung-bus");
        QVERIFY2(Bus.listen(BusPath), qPrintable(Bus.errorString()));
        // A process of its own: the first time-out of a run makes later requests fail at once.
        runChild(kChildHungBus, BusPath, QStringList{QStringLiteral("writeWhileTheBusHangsLeavesTheGuiRunning")},
                 "PASS   : THungKeyringChild::writeWhileTheBusHangsLeavesTheGuiRunning()");
    }

private:
    /// Runs this executable again as the child of the given kind, with its session bus at
    /// BusPath, and checks that it passed; Functions are the tests it runs.
    void runChild(const QString &Mode, const QString &BusPath, const QStringList &Functions, const char *PassLine)
    {
        // Starts from the parent's environment, so the child finds its libraries and other
        // settings, and replaces only the bus address and the three variables for the child.
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        Env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + BusPath);
        Env.insert(QLatin1String(kChildModeEnv), Mode);
        Env.insert(QLatin1String(kChildDirEnv), Settings->Path());
        Env.insert(QLatin1String(kChildServiceEnv), Service);
        QProcess Child;
        Child.setProcessEnvironment(Env);
        // Puts error output into the same text, so a failure in the child can be read in the
        // parent's message.
        Child.setProcessChannelMode(QProcess::MergedChannels);
        // The arguments select the tests to run; QtTest still calls initTestCase() before them,
        // and that is where the child takes over its folder and service.
        Child.start(QCoreApplication::applicationFilePath(), Functions);
        if (!Child.waitForFinished(kChildTimeoutMs))
            Child.kill();
        const QByteArray Output = Child.readAll();
        // qExec() returns the number of failed tests, so 0 means that none failed. A crash is
        // caught by the exit status.
        QVERIFY2(Child.exitStatus() == QProcess::NormalExit && Child.exitCode() == 0, Output.constData());
        // An exit code of 0 does not prove that the wanted test ran, as a skipped one gives the
        // same. The PASS line names class and function, so renaming either in a child class means
        // changing the text passed here.
        QVERIFY2(Output.contains(PassLine), Output.constData());
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication App(argc, argv);
    // Read before a test object is made, because one executable serves as parent and as both
    // children. Without the variable the text is empty, matches neither kind, and the full suite
    // runs.
    const QString ChildMode = qEnvironmentVariable(kChildModeEnv);
    if (ChildMode == kChildNoBus) {
        TNoKeyringChild Child;
        return QTest::qExec(&Child, argc, argv);
    }
    if (ChildMode == kChildHungBus) {
        THungKeyringChild Child;
        return QTest::qExec(&Child, argc, argv);
    }
    TAppParamsTest Test;
    // QTEST_MAIN would normally add this; with a main of its own the program has to set the source
    // path itself, which QtTest uses to find test data.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&Test, argc, argv);
}

#include "tst_appparams.moc"
