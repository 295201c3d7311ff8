// The program's batch modes (--save, --load, --diff) as a script runs them: the real
// program in a child process, the simulated device on a pseudo-terminal given by --port.

#include "model/ConfigFile.h"
#include "tests/support/ProcessRun.h"
#include "tools/devsim/PtyServer.h"
#include "tools/devsim/SimDevice.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QProcessEnvironment>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <unistd.h>

namespace {

constexpr int kRunMs = 30000;
const QString kSerial = QStringLiteral("00042");
const QString kPassword = QStringLiteral("1234");

struct TRun {
    int Code = -1;
    QString Out;
    QString Err;
};

/// A simulated device on a pseudo-terminal and the program run against it.
struct TBench {
    std::shared_ptr<TSimDevice> Device;
    TPtyServer Server;
    QTemporaryDir Dir;
    bool Started = false;

    explicit TBench(int Type = 4)
        : Device(std::make_shared<TSimDevice>(Type, kSerial, kPassword)), Server(Device)
    {
        Started = Server.Start();
    }

    QString Path(const QString &Name) const { return Dir.filePath(Name); }

    /// Runs the program with the arguments after --port; the password through the
    /// environment unless Stdin is given, which is then written to standard input.
    TRun Run(const QStringList &Args, const QString &Stdin = QString(), const QStringList &Wrapper = {}) const
    {
        QProcessEnvironment Env = HeadlessEnvironment(false);
        // The history of changes goes where the test looks for it, never into the user's own.
        Env.insert(QStringLiteral("XDG_DATA_HOME"), Path(QStringLiteral("data")));
        Env.insert(QStringLiteral("XDG_CONFIG_HOME"), Path(QStringLiteral("config")));
        Env.remove(QStringLiteral("KORVISA_PASSWORD"));
        if (Stdin.isNull())
            Env.insert(QStringLiteral("KORVISA_PASSWORD"), kPassword);
        const QStringList Command = Wrapper + QStringList{QStringLiteral(KORVISA_DEVICE_PATH), QStringLiteral("--port"),
                                                          Server.PortName()} + Args;
        const TProcessRun P = RunToEnd(Command.first(), Command.mid(1), kRunMs, Env,
                                       Stdin.isNull() ? QByteArray() : Stdin.toUtf8());
        TRun R;
        R.Code = P.Code;
        R.Out = QString::fromUtf8(P.Out);
        R.Err = QString::fromUtf8(P.Err);
        return R;
    }

    int Frames(const QString &Prefix) const
    {
        int N = 0;
        for (const QString &F : Device->Requests())
            N += F.startsWith(Prefix) ? 1 : 0;
        return N;
    }
};

/// A file of the simulated device's model and serial number, firmware 1.00, with these values.
TConfigFile deviceFile(int Type, const QMap<QString, QString> &Values)
{
    TConfigFile F;
    F.DvcType = Type;
    F.Serial = kSerial;
    F.Firmware = QStringLiteral("1.00");
    for (auto It = Values.constBegin(); It != Values.constEnd(); ++It)
        F.Values.insert(It.key(), It.value());
    return F;
}

/// The other value of a zone's two-state setting: what the device holds now differs from it.
QString otherThan(const QString &Value)
{
    return Value == QLatin1String("1") ? QStringLiteral("2") : QStringLiteral("1");
}

TConfigFile load(const QString &Path)
{
    TConfigFile F;
    QString Error;
    if (!TConfigFile::Load(Path, F, &Error))
        qWarning("%s", qPrintable(Error));
    return F;
}

} // namespace

