// The program's batch modes (--save, --load, --diff) as a script runs them: the real
// program in a child process, the simulated device on a pseudo-terminal given by --port.

#include "model/ConfigFile.h"
#include "register/Register.h"
#include "tests/support/ConfigFiles.h"
#include "model/ConfigValues.h"
#include "model/ParamNames.h"
#include "model/SchemaLoader.h"
#include "model/ValueCodecs.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ProcessRun.h"
#include "tests/support/RegisterFiles.h"
#include "tools/devsim/PtyServer.h"
#include "tools/devsim/SimDevice.h"
#include "tools/devsim/SimRecords.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QProcessEnvironment>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

constexpr int kRunMs = 30000;
const QString kSerial = QStringLiteral("00042");
const QString kPassword = QStringLiteral("1234");
/// The password of a device made to be told apart in the process's memory and environment.
const QString kOtherPassword = QStringLiteral("Qz7-wpR4");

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

    explicit TBench(int Type = 4, const QString &Serial = kSerial, const QString &Password = kPassword)
        : Device(std::make_shared<TSimDevice>(Type, Serial, Password)), Server(Device)
    {
        Started = Server.Start();
    }

    QString Path(const QString &Name) const { return Dir.filePath(Name); }
    /// The register in the data folder the program is given.
    QString registerPath() const { return Path(QStringLiteral("data/Korvisa/KorvisaDevice/register.sqlite")); }

    /// Starts the program with the arguments after --port, the password in the environment
    /// unless Stdin is given, which is then written to standard input. Wrapper: a command
    /// line the program is run by (its arguments follow).
    void Start(QProcess &P, const QStringList &Args, const QString &Stdin = QString(),
               const QStringList &Wrapper = {}) const
    {
        QProcessEnvironment Env = HeadlessEnvironment(false);
        // The register goes where the test looks for it, never into the user's own.
        Env.insert(QStringLiteral("XDG_DATA_HOME"), Path(QStringLiteral("data")));
        Env.insert(QStringLiteral("XDG_CONFIG_HOME"), Path(QStringLiteral("config")));
        Env.remove(QStringLiteral("KORVISA_PASSWORD"));
        if (Stdin.isNull())
            Env.insert(QStringLiteral("KORVISA_PASSWORD"), Device->CheckPassword(kPassword) ? kPassword : kOtherPassword);
        const QStringList Command = Wrapper + QStringList{QStringLiteral(KORVISA_DEVICE_PATH), QStringLiteral("--port"),
                                                          Server.PortName()} + Args;
        StartChild(P, Command.first(), Command.mid(1), Env, Stdin.isNull() ? QByteArray() : Stdin.toUtf8());
    }

    /// Runs the program to its end (Start).
    TRun Run(const QStringList &Args, const QString &Stdin = QString(), const QStringList &Wrapper = {}) const
    {
        QProcess P;
        Start(P, Args, Stdin, Wrapper);
        return Finish(P);
    }

    static TRun Finish(QProcess &P)
    {
        const TProcessRun Ended = WaitToEnd(P, kRunMs);
        TRun R;
        R.Code = Ended.Code;
        R.Out = QString::fromUtf8(Ended.Out);
        R.Err = QString::fromUtf8(Ended.Err);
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
    return ConfigOf(Type, kSerial, Values);
}

/// The other value of a zone's two-state setting: what the device holds now differs from it.
QString otherThan(const QString &Value)
{
    return Value == QLatin1String("1") ? QStringLiteral("2") : QStringLiteral("1");
}

mode_t modeOf(const QString &Path)
{
    struct stat St {};
    return ::stat(QFile::encodeName(Path).constData(), &St) == 0 ? St.st_mode & 07777 : 0;
}

/// The type of what is at Path itself (S_IFIFO, S_IFLNK...), links not followed.
mode_t typeOf(const QString &Path)
{
    struct stat St {};
    return ::lstat(QFile::encodeName(Path).constData(), &St) == 0 ? St.st_mode & S_IFMT : 0;
}

