/*
 * Checks how the korvisa-device command line is read, at two levels. The parse slots hand argument
 * lists straight to TCommandLine::Parse and compare the result it returns: whether to exit, with
 * which code, the ports, the link log, the file to open and the text to print. The realProgram
 * slots start the built program through runProgram, which keeps its exit code, its standard output
 * and its own error lines. The slots about the environment log and the demo start QProcess
 * themselves. Throughout, a refused command line means exit code 2, while help and version mean 0.
 */
#include "batch/CommandLine.h"
#include "tests/support/ProcessRun.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Time limit for one child run, in milliseconds, so a program that opened its window and stayed
// there fails the test after 20 seconds instead of hanging it.
constexpr int kRunMs = 20000;

struct TRun {
    int Code = -1;
    QString Out;
    QStringList Lines; ///< our own lines on standard error
};

/// Runs the real program with the arguments and without any display.
TRun runProgram(const QStringList &Args, bool Offscreen)
{
    const TProcessRun P = RunToEnd(QStringLiteral(KORVISA_DEVICE_PATH), Args, kRunMs, HeadlessEnvironment(Offscreen));
    TRun R;
    R.Code = P.Code;
    R.Out = QString::fromLocal8Bit(P.Out);
    // Qt and system libraries may write warnings of their own to standard error. Keeping just the
    // lines with the program's prefix lets the slots compare exact lists and counts whatever those
    // libraries say.
    for (const QString &Line : QString::fromLocal8Bit(P.Err).split(QLatin1Char('\n')))
        if (Line.startsWith(QStringLiteral("korvisa-device")))
            R.Lines << Line;
    return R;
}

} // namespace

