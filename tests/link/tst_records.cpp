// The shared records: defaults, and that they cross threads through queued connections intact.
#include "link/CmdData.h"
#include "link/DvcSelInfo.h"
#include "link/MetaTypes.h"
#include "link/QtCompat.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>

namespace {

/// Lives in another thread and sends back what it received, so the test sees the copy
/// that crossed the thread boundary twice.
class TEchoObject : public QObject {
    Q_OBJECT
public:
    // Written in the worker thread and read by the test after the results have come back, when the
    // slot has already run.
    QThread *ReceivedIn = nullptr;
signals:
    void SignCmdResult(TCmdData C);
    void SignAddDevice(TDvcSelInfo DI);
public slots:
    // Notes the thread it runs in before it replies, so the test can prove that the call was
    // really queued to the worker.
    void OnSendCmd(TCmdData C)
    {
        ReceivedIn = QThread::currentThread();
        emit SignCmdResult(C);
    }
    void OnSetDvcConnect(TDvcSelInfo DI) { emit SignAddDevice(DI); }
};

// Stays in the test's thread, so its signals have a thread boundary to cross on the way to the
// echo object.
class TSender : public QObject {
    Q_OBJECT
signals:
    void SignSendCmd(TCmdData C);
    void SignSetDvcConnect(TDvcSelInfo DI);
};

} // namespace

// Checks the two records that links and screens exchange: first that a new one starts out empty,
// then that a filled one survives the trip to another thread and back.
class TRecordsTest : public QObject {
    Q_OBJECT
private slots:
    // A queued connection copies its arguments through their meta types, so the types are
    // registered before the first signal is sent.
    void initTestCase() { RegisterMetaTypes(); }

    void newRecordsAreEmpty()
    {
        const TCmdData C;
        QVERIFY(C.Cmd.isEmpty() && C.Prm.isEmpty() && C.Value.isEmpty() && C.Answer.isEmpty());
        QCOMPARE(C.Number, 0);
        QCOMPARE(C.CharId, 0);
        // QCOMPARE wants both sides of one type, hence the quint16 around the zero.
        QCOMPARE(C.Format, quint16(0));
        QCOMPARE(C.Error, 0);
        QCOMPARE(C.Attempt, 0);

        // The two-argument constructor fills Cmd and Prm and leaves Value empty.
        const TCmdData R(QStringLiteral("R"), QStringLiteral("ZBR-5"));
        QCOMPARE(R.Cmd, QStringLiteral("R"));
        QCOMPARE(R.Prm, QStringLiteral("ZBR-5"));
        QVERIFY(R.Value.isEmpty());

        const TDvcSelInfo DI;
        QCOMPARE(DI.DvcType, 0);
        QCOMPARE(int(DI.Link), 0);
        QVERIFY(DI.Address.isEmpty() && DI.Number.isEmpty() && DI.Password.isEmpty() && DI.Uuid.isEmpty());
        QCOMPARE(DI.Pairing, 0);
        QCOMPARE(DI.State, 0);
        QCOMPARE(DI.DvcClass, 0u);
    }

    void recordsCrossThreadsIntact()
    {
        QThread Worker;
        TEchoObject Echo;
        // Done while Echo has no parent, which moveToThread() requires, and before the first
        // signal, so its slots run in the worker from the start.
        Echo.moveToThread(&Worker);
        Worker.start();

        TSender Sender;
        connect(&Sender, &TSender::SignSendCmd, &Echo, &TEchoObject::OnSendCmd, Qt::QueuedConnection);
        connect(&Sender, &TSender::SignSetDvcConnect, &Echo, &TEchoObject::OnSetDvcConnect, Qt::QueuedConnection);
        QSignalSpy CmdSpy(&Echo, &TEchoObject::SignCmdResult);
        QSignalSpy DvcSpy(&Echo, &TEchoObject::SignAddDevice);

        TCmdData C(QStringLiteral("W"), QStringLiteral("TMA-101"));
        // The fields get values that differ from their defaults, so one lost in copying shows up
        // below. Number is negative to check that the sign survives.
        C.Number = -7;
        C.CharId = 0x601105;
        C.Format = 0x0304;
        C.Value = QStringLiteral("\"Зона охраны\"");
        C.Answer = QStringLiteral("OK");
        C.Error = 21;
        C.Attempt = 3;
        emit Sender.SignSendCmd(C);

        TDvcSelInfo DI;
        DI.DvcType = 4;
        DI.Link = DvcLinkBT;
        DI.Address = QStringLiteral("00:11:22:AA:BB:CC");
        DI.Number = QStringLiteral("00042");
        DI.Password = QStringLiteral("pa:ss");
        DI.Pairing = 2;
        DI.State = 2;
        DI.Uuid = QStringLiteral("{00001101-0000-1000-8000-00805f9b34fb}");
        DI.DvcClass = 0x5a020c;
        emit Sender.SignSetDvcConnect(DI);

        QTRY_COMPARE(CmdSpy.count(), 1);
        QTRY_COMPARE(DvcSpy.count(), 1);
        // Without this check a direct call in the test's own thread would pass the comparisons
        // below just as well.
        QCOMPARE(Echo.ReceivedIn, &Worker);

        // The first at(0) picks the signal, the second its first argument, which the spy keeps as
        // a QVariant.
        const auto Got = CmdSpy.at(0).at(0).value<TCmdData>();
        QCOMPARE(Got.Cmd, C.Cmd);
        QCOMPARE(Got.Prm, C.Prm);
        QCOMPARE(Got.Number, C.Number);
        QCOMPARE(Got.CharId, C.CharId);
        QCOMPARE(Got.Format, C.Format);
        QCOMPARE(Got.Value, C.Value);
        QCOMPARE(Got.Answer, C.Answer);
        QCOMPARE(Got.Error, C.Error);
        QCOMPARE(Got.Attempt, C.Attempt);

        const auto GotDI = DvcSpy.at(0).at(0).value<TDvcSelInfo>();
        QCOMPARE(GotDI.DvcType, DI.DvcType);
        QCOMPARE(GotDI.Link, DI.Link);
        QCOMPARE(GotDI.Address, DI.Address);
        QCOMPARE(GotDI.Number, DI.Number);
        QCOMPARE(GotDI.Password, DI.Password);
        QCOMPARE(GotDI.Pairing, DI.Pairing);
        QCOMPARE(GotDI.State, DI.State);
        QCOMPARE(GotDI.Uuid, DI.Uuid);
        QCOMPARE(GotDI.DvcClass, DI.DvcClass);

        // quit() just asks the event loop to end; wait() holds the test until it has. A QThread
        // destroyed while still running aborts the program.
        Worker.quit();
        Worker.wait();
    }

    void enumerationsAreRegistered()
    {
        // The types are looked up by name, so the strings must be spelled as they were registered,
        // with the Qt:: prefix where there is one.
        for (const char *Name : {"TDvcLink", "TSysMenuMode", "TPollsMode", "TWaitMode", "TConState",
                                 "TCmdData", "TDvcSelInfo", "QBluetoothDeviceInfo", "Qt::ApplicationState"})
            QVERIFY2(MetaTypeKnown(Name), Name);
    }
};

QTEST_GUILESS_MAIN(TRecordsTest)
#include "tst_records.moc"
