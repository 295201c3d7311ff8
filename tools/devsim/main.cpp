// devsim: serves one simulated device on a pseudo-terminal until SIGINT or SIGTERM.
//   devsim --model Pelkan --serial 00042 --password 1234 [--link /tmp/ttyPelkan]

#include "model/Catalogues.h"
#include "tools/devsim/PtyServer.h"
#include "tools/devsim/SimDevice.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <memory>
#include <mutex>
#include <pthread.h>

namespace {

std::mutex OutMutex;

void printLine(const QString &Line)
{
    const QByteArray Bytes = (QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz "))
                              + Line + QLatin1Char('\n')).toLocal8Bit();
    std::lock_guard<std::mutex> L(OutMutex);
    std::fwrite(Bytes.constData(), 1, size_t(Bytes.size()), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    // Blocked before any thread starts, so that only sigwait below receives them.
    sigset_t Stop;
    sigemptyset(&Stop);
    sigaddset(&Stop, SIGINT);
    sigaddset(&Stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &Stop, nullptr);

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
        QStringLiteral("Also name the terminal by this symbolic link."), QStringLiteral("path"));
    const QCommandLineOption EncryptOpt(QStringLiteral("encrypt-replies"),
        QStringLiteral("Answer values encrypted (Ramsel, Pelkan)."));
    Parser.addOptions({ModelOpt, SerialOpt, PasswordOpt, FirmwareOpt, LinkOpt, EncryptOpt});
    Parser.process(App);

    QTextStream Err(stderr);
    const int Type = DeviceTypeFromName(Parser.value(ModelOpt));
    if (Type == 0) {
        Err << "devsim: --model must be Ramsel, Tivor-II, Nemba-III or Pelkan\n";
        return 2;
    }

    auto Device = std::make_shared<TSimDevice>(Type, Parser.value(SerialOpt),
                                               Parser.value(PasswordOpt), Parser.value(FirmwareOpt));
    Device->SetEncryptReplies(Parser.isSet(EncryptOpt));
    Device->SetLogger(printLine);

    TPtyServer Server(Device, Parser.value(LinkOpt));
    QString Error;
    if (!Server.Start(&Error)) {
        Err << "devsim: " << Error << '\n';
        return 1;
    }
    // The password is deliberately not printed.
    printLine(QStringLiteral("%1 %2, serial %3, %4 parameters, on %5")
                  .arg(Device->ModelName(), Device->Firmware(), Device->Serial())
                  .arg(Device->Params().size())
                  .arg(Server.PortName()));
    if (!Server.LinkPath().isEmpty())
        printLine(QStringLiteral("linked as %1").arg(Server.LinkPath()));
    if (!Error.isEmpty())
        printLine(Error);

    int Signal = 0;
    sigwait(&Stop, &Signal);
    printLine(QStringLiteral("stopping on signal %1").arg(Signal));
    Server.Stop();
    return 0;
}
