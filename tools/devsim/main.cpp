// devsim: serves one simulated device on a pseudo-terminal until SIGINT or SIGTERM.
//   devsim --model Pelkan --serial 00042 --password 1234 [--link /tmp/ttyPelkan] [--script FILE]
// The first line of output is the terminal's path. Lines on standard input (and in the
// script) fill the device's queue or switch its faults; "help" lists them.

#include "model/Catalogues.h"
#include "tools/devsim/PtyServer.h"
#include "tools/devsim/SimDevice.h"
#include "tools/devsim/SimScript.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QTextStream>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace {

/// How often the input reader looks whether it should stop.
constexpr int kInputPollMs = 100;

// Held for a whole line, because the main thread, the input thread and the device's logger share
// standard output and their text would mix otherwise.
std::mutex OutMutex;

// Flushed after every line: output to a pipe is buffered in blocks, and a program waiting there
// for the terminal's path would not see it in time.
void printRaw(const QString &Text)
{
    const QByteArray Bytes = (Text + QLatin1Char('\n')).toLocal8Bit();
    std::lock_guard<std::mutex> L(OutMutex);
    std::fwrite(Bytes.constData(), 1, size_t(Bytes.size()), stdout);
    std::fflush(stdout);
}

void printLine(const QString &Line)
{
    printRaw(QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz ")) + Line);
}

// A command that succeeds without output prints nothing, while a failed one prints its reason.
void runLine(TSimDevice &Device, const QString &Line)
{
    QString Reply;
    const bool Ok = TSimScript::Run(Device, Line, &Reply);
    if (!Ok || !Reply.isEmpty())
        printRaw(Reply);
}

// Reads commands from standard input until it ends or Stop is set.
void readInput(TSimDevice &Device, const std::atomic<bool> &Stop)
{
    // Holds the unfinished end of the input between reads, since one line may arrive in pieces:
    // "unpl" waits here until "ug" and the line break follow.
    QByteArray Pending;
    while (!Stop) {
        pollfd P{STDIN_FILENO, POLLIN, 0};
        // Zero is a timeout and a negative result an error such as an interrupted call. Both go
        // back to the test of Stop, so a quiet input delays the exit by about one poll interval at
        // most.
        if (::poll(&P, 1, kInputPollMs) <= 0)
            continue;
        char Buf[512];
        const ssize_t N = ::read(STDIN_FILENO, Buf, sizeof Buf);
        // The end of input finishes this thread alone; the device is served on until a signal
        // comes, so devsim can run with its input closed.
        if (N <= 0)
            return;
        Pending.append(Buf, int(N));
        int End;
        // One read may bring several lines. Each is decoded only when complete, so a multibyte
        // character split between two reads comes out whole.
        while ((End = Pending.indexOf('\n')) >= 0) {
            runLine(Device, QString::fromLocal8Bit(Pending.left(End)));
            Pending.remove(0, End + 1);
        }
    }
}

} // namespace