class TBatchModeTest : public QObject {
    Q_OBJECT
private slots:
    void saveDiffLoad()
    {
        TBench B;
        QVERIFY(B.Started);
        const QString File = B.Path(QStringLiteral("pelkan.json"));
        B.Device->SetParam(QStringLiteral("UPW-2"), QStringLiteral("\"4321\""));

        const TRun Save = B.Run({QStringLiteral("--save"), File});
        QCOMPARE(Save.Code, 0);
        QVERIFY2(Save.Err.contains(QStringLiteral("Чтение:")), qPrintable(Save.Err));
        QVERIFY(Save.Out.contains(QStringLiteral("Сохранено параметров")));
        const TConfigFile Saved = load(File);
        QCOMPARE(Saved.DvcType, 4);
        QCOMPARE(Saved.Serial, kSerial);
        QCOMPARE(Saved.Firmware, QStringLiteral("1.00"));
        QCOMPARE(Saved.Values.value(QStringLiteral("ZBR-7")), B.Device->Param(QStringLiteral("ZBR-7")));
        QVERIFY(!Saved.Values.contains(QStringLiteral("UPW-2")));
        QVERIFY(Saved.Omitted.contains(QStringLiteral("UPW-2")));

        // The device changes; the comparison lists it and writes nothing.
        const QString Zone = B.Device->Param(QStringLiteral("ZBR-7"));
        B.Device->SetParam(QStringLiteral("ZBR-7"), Zone == QLatin1String("2") ? QStringLiteral("3") : QStringLiteral("2"));
        B.Device->SetParam(QStringLiteral("ZNM-9"), QStringLiteral("\"Sklad\""));
        const TRun Diff = B.Run({QStringLiteral("--diff"), File});
        // As diff(1): 1 when anything differs, the differing rows alone on standard output,
        // one per line, four fields apart by tabs; the summary on standard error.
        QCOMPARE(Diff.Code, 1);
        const QStringList Rows = Diff.Out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(Rows.size(), 2);
        QStringList Codes;
        for (const QString &R : Rows) {
            QCOMPARE(R.split(QLatin1Char('\t')).size(), 4);
            Codes << R.section(QLatin1Char('\t'), 0, 0);
        }
        Codes.sort();
        QCOMPARE(Codes, (QStringList{QStringLiteral("ZBR-7"), QStringLiteral("ZNM-9")}));
        QVERIFY(Diff.Out.contains(QStringLiteral("Зона 9")));
        QVERIFY2(Diff.Err.contains(QStringLiteral("отличается: 2")), qPrintable(Diff.Err));
        QCOMPARE(B.Device->SaveCount(), 0);

        // Loading puts both back and has the device keep them.
        const TRun Load = B.Run({QStringLiteral("--load"), File});
        QCOMPARE(Load.Code, 0);
        QVERIFY2(Load.Out.contains(QStringLiteral("Записано: 2, не записано: 0")), qPrintable(Load.Out));
        QCOMPARE(B.Device->Param(QStringLiteral("ZBR-7")), Zone);
        QCOMPARE(B.Device->SaveCount(), 1);
        QVERIFY(!B.Device->HasUnsavedWrites());
        QCOMPARE(B.Device->Param(QStringLiteral("UPW-2")), QStringLiteral("\"4321\""));

        // The device holds the file's values now: the same comparison says so with 0 and
        // prints nothing on standard output.
        const TRun Same = B.Run({QStringLiteral("--diff"), File});
        QCOMPARE(Same.Code, 0);
        QCOMPARE(Same.Out, QString());
        QVERIFY(Same.Err.contains(QStringLiteral("отличается: 0")));

        // Asked for, the secrets go in the file too.
        const TRun WithSecrets = B.Run({QStringLiteral("--save"), File, QStringLiteral("--with-secrets")});
        QCOMPARE(WithSecrets.Code, 0);
        QCOMPARE(load(File).Values.value(QStringLiteral("UPW-2")), QStringLiteral("\"4321\""));
    }

    void wrongPasswordFromStandardInput()
    {
        TBench B;
        QVERIFY(B.Started);
        const TConfigFile F = deviceFile(4, {{QStringLiteral("ZBR-3"), otherThan(B.Device->Param(QStringLiteral("ZBR-3")))}});
        const QString File = B.Path(QStringLiteral("one.json"));
        QVERIFY(F.Save(File, nullptr));
        const QString Before = B.Device->Param(QStringLiteral("ZBR-3"));
        const TRun Run = B.Run({QStringLiteral("--load"), File}, QStringLiteral("9999\n"));
        QCOMPARE(Run.Code, 1);
        QVERIFY2(Run.Err.contains(QStringLiteral("пароль")), qPrintable(Run.Err));
        QCOMPARE(B.Device->Param(QStringLiteral("ZBR-3")), Before);

        // The right one through standard input works.
        const TRun Right = B.Run({QStringLiteral("--load"), File}, kPassword + QLatin1Char('\n'));
        QCOMPARE(Right.Code, 0);
        QCOMPARE(B.Device->Param(QStringLiteral("ZBR-3")), F.Values.value(QStringLiteral("ZBR-3")));
    }

