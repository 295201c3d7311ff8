// The program's batch modes (--save, --load, --diff) as a script runs them: the real
// program in a child process, the simulated device on a pseudo-terminal given by --port.

#include "model/ConfigFile.h"
#include "tests/support/ProcessRun.h"
#include "tools/devsim/PtyServer.h"
#include "tools/devsim/SimDevice.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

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
    TRun Run(const QStringList &Args, const QString &Stdin = QString()) const
    {
        QProcessEnvironment Env = HeadlessEnvironment(false);
        Env.remove(QStringLiteral("KORVISA_PASSWORD"));
        if (Stdin.isNull())
            Env.insert(QStringLiteral("KORVISA_PASSWORD"), kPassword);
        const TProcessRun P = RunToEnd(QStringLiteral(KORVISA_DEVICE_PATH),
                                       QStringList{QStringLiteral("--port"), Server.PortName()} + Args, kRunMs, Env,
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
        QCOMPARE(Diff.Code, 0);
        QVERIFY2(Diff.Out.contains(QStringLiteral("ZBR-7\t")), qPrintable(Diff.Out));
        QVERIFY(Diff.Out.contains(QStringLiteral("ZNM-9\t")));
        QVERIFY(Diff.Out.contains(QStringLiteral("Зона 9")));
        QVERIFY(Diff.Out.contains(QStringLiteral("Отличается: 2")));
        QCOMPARE(B.Device->SaveCount(), 0);

        // Loading puts both back and has the device keep them.
        const TRun Load = B.Run({QStringLiteral("--load"), File});
        QCOMPARE(Load.Code, 0);
        QVERIFY2(Load.Out.contains(QStringLiteral("Записано и проверено: 2, не записано: 0, не совпало: 0")), qPrintable(Load.Out));
        QCOMPARE(B.Device->Param(QStringLiteral("ZBR-7")), Zone);
        QCOMPARE(B.Device->SaveCount(), 1);
        QVERIFY(!B.Device->HasUnsavedWrites());
        QCOMPARE(B.Device->Param(QStringLiteral("UPW-2")), QStringLiteral("\"4321\""));

        // Asked for, the secrets go in the file too.
        const TRun WithSecrets = B.Run({QStringLiteral("--save"), File, QStringLiteral("--with-secrets")});
        QCOMPARE(WithSecrets.Code, 0);
        QCOMPARE(load(File).Values.value(QStringLiteral("UPW-2")), QStringLiteral("\"4321\""));
    }

    void wrongPasswordFromStandardInput()
    {
        TBench B;
        QVERIFY(B.Started);
        TConfigFile F;
        F.DvcType = 4;
        F.Serial = kSerial;
        F.Firmware = QStringLiteral("1.00");
        F.Values.insert(QStringLiteral("ZBR-3"), B.Device->Param(QStringLiteral("ZBR-3")) == QLatin1String("1")
                                                     ? QStringLiteral("2") : QStringLiteral("1"));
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
        TConfigFile F;
        F.DvcType = 2;
        F.Serial = kSerial;
        F.Firmware = QStringLiteral("1.00");
        F.Values.insert(QStringLiteral("M11"), QStringLiteral("777"));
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