/// The program run in a mount namespace of its own with a small tmpfs at Dir (filled with
/// Fill bytes first, or mounted read-only): a full or read-only file system for real,
/// without touching the machine's own. Empty when the system offers no such namespace.
QStringList tmpfsWrapper(const QString &Dir, const QString &Options, int Fill)
{
    QString Script = QStringLiteral("mount -t tmpfs -o %1 tmpfs \"$0\" || exit 97; ").arg(Options);
    if (Fill > 0)
        Script += QStringLiteral("head -c %1 /dev/zero > \"$0/fill\"; ").arg(Fill);
    Script += QStringLiteral("exec \"$@\"");
    const QStringList Wrapper{QStringLiteral("unshare"), QStringLiteral("--user"), QStringLiteral("--map-root-user"),
                              QStringLiteral("--mount"), QStringLiteral("sh"),     QStringLiteral("-c"),
                              Script,                    Dir};
    QProcess Probe;
    Probe.start(Wrapper.first(), Wrapper.mid(1) << QStringLiteral("true"));
    if (!Probe.waitForFinished(kRunMs) || Probe.exitStatus() != QProcess::NormalExit || Probe.exitCode() != 0)
        return {};
    return Wrapper;
}

/// Reads what /proc shows of a process; false when it may not be read.
bool procFile(qint64 Pid, const char *Name, QByteArray &Out)
{
    QFile F(QStringLiteral("/proc/%1/%2").arg(Pid).arg(QLatin1String(Name)));
    if (!F.open(QIODevice::ReadOnly))
        return false;
    Out = F.readAll();
    return true;
}

/// The folder of the tree with that caption, or null.
const TParamNode *folder(const TParamNode &Node, const QString &Caption)
{
    for (const TParamNode *Child : Node.Children) {
        if (Child->Type == Group && DisplayCaption(*Child) == Caption)
            return Child;
        if (const TParamNode *Found = folder(*Child, Caption))
            return Found;
    }
    return nullptr;
}