    void refusedRows()
    {
        TBench B(2);
        QVERIFY(B.Started);
        const TConfigFile F = deviceFile(2, {{QStringLiteral("M11"), QStringLiteral("777")}});
        const QString File = B.Path(QStringLiteral("tivor.json"));
        QVERIFY(F.Save(File, nullptr));
        B.Device->SetRefused(QStringLiteral("W"), true);
        const TRun Run = B.Run({QStringLiteral("--load"), File});
        QCOMPARE(Run.Code, 1);
        QVERIFY2(Run.Out.contains(QStringLiteral("Не записано: M11")), qPrintable(Run.Out));
    }

    void badUsageAndBadFiles()
    {
        TBench B;
        QVERIFY(B.Started);
        const QString File = B.Path(QStringLiteral("bad.json"));
        QFile Bad(File);
        QVERIFY(Bad.open(QIODevice::WriteOnly));
        Bad.write("{\"format\": \"korvisa-device-config\", \"formatVersion\": 1, \"val");
        Bad.close();
        const TRun Damaged = B.Run({QStringLiteral("--load"), File});
        QCOMPARE(Damaged.Code, 2);
        QVERIFY(Damaged.Err.contains(QStringLiteral("повреждён")));

        TConfigFile Other;
        Other.DvcType = 1;
        Other.Values.insert(QStringLiteral("ZBR-1"), QStringLiteral("1"));
        const QString OtherFile = B.Path(QStringLiteral("ramsel.json"));
        QVERIFY(Other.Save(OtherFile, nullptr));
        const TRun Another = B.Run({QStringLiteral("--load"), OtherFile});
        QCOMPARE(Another.Code, 2);
        QVERIFY2(Another.Err.contains(QStringLiteral("УОО Рамсел")), qPrintable(Another.Err));

        QCOMPARE(B.Run({QStringLiteral("--save"), File, QStringLiteral("--diff"), File}).Code, 2);
        QCOMPARE(B.Run({QStringLiteral("--load"), File, QStringLiteral("--with-secrets")}).Code, 2);
        QCOMPARE(B.Run({QStringLiteral("--save")}).Code, 2);
        // Nothing was read or written by any of them.
        QCOMPARE(B.Frames(QStringLiteral("R ")), 0);
        QCOMPARE(B.Frames(QStringLiteral("W ")), 0);
    }

    void loadIsInTheHistory()
    {
        TBench B;
        QVERIFY(B.Started);
        const QString Before = B.Device->Param(QStringLiteral("ZBR-3"));
        const QString After = otherThan(Before);
        const TConfigFile F = deviceFile(4, {{QStringLiteral("ZBR-3"), After}, {QStringLiteral("UPW-2"), QStringLiteral("\"5555\"")}});
        const QString File = B.Path(QStringLiteral("one.json"));
        QVERIFY(F.Save(File, nullptr));
        const TRun Load = B.Run({QStringLiteral("--load"), File});
        QCOMPARE(Load.Code, 0);
        // Every write the device confirmed is in the device's history, as the panel keeps it:
        // the old and the new value, a secret only as changed.
        QFile H(B.Path(QStringLiteral("data/Korvisa/KorvisaDevice/history/Pelkan-00042.jsonl")));
        QVERIFY2(H.open(QIODevice::ReadOnly), qPrintable(H.fileName()));
        const QList<QByteArray> Lines = H.readAll().split('\n');
        QByteArray Zone;
        QByteArray Secret;
        for (const QByteArray &L : Lines) {
            Zone = L.contains("\"ZBR-3\"") ? L : Zone;
            Secret = L.contains("\"UPW-2\"") ? L : Secret;
        }
        QVERIFY2(Zone.contains(("\"" + Before + "\"").toUtf8()) && Zone.contains(("\"" + After + "\"").toUtf8()),
                 Zone.constData());
        QVERIFY(!Secret.isEmpty());
        QVERIFY(!Secret.contains("5555"));
    }

