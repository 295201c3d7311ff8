#include "batch/CommandLine.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int kRunMs = 20000;

struct TRun {
    int Code = -1;
    QString Out;
    QStringList Lines; ///< our own lines on standard error
};

/// Runs the real program with the arguments and without any display.
TRun runProgram(const QStringList &Args, bool Offscreen)
{
    QProcess P;
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.remove(QStringLiteral("DISPLAY"));
    Env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    if (Offscreen)
        Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    else
        Env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    P.setProcessEnvironment(Env);
    P.start(QStringLiteral(KORVISA_DEVICE_PATH), Args);
    TRun R;
    if (!P.waitForFinished(kRunMs)) {
        P.kill();
        P.waitForFinished();
        return R;
    }
    R.Code = P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1;
    R.Out = QString::fromLocal8Bit(P.readAllStandardOutput());
    for (const QString &Line : QString::fromLocal8Bit(P.readAllStandardError()).split(QLatin1Char('\n')))
        if (Line.startsWith(QStringLiteral("korvisa-device")))
            R.Lines << Line;
    return R;
}

} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("exits");
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("ports");
        QTest::addColumn<QString>("error");
        const QString Dev = QStringLiteral("/dev/null");
        QTest::newRow("nothing") << QStringList{} << false << 0 << QStringList{} << "";
        QTest::newRow("one port") << QStringList{QStringLiteral("--port"), Dev} << false << 0 << QStringList{Dev} << "";
        QTest::newRow("port with =") << QStringList{QStringLiteral("--port=/dev/zero")} << false << 0
                                     << QStringList{QStringLiteral("/dev/zero")} << "";
        QTest::newRow("repeated") << QStringList{QStringLiteral("--port"), Dev, QStringLiteral("--port"), QStringLiteral("null")}
                                  << false << 0 << QStringList{Dev, QStringLiteral("null")} << "";
        QTest::newRow("help") << QStringList{QStringLiteral("--help")} << true << 0 << QStringList{} << "";
        QTest::newRow("version") << QStringList{QStringLiteral("-v")} << true << 0 << QStringList{} << "";
        QTest::newRow("unknown") << QStringList{QStringLiteral("--bogus")} << true << 2 << QStringList{}
                                 << "korvisa-device: неизвестный параметр --bogus (--help: справка)";
        QTest::newRow("unknown short") << QStringList{QStringLiteral("-x")} << true << 2 << QStringList{}
                                       << "korvisa-device: неизвестный параметр -x (--help: справка)";
        QTest::newRow("missing path") << QStringList{QStringLiteral("--port")} << true << 2 << QStringList{}
                                      << "korvisa-device: после --port не указан путь к порту (--help: справка)";
        QTest::newRow("no such port") << QStringList{QStringLiteral("--port"), QStringLiteral("/dev/korvisa-none")}
                                      << true << 2 << QStringList{}
                                      << "korvisa-device: нет такого порта: /dev/korvisa-none (--help: справка)";
        QTest::newRow("stray argument") << QStringList{QStringLiteral("site.json"), QStringLiteral("extra")} << true
                                        << 2 << QStringList{} << "korvisa-device: лишний аргумент extra (--help: справка)";
        QTest::newRow("file with a batch mode")
            << QStringList{QStringLiteral("--port"), Dev, QStringLiteral("--diff"), QStringLiteral("a.json"),
                           QStringLiteral("site.json")}
            << true << 2 << QStringList{} << "korvisa-device: лишний аргумент site.json (--help: справка)";
        QTest::newRow("file to open") << QStringList{QStringLiteral("site.json")} << false << 0 << QStringList{} << "";
    }
    void parse()
    {
        QFETCH(QStringList, args);
        args.prepend(QStringLiteral("korvisa-device"));
        const TCommandLine C = TCommandLine::Parse(args);
        QTEST(C.Exit, "exits");
        QTEST(C.ExitCode, "code");
        QTEST(C.Ports, "ports");
        QTEST(C.Error, "error");
        QVERIFY(!C.Error.contains(QLatin1Char('\n')));
        // A file given alone is what the window opens; anything else opens nothing.
        const bool OpensFile = QTest::currentDataTag() == QByteArray("file to open");
        QCOMPARE(C.OpenFile, OpensFile ? QStringLiteral("site.json") : QString());
    }

    void earlyPassTakesOnlyHelpAndVersion()
    {
        const QString Exe = QStringLiteral("korvisa-device");
        // Qt's own options are not known yet and must not stop the program here.
        TCommandLine C = TCommandLine::ParseEarly({Exe, QStringLiteral("-platform"), QStringLiteral("xcb"),
                                                   QStringLiteral("-reverse"), QStringLiteral("--port")});
        QVERIFY(!C.Exit);
        C = TCommandLine::ParseEarly({Exe, QStringLiteral("-reverse"), QStringLiteral("--help")});
        QVERIFY(C.Exit);
        QCOMPARE(C.ExitCode, 0);
        QCOMPARE(C.Output, TCommandLine::HelpText());
        C = TCommandLine::ParseEarly({Exe, QStringLiteral("--version")});
        QCOMPARE(C.Output, QStringLiteral("korvisa-device 1.0\n"));
    }

    void realProgramHelpNeedsNoDisplay()
    {
        const TRun R = runProgram({QStringLiteral("--help")}, false);
        QCOMPARE(R.Code, 0);
        QVERIFY(R.Out.contains(QStringLiteral("--port <путь>")));
        QCOMPARE(R.Lines, QStringList());
    }

    void realProgramRefusesBadCommandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--bogus")};
        QTest::newRow("missing port") << QStringList{QStringLiteral("--port"), QStringLiteral("/dev/korvisa-none")};
        QTest::newRow("no path") << QStringList{QStringLiteral("--port")};
    }
    void realProgramRefusesBadCommandLine()
    {
        QFETCH(QStringList, args);
        // Qt's own options still pass.
        args << QStringLiteral("-platform") << QStringLiteral("offscreen");
        const TRun R = runProgram(args, true);
        QCOMPARE(R.Code, 2);
        QCOMPARE(R.Lines.size(), 1);
        QCOMPARE(R.Out, QString());
    }
};

QTEST_APPLESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
