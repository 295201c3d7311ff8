// devsim as an installer or a script runs it: a separate process on a pseudo-terminal,
// fed commands on its standard input and stopped by a signal.

#include "link/CmdData.h"
#include "link/DvcSelInfo.h"
#include "link/PacketParser.h"
#include "tests/tools/SerialReply.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSerialPort>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

namespace {

/// Far above what the process needs, so a loaded machine cannot fail the test.
constexpr int kWaitMs = 10000;

constexpr int kPollPauseMs = 350;

const QString kPassword = QStringLiteral("Sekr3t!x");
const QString kWiFiKey = QStringLiteral("wpa-Key-77");

QByteArray exchange(QSerialPort &Port, const QByteArray &Frame)
{
    Port.write(Frame);
    return ReadSerialReply(Port, kWaitMs);
}

} // namespace

class TestDevsimTool : public QObject {
    Q_OBJECT
private slots:
    void servesLogsAndStops();
    void refusesUnknownModel();
};

void TestDevsimTool::servesLogsAndStops()
{
    QProcess Sim;
    Sim.start(QStringLiteral(KORVISA_DEVSIM_PATH),
              {QStringLiteral("--model"), QStringLiteral("Pelkan"), QStringLiteral("--serial"),
               QStringLiteral("00042"), QStringLiteral("--password"), kPassword});
    QVERIFY(Sim.waitForStarted(kWaitMs));
    QElapsedTimer T;
    T.start();
    while (!Sim.canReadLine() && T.elapsed() < kWaitMs)
        Sim.waitForReadyRead(50);
    QByteArray Output = Sim.readLine();
    const QString Path = QString::fromLocal8Bit(Output).trimmed();
    QVERIFY2(Path.startsWith(QLatin1String("/dev/")), qPrintable(Path));

    QSerialPort Port;
    Port.setPortName(Path);
    QVERIFY2(Port.open(QIODevice::ReadWrite), qPrintable(Port.errorString()));
    QCOMPARE(exchange(Port, "#V\r\n"), QByteArray("#Pelkan 1.00\r\n"));

    // An encrypted write of the installer password must not show it in the log.
    TPacketParser Link(true);
    TDvcSelInfo DI;
    DI.DvcType = 4;
    DI.Number = QStringLiteral("00042");
    DI.Password = kPassword;
    Link.SetDevice(DI);
    TCmdData W(QStringLiteral("W"), QStringLiteral("UPW-0"));
    W.Value = kPassword;
    QCOMPARE(exchange(Port, Link.BuildFrame(W).toLatin1()), QByteArray("#OK\r\n"));

    // Nor does the key of a WiFi network the device is told to join.
    TCmdData Join(QStringLiteral("W"), QStringLiteral("WFI"));
    Join.Value = QStringLiteral("3,\"Office\",\"") + kWiFiKey + QStringLiteral("\"");
    QCOMPARE(exchange(Port, Link.BuildFrame(Join).toLatin1()), QByteArray("#OK\r\n"));

    // A key touch queued through standard input reaches the monitoring poll.
    QCOMPARE(exchange(Port, "#MK \r"), QByteArray("#OK\r\n"));
    Sim.write("key 12AB\n");
    QVERIFY(Sim.waitForBytesWritten(kWaitMs));
    QByteArray Event;
    T.restart();
    while (Event != "#D 12AB N\r\n" && T.elapsed() < kWaitMs) {
        // Polls paced as the link paces them; the pause also takes in the log, so the
        // process never waits for room in its output pipe.
        Sim.waitForReadyRead(kPollPauseMs);
        Output += Sim.readAllStandardOutput();
        Event = exchange(Port, "#GR \r");
    }
    QCOMPARE(Event, QByteArray("#D 12AB N\r\n"));

    ::kill(pid_t(Sim.processId()), SIGINT);
    QVERIFY(Sim.waitForFinished(kWaitMs));
    QCOMPARE(Sim.exitStatus(), QProcess::NormalExit);
    QCOMPARE(Sim.exitCode(), 0);
    Output += Sim.readAllStandardOutput() + Sim.readAllStandardError();
    QVERIFY(Output.contains("<- #W $"));
    // The touched key's code reaches the link but is not printed.
    QVERIFY(Output.contains("-> #D **** N"));
    QVERIFY2(!Output.contains("12AB"), Output.constData());
    QVERIFY2(!Output.contains(kPassword.toLatin1()), Output.constData());
    QVERIFY2(!Output.contains(kWiFiKey.toLatin1()), Output.constData());
    QVERIFY(Output.contains("WFI 3,\"Office\",\"****\""));
}

void TestDevsimTool::refusesUnknownModel()
{
    QProcess Sim;
    Sim.start(QStringLiteral(KORVISA_DEVSIM_PATH), {QStringLiteral("--model"), QStringLiteral("pelkan")});
    QVERIFY(Sim.waitForFinished(kWaitMs));
    QCOMPARE(Sim.exitCode(), 2);
}

QTEST_GUILESS_MAIN(TestDevsimTool)
#include "tst_devsimtool.moc"