    void linkLogMasksSecrets()
    {
        TBench B;
        QVERIFY(B.Started);
        const TConfigFile F = deviceFile(4, {{QStringLiteral("UPW-2"), QStringLiteral("\"5555\"")},
                                             {QStringLiteral("ZBR-3"), otherThan(B.Device->Param(QStringLiteral("ZBR-3")))}});
        const QString File = B.Path(QStringLiteral("secret.json"));
        QVERIFY(F.Save(File, nullptr));
        const QString Log = B.Path(QStringLiteral("link.log"));
        const TRun Load = B.Run({QStringLiteral("--load"), File, QStringLiteral("--log"), Log});
        QCOMPARE(Load.Code, 0);
        QFile L(Log);
        QVERIFY(L.open(QIODevice::ReadOnly));
        const QString Text = QString::fromUtf8(L.readAll());
        // Every exchange with its time: the probe, the reads, the encrypted writes, the save.
        QVERIFY2(Text.contains(QStringLiteral(" USB -> #V\\r\\n")), qPrintable(Text.left(2000)));
        QVERIFY(Text.contains(QStringLiteral(" USB <- #Pelkan")));
        QVERIFY(Text.contains(QStringLiteral(" USB -- порт открыт")));
        QVERIFY(Text.contains(QStringLiteral(" USB -> #W $****\\r")));
        QVERIFY(Text.contains(QStringLiteral(" USB -> #S")));
        // Neither the password nor the secret written, nor any cipher text.
        QVERIFY(!Text.contains(QStringLiteral("5555")));
        QVERIFY(!Text.contains(kPassword));
        QVERIFY(!Text.contains(QRegularExpression(QStringLiteral("\\$[0-9a-f]{8}"))));
        QCOMPARE(B.Device->Param(QStringLiteral("UPW-2")), QStringLiteral("\"5555\""));
    }

    void portHeldByAnotherProgram()
    {
        TBench B;
        QVERIFY(B.Started);
        // This test holds the port, as a terminal program or another configurator would.
        QSerialPort Holder(B.Server.PortName());
        QVERIFY(Holder.open(QIODevice::ReadWrite));
        const TRun Run = B.Run({QStringLiteral("--save"), B.Path(QStringLiteral("held.json"))});
        QCOMPARE(Run.Code, 3);
        const QString Expected = QStringLiteral("korvisa-device: Порт %1 занят программой %2 (PID %3): закройте её")
                                     .arg(B.Server.PortName(), QCoreApplication::applicationName())
                                     .arg(QCoreApplication::applicationPid());
        QVERIFY2(Run.Err.contains(Expected), qPrintable(Run.Err));
        QVERIFY(!Run.Err.contains(QStringLiteral("не найдено")));
        QVERIFY(!QFile::exists(B.Path(QStringLiteral("held.json"))));
    }

    void portWithoutPermission()
    {
        TBench B;
        QVERIFY(B.Started);
        // A user outside the terminal's group; root opens every port, so the program runs as
        // "nobody" there. The file to compare with is one that user may read.
        QStringList Wrapper;
        if (::geteuid() == 0)
            Wrapper << QStringLiteral("setpriv") << QStringLiteral("--reuid=65534") << QStringLiteral("--regid=65534")
                    << QStringLiteral("--clear-groups");
        else
            QVERIFY(QFile::setPermissions(B.Server.PortName(), QFileDevice::ReadOwner));
        QTemporaryDir Open(QDir::tempPath() + QStringLiteral("/korvisa-batch-XXXXXX"));
        QVERIFY(QFile::setPermissions(Open.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                                       QFileDevice::ReadOther | QFileDevice::ExeOther));
        const TConfigFile F = deviceFile(4, {{QStringLiteral("ZBR-3"), QStringLiteral("1")}});
        const QString File = QDir(Open.path()).filePath(QStringLiteral("one.json"));
        QVERIFY(F.Save(File, nullptr));
        QVERIFY(QFile::setPermissions(File, QFileDevice::ReadOwner | QFileDevice::ReadOther));
        const TRun Run = B.Run({QStringLiteral("--diff"), File}, QString(), Wrapper);
        QCOMPARE(Run.Code, 3);
        QVERIFY2(Run.Err.contains(QStringLiteral("korvisa-device: Нет доступа к порту %1: добавьте пользователя в группу ")
                                      .arg(B.Server.PortName())),
                 qPrintable(Run.Err));
        QVERIFY(Run.Err.contains(QStringLiteral("и войдите в систему заново")));
        QCOMPARE(B.Frames(QStringLiteral("V")), 0);
    }

    void noDevice()
    {
        TBench B;
        QVERIFY(B.Started);
        B.Device->SetNoAnswer(-1);
        const TRun Run = B.Run({QStringLiteral("--save"), B.Path(QStringLiteral("none.json"))});
        QCOMPARE(Run.Code, 3);
        QVERIFY(Run.Err.contains(QStringLiteral("не найдено")));
        QVERIFY(!QFile::exists(B.Path(QStringLiteral("none.json"))));
    }
};

QTEST_GUILESS_MAIN(TBatchModeTest)
#include "tst_batchmode.moc"
