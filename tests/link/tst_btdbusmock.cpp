// The Bluetooth link on the platform's own Qt Bluetooth code, with a mock BlueZ (the bluez5
// template of python3-dbusmock) on a private system bus: the real adapter check and the
// real discovery agent find a simulated device. Skipped when the mock is not installed.
#include "link/BTThread.h"
#include "link/MetaTypes.h"
#include "tests/support/ProcessRun.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

namespace {

constexpr int kWaitMs = 15000;       ///< for the bus, the mock and the first discovery
constexpr int kStartMs = 5000;       ///< for a helper process to start or stop
const QString kPython = QStringLiteral("/usr/bin/python3");
const QString kDeviceAddress = QStringLiteral("11:22:33:44:55:66");

bool run(const QString &Program, const QStringList &Args)
{
    return RunToEnd(Program, Args, kStartMs).Code == 0;
}

bool mockCall(const QString &Method, const QStringList &Args)
{
    QStringList A{QStringLiteral("--system"), QStringLiteral("--print-reply"), QStringLiteral("--dest=org.bluez"),
                  QStringLiteral("/org/bluez"), QStringLiteral("org.bluez.Mock.") + Method};
    for (const QString &S : Args)
        A << QStringLiteral("string:") + S;
    return run(QStringLiteral("dbus-send"), A);
}

} // namespace

class TestBTDBusMock : public QObject {
    Q_OBJECT

    QProcess Bus;
    QProcess Mock;

private slots:
    void initTestCase();
    void cleanupTestCase();
    void discoveryThroughQt();
};

void TestBTDBusMock::initTestCase()
{
    RegisterMetaTypes();
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("dbus-send")).isEmpty())
        QSKIP("dbus-daemon and dbus-send are needed");
    if (!run(kPython, {QStringLiteral("-c"), QStringLiteral("import dbusmock")}))
        QSKIP("python3-dbusmock is not installed");

    // A private bus posing as the system bus, before anything in this process opens it.
    Bus.start(QStringLiteral("dbus-daemon"),
              {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    QVERIFY(Bus.waitForStarted(kStartMs));
    QElapsedTimer Clock;
    Clock.start();
    QByteArray Address;
    while (!Address.endsWith('\n') && !Clock.hasExpired(kStartMs) && Bus.waitForReadyRead(kStartMs))
        Address += Bus.readAllStandardOutput();
    Address = Address.trimmed();
    QVERIFY(!Address.isEmpty());
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", Address);

    Mock.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Mock.start(kPython, {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--template"),
                         QStringLiteral("bluez5"), QStringLiteral("-s")});
    QVERIFY(Mock.waitForStarted(kStartMs));
    // The mock takes a moment to own its name; the adapter call is made once it does.
    bool Added = false;
    Clock.restart();
    while (!Added && !Clock.hasExpired(kWaitMs)) {
        Added = mockCall(QStringLiteral("AddAdapter"), {QStringLiteral("hci0"), QStringLiteral("korvisa")});
        if (!Added)
            QTest::qWait(100);
    }
    QVERIFY(Added);
    QVERIFY(mockCall(QStringLiteral("AddDevice"), {QStringLiteral("hci0"), kDeviceAddress, QStringLiteral("Pelkan00042")}));
    QVERIFY(mockCall(QStringLiteral("AddDevice"),
                     {QStringLiteral("hci0"), QStringLiteral("11:22:33:44:55:77"), QStringLiteral("Headset")}));
}

void TestBTDBusMock::cleanupTestCase()
{
    for (QProcess *P : {&Mock, &Bus}) {
        if (P->state() == QProcess::NotRunning)
            continue;
        P->terminate();
        if (!P->waitForFinished(kStartMs))
            P->kill();
        P->waitForFinished(kStartMs);
    }
}

void TestBTDBusMock::discoveryThroughQt()
{
    TDvcFilters Filters;
    auto Thread = std::make_unique<TBTThread>(&Filters);
    QList<TDvcSelInfo> Found;
    connect(Thread.get(), &TBTThread::SignAddDevice, this, [&Found](const TDvcSelInfo &DI) { Found << DI; });
    Thread->start();

    QTRY_COMPARE_WITH_TIMEOUT(Thread->AdapterState.load(), int(TBTThread::kAdapterPresent), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!Found.isEmpty(), kWaitMs);
    QCOMPARE(Found.size(), 1); // the headset is not one of ours
    const TDvcSelInfo DI = Found.first();
    QCOMPARE(DI.DvcType, int(DvcModel::Pelkan));
    QCOMPARE(DI.Number, QStringLiteral("00042"));
    QCOMPARE(DI.Address, kDeviceAddress);
    QCOMPARE(DI.Link, DvcLinkBT);
    QCOMPARE(DI.Pairing, int(QBluetoothLocalDevice::Unpaired));

    // Stopping ends the running discovery session at once.
    QElapsedTimer Clock;
    Clock.start();
    Thread.reset();
    QVERIFY(Clock.elapsed() < TBtTimings::kWaitMs);
}

QTEST_GUILESS_MAIN(TestBTDBusMock)
#include "tst_btdbusmock.moc"
