// SIGINT and SIGTERM end the whole program as closing the window does: a child process runs
// the program on a real pseudo-terminal served by the simulator, links the device there and
// is sent the signal; the device must get its closing "D", and a device that drips a reply
// must not hold the program up. The program itself, started with --port on such a
// terminal, ends on the signal as cleanly.
#include "app/Program.h"
#include "link/CmdData.h"
#include "link/ComPortWin.h"
#include "link/DvcSelInfo.h"
#include "link/LinkTypes.h"
#include "link/USBThread.h"
#include "tests/support/TempSettings.h"
#include "tools/devsim/PtyServer.h"
#include "tools/devsim/SimBtAir.h"
#include "tools/devsim/SimBtBackend.h"
#include "tools/devsim/SimDevice.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <memory>

#include <signal.h>

namespace {

const char kChildPortEnv[] = "KORVISA_TEST_QUIT_PORT";
/// A parameter the child reads once linked, so that a reply is under way at the signal.
const char kChildReadEnv[] = "KORVISA_TEST_QUIT_READ";
const char kLinkedLine[] = "linked";
const QString kSerial = QStringLiteral("00042");
const QString kPassword = QStringLiteral("1234");
constexpr int kWaitMs = 20000;
/// How soon the program must be gone after the signal, whatever the device does.
constexpr int kQuitMs = 2000;

/// The child: the program on the pseudo-terminal at Port. It takes the device it finds there,
/// as the installer would on the selection screen, and says so once the device answered "V";
/// then it reads the parameter kChildReadEnv names, if any.
int runChildProgram(int &argc, char **argv, const QString &Port)
{
    const QString Read = qEnvironmentVariable(kChildReadEnv);
    TTempSettings Settings;
    TProgramSeams Seams;
    Seams.MakePort = [Port] { return std::unique_ptr<TComPort>(new TComPortWin({Port})); };
    auto Air = std::make_shared<TSimBtAir>();
    Seams.MakeBackend = [Air] { return std::make_unique<TSimBtBackend>(Air); };
    Seams.KeyringService = QStringLiteral("KorvisaQuitTest");
    Seams.OnStarted = [Read] {
        TUSBThread *Usb = USBThread;
        QObject::connect(Usb, &TUSBThread::SignAddDevice, Usb, [Usb](TDvcSelInfo DI) {
            if (DI.State != DvcPresence::Found || DI.Link != DvcLinkUSB)
                return;
            DI.Password = kPassword;
            Usb->OnSetDvcConnect(DI);
        });
        QObject::connect(Usb, &TUSBThread::SignCmdResult, qApp, [Usb, Read](const TCmdData &C) {
            if (C.Cmd != QLatin1String("V") || C.Error != 0)
                return;
            if (!Read.isEmpty()) {
                const TCmdData R(QStringLiteral("R"), Read);
                QMetaObject::invokeMethod(Usb, [Usb, R] { Usb->OnSendCmd(R); }, Qt::QueuedConnection);
            }
            std::printf("%s\n", kLinkedLine);
            std::fflush(stdout);
        });
    };
    return RunProgram(argc, argv, Seams);
}

/// Starts the child program on the port and waits until it has linked the device; Read is
/// the parameter it then reads.
void startLinkedChild(QProcess &Child, const QString &Port, const QString &Read = QString())
{
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert(QLatin1String(kChildPortEnv), Port);
    if (!Read.isEmpty())
        Env.insert(QLatin1String(kChildReadEnv), Read);
    Child.setProcessEnvironment(Env);
    Child.setProcessChannelMode(QProcess::SeparateChannels);
    Child.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(Child.waitForStarted(kWaitMs));

    QByteArray Out;
    QElapsedTimer Clock;
    Clock.start();
    while (!Out.contains(kLinkedLine) && Child.state() == QProcess::Running && !Clock.hasExpired(kWaitMs)) {
        Child.waitForReadyRead(100);
        Out += Child.readAllStandardOutput();
    }
    if (!Out.contains(kLinkedLine)) {
        Child.kill();
        Child.waitForFinished(kWaitMs);
        QFAIL(Child.readAllStandardError().constData());
    }
}

/// Sends the signal to a running program and checks that it ends normally with code 0.
void endsOnSignal(QProcess &Program, int Signal)
{
    QCOMPARE(::kill(pid_t(Program.processId()), Signal), 0);
    const bool Ended = Program.waitForFinished(kWaitMs);
    if (!Ended)
        Program.kill();
    QVERIFY2(Ended, "the program did not end on the signal");
    QCOMPARE(Program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(Program.exitCode() == 0, Program.readAllStandardError().constData());
}

} // namespace

class TestQuitSignals : public QObject {
    Q_OBJECT
private slots:
    void signalEndsProgramWithClosingExchange_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }

    void signalEndsProgramWithClosingExchange()
    {
        QFETCH(int, signal);
        auto Device = std::make_shared<TSimDevice>(DvcModel::Pelkan, kSerial, kPassword);
        TPtyServer Server(Device);
        QString Error;
        QVERIFY2(Server.Start(&Error), qPrintable(Error));

        QProcess Child;
        startLinkedChild(Child, Server.PortName());
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(Device->CloseCount(), 0);

        endsOnSignal(Child, signal);
        if (QTest::currentTestFailed())
            return;

        QCOMPARE(Device->CloseCount(), 1);
        QCOMPARE(Device->Requests().last().trimmed(), QStringLiteral("D"));
        QCOMPARE(Device->Mistakes(), QStringList());
    }

    void dripDoesNotHoldTheQuitUp()
    {
        auto Device = std::make_shared<TSimDevice>(DvcModel::Pelkan, kSerial, kPassword);
        // Its reply to reads: 60 bytes, one every 100 ms, each within the idle limit, so
        // waiting for it would hold the program 6 s.
        TSimByteFault Drip;
        Drip.Cmd = QStringLiteral("R");
        Drip.TrickleMs = 100;
        Drip.OversizeTo = 60;
        Device->SetByteFault(Drip);
        TPtyServer Server(Device);
        QString Error;
        QVERIFY2(Server.Start(&Error), qPrintable(Error));

        QProcess Child;
        startLinkedChild(Child, Server.PortName(), QStringLiteral("ZBR-1"));
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(Device->Requests().contains(QStringLiteral("R ZBR-1")), kWaitMs);

        QElapsedTimer Clock;
        Clock.start();
        QCOMPARE(::kill(pid_t(Child.processId()), SIGTERM), 0);
        const bool Ended = Child.waitForFinished(kWaitMs);
        const qint64 Took = Clock.elapsed();
        if (!Ended)
            Child.kill();
        QVERIFY2(Ended, "the program did not end on the signal");
        QCOMPARE(Child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(Child.exitCode(), 0);
        qInfo("ended %lld ms after the signal", Took);
        QVERIFY2(Took < kQuitMs, qPrintable(QStringLiteral("%1 ms").arg(Took)));
        // The closing "D" went out all the same: the device takes it once its drip is over.
        QTRY_COMPARE_WITH_TIMEOUT(Device->CloseCount(), 1, kWaitMs);
        QCOMPARE(Device->Requests().last().trimmed(), QStringLiteral("D"));
    }

    void programEndsCleanlyOnSignal_data() { signalEndsProgramWithClosingExchange_data(); }

    void programEndsCleanlyOnSignal()
    {
        QFETCH(int, signal);
        auto Device = std::make_shared<TSimDevice>(DvcModel::Pelkan, kSerial, kPassword);
        TPtyServer Server(Device);
        QString Error;
        QVERIFY2(Server.Start(&Error), qPrintable(Error));
        QTemporaryDir Home;
        QVERIFY(Home.isValid());

        QProcess Program;
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        Env.insert(QStringLiteral("XDG_CONFIG_HOME"), Home.path()); // its settings stay here
        Program.setProcessEnvironment(Env);
        Program.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        Program.start(QStringLiteral(KORVISA_DEVICE_PATH), {QStringLiteral("--port"), Server.PortName()});
        QVERIFY(Program.waitForStarted(kWaitMs));
        // Running and probing the port: the device has been asked who it is.
        QTRY_VERIFY_WITH_TIMEOUT(Device->Requests().contains(QStringLiteral("V")), kWaitMs);
        QCOMPARE(Program.state(), QProcess::Running);

        endsOnSignal(Program, signal);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(Device->Mistakes(), QStringList());
    }
};

int main(int argc, char *argv[])
{
    const QString Port = qEnvironmentVariable(kChildPortEnv);
    if (!Port.isEmpty())
        return runChildProgram(argc, argv, Port);
    QCoreApplication App(argc, argv);
    TestQuitSignals Test;
    return QTest::qExec(&Test, argc, argv);
}

#include "tst_quitsignals.moc"