// Qt Test runs the private slots in declaration order within one process, and calls a slot once
// per row of the function with the same name plus _data. Changes to the process environment
// therefore carry over from one slot to the next.
class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the arguments without the program name, then the expected exit flag, exit
    // code, ports and error. The values must follow the order and types of the columns. A plain
    // literal is stored as a QString read as UTF-8, so the Russian messages need no wrapper.
    void parse_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("exits");
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("ports");
        QTest::addColumn<QString>("error");
        // A port has to exist and be a character device. /dev/null is both on a Linux machine, so
        // the accepting rows need no serial hardware.
        const QString Dev = QStringLiteral("/dev/null");
        QTest::newRow("nothing") << QStringList{} << false << 0 << QStringList{} << "";
        QTest::newRow("one port") << QStringList{QStringLiteral("--port"), Dev} << false << 0 << QStringList{Dev} << "";
        QTest::newRow("port with =") << QStringList{QStringLiteral("--port=/dev/zero")} << false << 0
                                     << QStringList{QStringLiteral("/dev/zero")} << "";
        // Ports add up in the order given. The bare name null is accepted too, and comes back as
        // typed, not as /dev/null.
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
        // The same site.json is accepted when it stands alone, in the row "file to open". Next to
        // --diff there is no window to open it in, so it counts as one argument too many.
        QTest::newRow("file with a batch mode")
            << QStringList{QStringLiteral("--port"), Dev, QStringLiteral("--diff"), QStringLiteral("a.json"),
                           QStringLiteral("site.json")}
            << true << 2 << QStringList{} << "korvisa-device: лишний аргумент site.json (--help: справка)";
        // parse() looks for this row by its name, so renaming it here alone makes that slot expect
        // an empty OpenFile and fail.
        QTest::newRow("file to open") << QStringList{QStringLiteral("site.json")} << false << 0 << QStringList{} << "";
        // A port must be a serial port: a character device, as every terminal is.
        QTest::newRow("port is a file") << QStringList{QStringLiteral("--port"), QStringLiteral(KORVISA_SOURCE_FILE)}
                                        << true << 2 << QStringList{}
                                        << "korvisa-device: не последовательный порт (не символьное устройство): "
                                           KORVISA_SOURCE_FILE " (--help: справка)";
        QTest::newRow("port is a folder") << QStringList{QStringLiteral("--port"), QStringLiteral("/tmp")} << true << 2
                                          << QStringList{}
                                          << "korvisa-device: не последовательный порт (не символьное устройство): "
                                             "/tmp (--help: справка)";
        QTest::newRow("log without file") << QStringList{QStringLiteral("--log")} << true << 2 << QStringList{}
                                          << "korvisa-device: после --log не указан файл журнала (--help: справка)";
        // The option belongs to Qt, yet a missing value is still reported by Parse, with the same
        // code and form as for the program's own options.
        QTest::newRow("Qt option without value") << QStringList{QStringLiteral("-platform")} << true << 2
                                                 << QStringList{}
                                                 << "korvisa-device: после -platform не указано значение (--help: справка)";
    }
    void parse()
    {
        QFETCH(QStringList, args);
        // Parse expects the program name first, as in argv, and the expected errors begin with it.
        // The fetched list is a local copy, so the row itself stays unchanged.
        args.prepend(QStringLiteral("korvisa-device"));
        const TCommandLine C = TCommandLine::Parse(args);
        QTEST(C.Exit, "exits");
        QTEST(C.ExitCode, "code");
        QTEST(C.Ports, "ports");
        QTEST(C.Error, "error");
        // Holds for every row: an error is a single line, which is what the slots that run the
        // real program count on.
        QVERIFY(!C.Error.contains(QLatin1Char('\n')));
        // A file given alone is what the window opens; anything else opens nothing.
        const bool OpensFile = QTest::currentDataTag() == QByteArray("file to open");
        QCOMPARE(C.OpenFile, OpensFile ? QStringLiteral("site.json") : QString());
    }

    void qtOptionsPassAndOursAreChecked()
    {
        const QString Exe = QStringLiteral("korvisa-device");
        // Qt's own options, in the forms Qt takes them, are left for Qt.
        TCommandLine C = TCommandLine::Parse({Exe, QStringLiteral("-platform"), QStringLiteral("xcb"),
                                              QStringLiteral("-reverse"), QStringLiteral("-style=fusion"),
                                              QStringLiteral("-qwindowgeometry"), QStringLiteral("100x100+0+0"),
                                              QStringLiteral("--port"), QStringLiteral("/dev/null")});
        // Parse has to know which Qt options take a separate value. If -platform and
        // -qwindowgeometry were skipped alone, xcb and 100x100+0+0 would be left over as two plain
        // arguments, and the second would be refused.
        QVERIFY2(!C.Exit, qPrintable(C.Error));
        QCOMPARE(C.Ports, QStringList{QStringLiteral("/dev/null")});
        // Ours are checked among them, before Qt has seen any.
        C = TCommandLine::Parse({Exe, QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--port")});
        QVERIFY(C.Exit);
        QCOMPARE(C.ExitCode, 2);
        // The opposite case: -reverse takes no value. If Parse skipped the next argument along
        // with it, --help would be lost and Exit would stay false.
        C = TCommandLine::Parse({Exe, QStringLiteral("-reverse"), QStringLiteral("--help")});
        QVERIFY(C.Exit);
        QCOMPARE(C.ExitCode, 0);
        QCOMPARE(C.Output, TCommandLine::HelpText());
        C = TCommandLine::Parse({Exe, QStringLiteral("--version")});
        QCOMPARE(C.Output, QStringLiteral("korvisa-device 1.0\n"));
        // Messages and answers name the program by its file name.
        C = TCommandLine::Parse({QStringLiteral("/opt/x/korvisa-device-demo"), QStringLiteral("--version")});
        QCOMPARE(C.Output, QStringLiteral("korvisa-device-demo 1.0\n"));
    }

    void linkLogFromOptionOrEnvironment()
    {
        const QString Exe = QStringLiteral("korvisa-device");
        // Cleared first, so that a value inherited from the shell running the tests cannot stand
        // in for the missing option.
        qunsetenv(TCommandLine::kLinkLogVariable);
        QCOMPARE(TCommandLine::Parse({Exe}).LinkLog, QString());
        QCOMPARE(TCommandLine::Parse({Exe, QStringLiteral("--log"), QStringLiteral("a.log")}).LinkLog,
                 QStringLiteral("a.log"));
        qputenv(TCommandLine::kLinkLogVariable, "b.log");
        QCOMPARE(TCommandLine::Parse({Exe}).LinkLog, QStringLiteral("b.log"));
        // The option wins over the environment.
        QCOMPARE(TCommandLine::Parse({Exe, QStringLiteral("--log=a.log")}).LinkLog, QStringLiteral("a.log"));
        // Must not stay set: demoNamesItself copies this process's environment for its children,
        // and they would start with b.log as their link log.
        qunsetenv(TCommandLine::kLinkLogVariable);
    }

    void realProgramHelpNeedsNoDisplay()
    {
        const TRun R = runProgram({QStringLiteral("--help")}, false);
        QCOMPARE(R.Code, 0);
        QVERIFY(R.Out.contains(QStringLiteral("--port <путь>")));
        // Said plainly: the reads of --save and --diff do not check the password.
        QVERIFY(R.Out.contains(QStringLiteral("--save и --diff только читают, поэтому неверный пароль они не обнаружат")));
        QCOMPARE(R.Lines, QStringList());
    }

    // These refusals must come from the whole program, before it touches a display. The rows about
    // the log's path have no counterpart in parse_data(), which covers just a --log without a
    // value.
    void realProgramChecksEverythingWithoutDisplay_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("line");
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--bogus")}
                                        << "korvisa-device: неизвестный параметр --bogus (--help: справка)";
        // One argument is the file to open; a second is one too many.
        QTest::newRow("stray argument") << QStringList{QStringLiteral("site.json"), QStringLiteral("extra")}
                                        << "korvisa-device: лишний аргумент extra (--help: справка)";
        // KORVISA_SOURCE_FILE is a string literal, so in the expected text it joins with its
        // neighbours into one message, with no formatting at run time.
        QTest::newRow("port is a file") << QStringList{QStringLiteral("--port"), QStringLiteral(KORVISA_SOURCE_FILE)}
                                        << "korvisa-device: не последовательный порт (не символьное устройство): "
                                           KORVISA_SOURCE_FILE " (--help: справка)";
        QTest::newRow("log into a missing folder")
            << QStringList{QStringLiteral("--log"), QStringLiteral("/nonexistent-korvisa/link.log")}
            << "korvisa-device: журнал связи: /nonexistent-korvisa/link.log: нет такой папки (--help: справка)";
        // /dev/null passes as a port but not as a log: a port must be a character device, a log
        // must be a regular file.
        QTest::newRow("log onto a device") << QStringList{QStringLiteral("--log"), QStringLiteral("/dev/null")}
                                           << "korvisa-device: журнал связи: /dev/null: не обычный файл (--help: справка)";
        QTest::newRow("log into a folder") << QStringList{QStringLiteral("--log"), QStringLiteral("/tmp")}
                                           << "korvisa-device: журнал связи: /tmp: это папка, а не файл (--help: справка)";
    }
    void realProgramChecksEverythingWithoutDisplay()
    {
        QFETCH(QStringList, args);
        // No display and no offscreen platform: anything that built the window would abort.
        const TRun R = runProgram(args, false);
        QCOMPARE(R.Code, 2);
        QFETCH(QString, line);
        // Comparing whole lists checks the text and also that nothing else was reported under the
        // program's name.
        QCOMPARE(R.Lines, QStringList{line});
        QCOMPARE(R.Out, QString());
    }

    // The path comes from the variable alone, with no arguments, and must meet the same folder
    // check as --log. runProgram has no parameter for an extra variable, so the process is set up
    // here.
    void linkLogFromEnvironmentCheckedToo()
    {
        QProcess P;
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        // Without these two variables the child cannot borrow the X display or the platform choice
        // of the session running the tests.
        Env.remove(QStringLiteral("DISPLAY"));
        Env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        Env.insert(QLatin1String(TCommandLine::kLinkLogVariable), QStringLiteral("/nonexistent-korvisa/x.log"));
        P.setProcessEnvironment(Env);
        P.start(QStringLiteral(KORVISA_DEVICE_PATH), QStringList());
        QVERIFY(P.waitForFinished(kRunMs));
        QCOMPARE(P.exitCode(), 2);
        QVERIFY(QString::fromLocal8Bit(P.readAllStandardError()).contains(QStringLiteral("нет такой папки")));
    }

    void demoNamesItself()
    {
        QProcess P;
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        Env.remove(QStringLiteral("DISPLAY"));
        Env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        P.setProcessEnvironment(Env);
        P.start(QStringLiteral(KORVISA_DEMO_PATH), {QStringLiteral("--bogus")});
        QVERIFY(P.waitForFinished(kRunMs));
        QCOMPARE(P.exitCode(), 2);
        // Here the whole of standard error is compared, not just the prefixed lines; trimmed()
        // takes off the final line break.
        QCOMPARE(QString::fromLocal8Bit(P.readAllStandardError()).trimmed(),
                 QStringLiteral("korvisa-device-demo: неизвестный параметр --bogus (--help: справка)"));
        // The same QProcess can be started again because the first run has finished; start() on a
        // running process is refused.
        P.start(QStringLiteral(KORVISA_DEMO_PATH), {QStringLiteral("--version")});
        QVERIFY(P.waitForFinished(kRunMs));
        QCOMPARE(P.exitCode(), 0);
        QCOMPARE(QString::fromLocal8Bit(P.readAllStandardOutput()), QStringLiteral("korvisa-device-demo 1.0\n"));
    }

    void realProgramRefusesBadCommandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--bogus")};
        QTest::newRow("missing port") << QStringList{QStringLiteral("--port"), QStringLiteral("/dev/korvisa-none")};
        QTest::newRow("no path") << QStringList{QStringLiteral("--port")};
    }
    // The other half of the check: with a usable offscreen platform the window could be built, and
    // a bad command line must still end the program with code 2 and one line.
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

    void realProgramEscapesWhatItRepeats()
    {
        // A stray argument that would clear the screen and retitle the terminal.
        const QString Stray = QStringLiteral("x\x1b[2J\x1b]0;owned\x07");
        // site.json comes first because a lone argument would be taken as the file to open; the
        // second one is what gets repeated in the error.
        const TRun R = runProgram({QStringLiteral("site.json"), Stray}, true);
        QCOMPARE(R.Code, 2);
        QCOMPARE(R.Lines.size(), 1);
        // Each control character comes out as four visible ones: the byte 0x1b as a backslash, x,
        // 1 and b, and 0x07 likewise. Printable text such as [2J stays as it was.
        QVERIFY2(R.Lines.first().endsWith(QStringLiteral("x\\x1b[2J\\x1b]0;owned\\x07 (--help: справка)")),
                 qPrintable(R.Lines.first()));
        QVERIFY(!R.Lines.first().contains(QChar(0x1b)));
    }
};

// No application object is created, so Parse has to work from its list alone, and the QProcess
// runs rely on waitForFinished instead of an event loop.
QTEST_APPLESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