/// Gives every parameter of the tree a value, as read from a device holding the store.
void fill(TParamNode &Node, const QHash<QString, QString> &Store)
{
    for (TParamNode *Child : Node.Children) {
        if (IsSavedParam(*Child)) {
            Child->Value = DecodeReadValue(*Child, Store.value(CommandName(*Child)));
            Child->State = Valid;
        }
        fill(*Child, Store);
    }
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
        const TConfigFile Saved = LoadedConfig(File);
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
        QVERIFY2(Load.Out.contains(QStringLiteral("Записано и проверено: 2, не записано: 0, не совпало: 0")), qPrintable(Load.Out));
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
        QCOMPARE(LoadedConfig(File).Values.value(QStringLiteral("UPW-2")), QStringLiteral("\"4321\""));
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
        QVERIFY(WriteBytes(File, "{\"format\": \"korvisa-device-config\", \"formatVersion\": 1, \"val"));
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

    // A template of two folders, taken from a prepared device, provisions two other devices
    // from the command line: on each only the template's rows change, and only those that
    // differed are written.
    void templateOfTwoFoldersProvisionsTwoDevices()
    {
        TParamNode Root;
        TCmdIndex Index;
        LoadDeviceSchema(Root, 4, &Index);
        // Texts compare as the program compares them, with or without their quotes.
        const auto same = [&Index](const QString &Name, const QString &A, const QString &B) {
            const TParamNode *N = Index.Find(Name);
            return N && DecodeReadValue(*N, A) == DecodeReadValue(*N, B);
        };
        QHash<QString, QString> Prepared = SchemaDefaults(4);
        Prepared.insert(QStringLiteral("ZBR-1"), QStringLiteral("3"));
        Prepared.insert(QStringLiteral("ZBR-2"), QStringLiteral("2"));
        Prepared.insert(QStringLiteral("ZNM-2"), QStringLiteral("\"Kassa\""));
        Prepared.insert(QStringLiteral("PTP-1"), QStringLiteral("1"));
        Prepared.insert(QStringLiteral("TMZ"), QStringLiteral("5")); // outside the two folders
        fill(Root, Prepared);
        QStringList Names;
        for (const char *Caption : {"Зоны охраны", "Разделы"}) {
            const TParamNode *F = folder(Root, QString::fromUtf8(Caption));
            QVERIFY2(F, Caption);
            Names << SavedParamNames(*F);
        }
        TConfigFile T = CaptureTemplate(Root, Names, false);
        T.DvcType = 4;
        T.Firmware = QStringLiteral("1.00");
        QVERIFY(T.Values.contains(QStringLiteral("ZBR-1")) && T.Values.contains(QStringLiteral("PTP-8")));
        QVERIFY(!T.Values.contains(QStringLiteral("TMZ")));
        // Bound sensors stay with their device.
        QVERIFY(!T.Values.contains(QStringLiteral("ZSN-1")));
        QTemporaryDir Dir;
        const QString File = Dir.filePath(QStringLiteral("zones.json"));
        QVERIFY(T.Save(File, nullptr));

        for (const QString &Serial : {QStringLiteral("00101"), QStringLiteral("00102")}) {
            TBench B(4, Serial);
            QVERIFY(B.Started);
            // The second device had one of the rows already, and both have values of their own.
            if (Serial.endsWith(QLatin1Char('2')))
                B.Device->SetParam(QStringLiteral("ZBR-2"), QStringLiteral("2"));
            B.Device->SetParam(QStringLiteral("ZSN-3"), QStringLiteral("1234567"));
            B.Device->SetParam(QStringLiteral("SRE-1"), QStringLiteral("10,0,0,9"));
            const QHash<QString, QString> Before = B.Device->Params();
            int Differing = 0;
            for (auto It = T.Values.constBegin(); It != T.Values.constEnd(); ++It)
                Differing += same(It.key(), Before.value(It.key()), It.value()) ? 0 : 1;
            // The rows prepared differently from the factory's; the second device held one.
            QCOMPARE(Differing, (Serial.endsWith(QLatin1Char('2')) ? 2 : 3) + (Prepared.value(QStringLiteral("PTP-1"))
                                                                                  != SchemaDefaults(4).value(QStringLiteral("PTP-1"))));

            const TRun Run = B.Run({QStringLiteral("--load"), File});
            QCOMPARE(Run.Code, 0);
            QVERIFY2(Run.Out.contains(QStringLiteral("Записано и проверено: %1, не записано: 0, не совпало: 0").arg(Differing)),
                     qPrintable(Run.Out));
            // No warning of another serial number: a template names none.
            QVERIFY2(!Run.Err.contains(QStringLiteral("внимание")), qPrintable(Run.Err));
            QCOMPARE(B.Frames(QStringLiteral("W ")), Differing);
            const QHash<QString, QString> After = B.Device->Params();
            for (auto It = After.constBegin(); It != After.constEnd(); ++It) {
                const bool Kept = T.Values.contains(It.key()) ? same(It.key(), It.value(), T.Values.value(It.key()))
                                                              : It.value() == Before.value(It.key());
                QVERIFY2(Kept, qPrintable(It.key() + QStringLiteral(": ") + It.value()));
            }
            QCOMPARE(B.Device->SaveCount(), 1);
        }
    }

    void loadIsInTheRegister()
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
        // The device and every write it confirmed are in the register of the data folder, as
        // the panel keeps them: the old and the new value as read back, a secret only as changed.
        TRegister R;
        QVERIFY(R.Open(B.registerPath()));
        const qint64 Id = R.FindDevice(4, kSerial);
        QVERIFY(Id != 0);
        QCOMPARE(R.Device(Id)->Connections, 1);
        QCOMPARE(R.Device(Id)->Firmware, QStringLiteral("1.00"));
        const QList<THistorySession> S = R.Sessions(Id);
        QCOMPARE(S.size(), 1);
        QHash<QString, THistoryEntry> Entries;
        for (const THistoryEntry &E : S.first().Entries)
            Entries.insert(E.Cmd, E);
        QCOMPARE(Entries.value(QStringLiteral("ZBR-3")).OldValue, Before);
        QCOMPARE(Entries.value(QStringLiteral("ZBR-3")).NewValue, After);
        QCOMPARE(Entries.value(QStringLiteral("ZBR-3")).Check, TWriteCheck::Verified);
        QVERIFY(Entries.value(QStringLiteral("UPW-2")).Secret);
        QVERIFY(Entries.value(QStringLiteral("UPW-2")).NewValue.isEmpty());
        R.Close();
        QVERIFY(!RegisterBytes(B.registerPath()).contains("5555"));
    }

    void aRowTheDeviceKeepsOtherwiseFailsTheLoad()
    {
        TBench B;
        QVERIFY(B.Started);
        const QString Before = B.Device->Param(QStringLiteral("ZBR-3"));
        const QString After = otherThan(Before);
        // The device says "OK" to the write and keeps what it held.
        B.Device->SetStoresOther(QStringLiteral("ZBR-3"), Before);
        const TConfigFile F = deviceFile(4, {{QStringLiteral("ZBR-3"), After}, {QStringLiteral("ZBR-4"), otherThan(B.Device->Param(QStringLiteral("ZBR-4")))}});
        const QString File = B.Path(QStringLiteral("two.json"));
        QVERIFY(F.Save(File, nullptr));
        const TRun Load = B.Run({QStringLiteral("--load"), File});
        QCOMPARE(Load.Code, 1);
        QVERIFY2(Load.Out.contains(QStringLiteral("Записано и проверено: 1, не записано: 0, не совпало: 1")), qPrintable(Load.Out));
        QVERIFY2(Load.Out.contains(QStringLiteral("Не совпало: ZBR-3\tв устройстве: ")), qPrintable(Load.Out));
        // Each write was read back.
        QVERIFY(B.Device->Requests().contains(QStringLiteral("R ZBR-3")));
        QCOMPARE(B.Device->Param(QStringLiteral("ZBR-3")), Before);
        TRegister R;
        QVERIFY(R.Open(B.registerPath()));
        const QList<THistorySession> S = R.Sessions(R.FindDevice(4, kSerial));
        QCOMPARE(S.size(), 1);
        bool Found = false;
        for (const THistoryEntry &E : S.first().Entries) {
            if (E.Cmd != QLatin1String("ZBR-3"))
                continue;
            Found = true;
            QCOMPARE(E.Check, TWriteCheck::Mismatch);
            QCOMPARE(E.NewValue, After);
            QCOMPARE(E.DeviceValue, Before);
        }
        QVERIFY(Found);
    }

    void saveKeepsASnapshotInTheRegisterGiven()
    {
        TBench B;
        QVERIFY(B.Started);
        const QString Own = B.Path(QStringLiteral("own.sqlite"));
        const QString File = B.Path(QStringLiteral("saved.json"));
        const TRun Save = B.Run({QStringLiteral("--register"), Own, QStringLiteral("--save"), File});
        QCOMPARE(Save.Code, 0);
        // Only the register given is used.
        QVERIFY(QFileInfo(Own).isFile());
        QVERIFY(!QFileInfo::exists(B.registerPath()));
        TConfigFile Saved;
        QVERIFY(TConfigFile::Load(File, Saved, nullptr));
        TRegister R;
        QVERIFY(R.Open(Own));
        const qint64 Id = R.FindDevice(4, kSerial);
        const QList<TSnapshotInfo> S = R.Snapshots(Id);
        QCOMPARE(S.size(), 1);
        QCOMPARE(S.first().Reason, SnapshotReason::BatchSave);
        TConfigFile Kept;
        QVERIFY(R.Snapshot(S.first().Id, Kept, nullptr));
        QCOMPARE(Kept.Values, Saved.Values);
        QCOMPARE(R.Files(Id).size(), 1);
        QCOMPARE(R.Files(Id).first().Path, QFileInfo(File).absoluteFilePath());
        R.SetSiteCard(Id, {QStringLiteral("=Склад"), QStringLiteral("ул. Ленина; 5"), QString(), QString()});
        R.Close();

        // The device list with its card, as a spreadsheet takes it; no device is needed.
        const QString Csv = B.Path(QStringLiteral("devices.csv"));
        const TRun Export = B.Run({QStringLiteral("--register"), Own, QStringLiteral("--export-register"), Csv});
        QCOMPARE(Export.Code, 0);
        QVERIFY2(Export.Out.contains(QStringLiteral("Устройств в списке: 1")), qPrintable(Export.Out + Export.Err));
        QFile F(Csv);
        QVERIFY(F.open(QIODevice::ReadOnly));
        const QString Text = QString::fromUtf8(F.readAll());
        QVERIFY2(Text.contains(QStringLiteral("УОО Пелкан;00042;'=Склад;\"ул. Ленина; 5\";")), qPrintable(Text));
    }

    void aDamagedRegisterIsToldAndMovedAside()
    {
        TBench B;
        QVERIFY(B.Started);
        const QString Own = B.Path(QStringLiteral("broken.sqlite"));
        QVERIFY(WriteBytes(Own, "not a register at all"));
        const TRun Save = B.Run({QStringLiteral("--register"), Own, QStringLiteral("--save"), B.Path(QStringLiteral("s.json"))});
        QCOMPARE(Save.Code, 0);
        QVERIFY2(Save.Err.contains(QStringLiteral("реестр: Реестр повреждён")), qPrintable(Save.Err));
        const QStringList Aside = QDir(B.Dir.path()).entryList({QStringLiteral("register-damaged-*.sqlite")});
        QCOMPARE(Aside.size(), 1);
        QFile F(B.Path(Aside.first()));
        QVERIFY(F.open(QIODevice::ReadOnly));
        QCOMPARE(F.readAll(), QByteArray("not a register at all"));
        // A new one took its place and has the device.
        TRegister R;
        QVERIFY(R.Open(Own));
        QVERIFY(R.FindDevice(4, kSerial) != 0);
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

    void onlyRegularFilesAreReplaced_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        const QString NotRegular = QStringLiteral("не обычный файл");
        QTest::newRow("FIFO") << "fifo" << 2 << NotRegular;
        QTest::newRow("link to a FIFO") << "link to fifo" << 2 << NotRegular;
        QTest::newRow("device node") << "device" << 2 << NotRegular;
        QTest::newRow("link to a device node") << "link to device" << 2 << NotRegular;
        QTest::newRow("folder") << "folder" << 2 << NotRegular;
        QTest::newRow("missing folder") << "missing folder" << 2 << QStringLiteral("Папка не существует");
        QTest::newRow("folder that is a file") << "file as folder" << 2 << QStringLiteral("не является папкой");
        QTest::newRow("link to a regular file") << "link to file" << 0 << QString();
    }
    void onlyRegularFilesAreReplaced()
    {
        QFETCH(QString, kind);
        QFETCH(int, code);
        QFETCH(QString, message);
        TBench B;
        QVERIFY(B.Started);
        const QString Fifo = B.Path(QStringLiteral("fifo"));
        const QString Node = B.Path(QStringLiteral("null"));
        const QString File = B.Path(QStringLiteral("old.json"));
        QCOMPARE(::mkfifo(QFile::encodeName(Fifo).constData(), 0600), 0);
        // A twin of /dev/null in the test's own folder: replacing it would harm nothing.
        const bool HaveNode = ::mknod(QFile::encodeName(Node).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
        if (kind.contains(QLatin1String("device")) && !HaveNode)
            QSKIP("device nodes can be made only by root");
        QVERIFY(WriteBytes(File, "old"));
        const QString Link = B.Path(QStringLiteral("link.json"));
        const QHash<QString, QString> Targets{{"fifo", Fifo},
                                              {"device", Node},
                                              {"folder", B.Dir.path()},
                                              {"missing folder", B.Path(QStringLiteral("none/x.json"))},
                                              {"file as folder", File + QStringLiteral("/x.json")}};
        const QHash<QString, QString> LinkedTo{{"link to fifo", Fifo}, {"link to device", Node}, {"link to file", File}};
        QString Target = Targets.value(kind);
        if (LinkedTo.contains(kind)) {
            QVERIFY(QFile::link(LinkedTo.value(kind), Link));
            Target = Link;
        }

        const TRun R = B.Run({QStringLiteral("--save"), Target});
        QCOMPARE(R.Code, code);
        QVERIFY2(R.Err.contains(message), qPrintable(R.Err));
        // Refused before the device is read; nothing was replaced.
        if (code != 0)
            QCOMPARE(B.Frames(QStringLiteral("R ")), 0);
        QCOMPARE(typeOf(Fifo), mode_t(S_IFIFO));
        if (HaveNode)
            QCOMPARE(typeOf(Node), mode_t(S_IFCHR));
        if (LinkedTo.contains(kind))
            QCOMPARE(typeOf(Link), mode_t(S_IFLNK));
        if (code == 0) {
            QCOMPARE(LoadedConfig(File).Serial, kSerial);
        } else {
            QFile Old(File);
            QVERIFY(Old.open(QIODevice::ReadOnly));
            QCOMPARE(Old.readAll(), QByteArray("old"));
        }
    }

    void secretsAreSavedForTheOwnerOnly()
    {
        TBench B;
        QVERIFY(B.Started);
        const mode_t Before = ::umask(022);
        const QString File = B.Path(QStringLiteral("secrets.json"));
        const QString Plain = B.Path(QStringLiteral("plain.json"));
        const QStringList WithSecrets{QStringLiteral("--save"), File, QStringLiteral("--with-secrets")};
        TRun R = B.Run(WithSecrets);
        QCOMPARE(R.Code, 0);
        QCOMPARE(modeOf(File), mode_t(0600));
        QVERIFY(LoadedConfig(File).Values.contains(QStringLiteral("UPW-1")));

        // Made readable by others meanwhile: written again for the owner only, and said so.
        QVERIFY(::chmod(QFile::encodeName(File).constData(), 0644) == 0);
        R = B.Run(WithSecrets);
        QCOMPARE(R.Code, 0);
        QCOMPARE(modeOf(File), mode_t(0600));
        QVERIFY2(R.Err.contains(QStringLiteral("644")) && R.Err.contains(QStringLiteral("600")), qPrintable(R.Err));
        // Tighter already: kept so.
        QVERIFY(::chmod(QFile::encodeName(File).constData(), 0400) == 0);
        R = B.Run(WithSecrets);
        QCOMPARE(R.Code, 0);
        QCOMPARE(modeOf(File), mode_t(0400));
        QVERIFY2(!R.Err.contains(QStringLiteral("внимание")), qPrintable(R.Err));

        // Without secrets the umask decides, as for any file.
        QCOMPARE(B.Run({QStringLiteral("--save"), Plain}).Code, 0);
        QCOMPARE(modeOf(Plain), mode_t(0644));
        ::umask(Before);
        // No temporary file is left beside them.
        QCOMPARE(QDir(B.Dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    void everyRowNotWrittenCounts()
    {
        TBench B;
        QVERIFY(B.Started);
        TConfigFile F = deviceFile(4, {{QStringLiteral("ZBR-3"), otherThan(B.Device->Param(QStringLiteral("ZBR-3")))},
                                       {QStringLiteral("NOPE-1"), QStringLiteral("1")},
                                       {QStringLiteral("ZBR-4"), QStringLiteral("999")}});
        const QString File = B.Path(QStringLiteral("mixed.json"));
        QVERIFY(F.Save(File, nullptr));

        const TRun Diff = B.Run({QStringLiteral("--diff"), File});
        QCOMPARE(Diff.Code, 1);
        const TRun Load = B.Run({QStringLiteral("--load"), File});
        QCOMPARE(Load.Code, 1);
        QVERIFY2(Load.Out.contains(QStringLiteral("Записано и проверено: 1, не записано: 2, не совпало: 0")), qPrintable(Load.Out));
        QVERIFY(Load.Out.contains(QStringLiteral("Неизвестный код, не записывается: NOPE-1")));
        QVERIFY(Load.Out.contains(QStringLiteral("Недопустимое значение, не записывается: ZBR-4")));
        QCOMPARE(B.Device->Param(QStringLiteral("ZBR-3")), F.Values.value(QStringLiteral("ZBR-3")));

        // Nothing differs but the rows it cannot write: still not all written.
        F.Values.remove(QStringLiteral("ZBR-3"));
        QVERIFY(F.Save(File, nullptr));
        const TRun Rest = B.Run({QStringLiteral("--load"), File});
        QCOMPARE(Rest.Code, 1);
        QVERIFY2(Rest.Out.contains(QStringLiteral("Записано и проверено: 0, не записано: 2, не совпало: 0")), qPrintable(Rest.Out));
    }

    void saveWritesOnlyWhatItsLoadTakes()
    {
        // A serial with a terminal escape in it, and a value longer than a file holds.
        const QString Serial = QStringLiteral("4\x1b[2J2");
        TBench B(4, Serial);
        QVERIFY(B.Started);
        B.Device->SetParam(QStringLiteral("ZNM-9"), QLatin1Char('"') + QString(1500, QLatin1Char('A')) + QLatin1Char('"'));
        const QString File = B.Path(QStringLiteral("odd.json"));
        const TRun R = B.Run({QStringLiteral("--save"), File});
        QCOMPARE(R.Code, 1);
        QVERIFY2(R.Out.contains(QStringLiteral("Не сохранено: ZNM-9")), qPrintable(R.Out));
        QVERIFY(R.Out.contains(QStringLiteral("Не сохранено: серийный номер")));
        TConfigFile Saved;
        QString Error;
        QVERIFY2(TConfigFile::Load(File, Saved, &Error), qPrintable(Error));
        QVERIFY(!Saved.Values.contains(QStringLiteral("ZNM-9")));
        QVERIFY(Saved.Values.contains(QStringLiteral("ZNM-8")));
        QCOMPARE(Saved.Serial, QString());
        // The serial reached the terminal escaped, never as an escape sequence.
        QVERIFY2(R.Err.contains(QStringLiteral("4\\x1b[2J2")), qPrintable(R.Err));
        QVERIFY(!(R.Err + R.Out).contains(QChar(0x1b)));
    }

    void fileTextsReachTheTerminalEscaped()
    {
        TBench B;
        QVERIFY(B.Started);
        const QString File = B.Path(QStringLiteral("escape.json"));
        // A key that retitles a terminal window, as JSON escapes write it.
        QVERIFY(WriteBytes(File, "{\"format\": \"korvisa-device-config\", \"formatVersion\": 1, \"model\": 4, "
                                "\"firmware\": \"1.00\", \"serial\": \"00042\", "
                                "\"values\": {\"ZBR\\u001b]0;owned\\u0007\": \"1\"}}"));
        const TRun R = B.Run({QStringLiteral("--load"), File});
        QCOMPARE(R.Code, 2);
        QVERIFY2(R.Err.contains(QStringLiteral("ZBR\\x1b]0;owned\\x07")), qPrintable(R.Err));
        QVERIFY(!R.Err.contains(QChar(0x1b)) && !R.Err.contains(QChar(0x07)));
    }

    void specialFilesAreNotRead_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("load") << "--load";
        QTest::newRow("diff") << "--diff";
    }
    void specialFilesAreNotRead()
    {
        QFETCH(QString, mode);
        TBench B;
        QVERIFY(B.Started);
        // A FIFO nobody writes: reading it would wait for ever.
        const QString Fifo = B.Path(QStringLiteral("config.json"));
        QCOMPARE(::mkfifo(QFile::encodeName(Fifo).constData(), 0600), 0);
        const TRun R = B.Run({mode, Fifo});
        QCOMPARE(R.Code, 2);
        QVERIFY2(R.Err.contains(QStringLiteral("не обычный файл")), qPrintable(R.Err));
        const TRun Zero = B.Run({mode, QStringLiteral("/dev/zero")});
        QCOMPARE(Zero.Code, 2);
        QVERIFY2(Zero.Err.contains(QStringLiteral("не обычный файл")), qPrintable(Zero.Err));
    }

    void oneUnreadableParameterIsSkipped()
    {
        TBench B;
        QVERIFY(B.Started);
        // Every reply to reads of one zone's type runs past what a link reads.
        TSimByteFault Flood;
        Flood.OversizeTo = 1200000;
        Flood.Prm = QStringLiteral("ZBR-7");
        B.Device->SetByteFault(Flood);
        const QString File = B.Path(QStringLiteral("most.json"));
        const TRun R = B.Run({QStringLiteral("--save"), File});
        QCOMPARE(R.Code, 1);
        QVERIFY2(R.Out.contains(QStringLiteral("Не прочитано: ZBR-7 — ответ не получен")), qPrintable(R.Out + R.Err));
        const TConfigFile Saved = LoadedConfig(File);
        QVERIFY(!Saved.Values.contains(QStringLiteral("ZBR-7")));
        QCOMPARE(Saved.Values.value(QStringLiteral("ZBR-8")), B.Device->Param(QStringLiteral("ZBR-8")));
        QCOMPARE(Saved.Values.value(QStringLiteral("ZBR-6")), B.Device->Param(QStringLiteral("ZBR-6")));
    }

    void lostDeviceEndsTheSave()
    {
        TBench B;
        QVERIFY(B.Started);
        // Slowed so that it is surely unplugged while being read.
        TSimByteFault Slow;
        Slow.Pieces = 2;
        Slow.PieceDelayMs = 5;
        B.Device->SetByteFault(Slow);
        const QString File = B.Path(QStringLiteral("lost.json"));
        QProcess P;
        B.Start(P, {QStringLiteral("--save"), File});
        QString Err;
        QVERIFY(QTest::qWaitFor([&] {
            Err += QString::fromUtf8(P.readAllStandardError());
            return Err.contains(QStringLiteral("Чтение:"));
        }, kRunMs));
        B.Device->SetPlugged(false);
        const TRun R = TBench::Finish(P);
        QCOMPARE(R.Code, 3);
        QVERIFY2(R.Err.contains(QStringLiteral("связь с устройством потеряна")), qPrintable(R.Err));
        QVERIFY(!QFile::exists(File));
    }

    void passwordLeavesTheEnvironment()
    {
        TBench B(4, kSerial, kOtherPassword);
        QVERIFY(B.Started);
        B.Device->SetNoAnswer(-1);
        QProcess P;
        B.Start(P, {QStringLiteral("--save"), B.Path(QStringLiteral("none.json"))});
        QString Err;
        QVERIFY(QTest::qWaitFor([&] {
            Err += QString::fromUtf8(P.readAllStandardError());
            return Err.contains(QStringLiteral("поиск устройства"));
        }, kRunMs));
        // Searching, the program holds the password: no other process can read it from the
        // environment block, and no core dump can show it. (Run as another user than root,
        // this test may not read the undumpable program's environment at all.)
        QByteArray Environ;
        if (procFile(P.processId(), "environ", Environ))
            QVERIFY2(!Environ.contains(kOtherPassword.toUtf8()), Environ.constData());
        QByteArray Limits;
        QVERIFY(procFile(P.processId(), "limits", Limits));
        QVERIFY2(QString::fromLatin1(Limits).contains(QRegularExpression(QStringLiteral("Max core file size\\s+0\\s+0"))),
                 Limits.constData());
        QCOMPARE(TBench::Finish(P).Code, 3);

        // Taken out once at the start, it still opens the device.
        B.Device->SetNoAnswer(0);
        QCOMPARE(B.Run({QStringLiteral("--save"), B.Path(QStringLiteral("one.json"))}).Code, 0);
    }

    void readOnlyFolderRefusedBeforeReading()
    {
        TBench B;
        QVERIFY(B.Started);
        const QString Mount = B.Path(QStringLiteral("ro"));
        QVERIFY(QDir().mkpath(Mount));
        const QStringList Wrapper = tmpfsWrapper(Mount, QStringLiteral("ro,size=1m"), 0);
        if (Wrapper.isEmpty())
            QSKIP("no private mount namespace here (unshare --user --mount)");
        const TRun R = B.Run({QStringLiteral("--save"), Mount + QStringLiteral("/x.json")}, QString(), Wrapper);
        QCOMPARE(R.Code, 2);
        QVERIFY2(R.Err.contains(QStringLiteral("только для чтения")), qPrintable(R.Err));
        QCOMPARE(B.Frames(QStringLiteral("R ")), 0);
    }

    void fullDiskNamesTheCause()
    {
        TBench B;
        QVERIFY(B.Started);
        const QString Mount = B.Path(QStringLiteral("small"));
        QVERIFY(QDir().mkpath(Mount));
        // 24 KiB left: the Pelkan's file needs about twice that.
        const QStringList Wrapper = tmpfsWrapper(Mount, QStringLiteral("size=64k"), 40 * 1024);
        if (Wrapper.isEmpty())
            QSKIP("no private mount namespace here (unshare --user --mount)");
        const TRun R = B.Run({QStringLiteral("--save"), Mount + QStringLiteral("/x.json")}, QString(), Wrapper);
        QCOMPARE(R.Code, 2);
        QVERIFY2(R.Err.contains(QStringLiteral("на диске нет свободного места")), qPrintable(R.Err));
        QVERIFY(!R.Err.contains(QStringLiteral("Unknown error")));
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