// Returns 2 for a bad model or script, 1 when the terminal cannot be served and 0 after a stop by
// signal.
int main(int argc, char *argv[])
{
    // A shell starts a background job with SIGINT ignored, and an ignored signal never
    // reaches sigwait. Blocked before any thread starts, so that only sigwait takes them.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    sigset_t StopSignals;
    sigemptyset(&StopSignals);
    sigaddset(&StopSignals, SIGINT);
    sigaddset(&StopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &StopSignals, nullptr);

    QCoreApplication App(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("devsim"));

    QCommandLineParser Parser;
    Parser.setApplicationDescription(QStringLiteral("Serves a simulated device on a pseudo-terminal."));
    Parser.addHelpOption();
    const QCommandLineOption ModelOpt(QStringLiteral("model"),
        QStringLiteral("Device model: Ramsel, Tivor-II, Nemba-III or Pelkan."), QStringLiteral("name"));
    const QCommandLineOption SerialOpt(QStringLiteral("serial"),
        QStringLiteral("Serial number."), QStringLiteral("number"), QStringLiteral("00001"));
    const QCommandLineOption PasswordOpt(QStringLiteral("password"),
        QStringLiteral("Installer password."), QStringLiteral("text"));
    const QCommandLineOption FirmwareOpt(QStringLiteral("firmware"),
        QStringLiteral("Firmware version."), QStringLiteral("text"), QStringLiteral("1.00"));
    const QCommandLineOption LinkOpt(QStringLiteral("link"),
        QStringLiteral("Also name the terminal by this symbolic link; only a link to a terminal is replaced."),
        QStringLiteral("path"));
    const QCommandLineOption EncryptOpt(QStringLiteral("encrypt-replies"),
        QStringLiteral("Answer values encrypted (Ramsel, Pelkan)."));
    const QCommandLineOption ScriptOpt(QStringLiteral("script"),
        QStringLiteral("Run the commands of this file first (see \"help\" on standard input)."),
        QStringLiteral("file"));
    Parser.addOptions({ModelOpt, SerialOpt, PasswordOpt, FirmwareOpt, LinkOpt, EncryptOpt, ScriptOpt});
    // Does not return for --help or an unknown option: it prints its text and ends the process.
    Parser.process(App);

    QTextStream Err(stderr);
    const int Type = DeviceTypeFromName(Parser.value(ModelOpt));
    if (Type == 0) {
        Err << "devsim: --model must be Ramsel, Tivor-II, Nemba-III or Pelkan\n";
        return 2;
    }

    auto Device = std::make_shared<TSimDevice>(Type, Parser.value(SerialOpt),
                                               Parser.value(PasswordOpt), Parser.value(FirmwareOpt));
    // Set before the script runs, so an "encrypt off" in the script overrides the option.
    Device->SetEncryptReplies(Parser.isSet(EncryptOpt));
    // The script runs to its end before the server starts, so a peer never meets a half-prepared
    // device. The first line that fails ends the program, and output of lines that succeed is
    // dropped.
    if (Parser.isSet(ScriptOpt)) {
        QFile Script(Parser.value(ScriptOpt));
        if (!Script.open(QIODevice::ReadOnly | QIODevice::Text)) {
            Err << "devsim: cannot read " << Script.fileName() << '\n';
            return 2;
        }
        while (!Script.atEnd()) {
            const QString Line = QString::fromUtf8(Script.readLine());
            QString Reply;
            if (!TSimScript::Run(*Device, Line, &Reply)) {
                Err << "devsim: " << Script.fileName() << ": " << Reply << '\n';
                return 2;
            }
        }
    }
    // Set after the script, so nothing the script does is logged ahead of the terminal's path, and
    // before the server, so logging is in place for the first request.
    Device->SetLogger(printLine);

    TPtyServer Server(Device, Parser.value(LinkOpt));
    QString Error;
    if (!Server.Start(&Error)) {
        Err << "devsim: " << Error << '\n';
        return 1;
    }
    // Printed without a time in front, so that a calling program can use the line as a path
    // unchanged.
    printRaw(Server.PortName());
    // The password is deliberately not printed.
    printLine(QStringLiteral("%1 %2, serial %3, %4 parameters")
                  .arg(Device->ModelName(), Device->Firmware(), Device->Serial())
                  .arg(Device->Params().size()));
    if (!Server.LinkPath().isEmpty())
        printLine(QStringLiteral("linked as %1").arg(Server.LinkPath()));
    // Start has succeeded by now, so text left in Error is shown and the run goes on.
    if (!Error.isEmpty())
        printLine(Error);

    std::atomic<bool> StopInput{false};
    // The thread holds references to locals of main, so it must be joined before main returns.
    std::thread Input([&] { readInput(*Device, StopInput); });

    int Signal = 0;
    // The main thread sleeps here for the whole run; no Qt event loop is started.
    sigwait(&StopSignals, &Signal);
    printLine(QStringLiteral("stopping on signal %1").arg(Signal));
    // The flag must be set before the join, or the join would wait until standard input ends. The
    // server stops last, once no more commands can reach the device from the input.
    StopInput = true;
    Input.join();
    Server.Stop();
    return 0;
}
