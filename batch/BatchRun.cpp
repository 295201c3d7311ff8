#include "batch/BatchRun.h"

#include "batch/TerminalInput.h"
#include "link/ComPortWin.h"
#include "link/DeviceText.h"
#include "link/DeviceWatch.h"
#include "link/FileAccess.h"
#include "link/LinkHub.h"
#include "link/MetaTypes.h"
#include "link/Secrets.h"
#include "model/Catalogues.h"
#include "model/ConfigValues.h"
#include "model/DvcParamsModel.h"
#include "model/ParamsJob.h"
#include "register/HistoryImport.h"
#include "register/Register.h"
#include "register/SessionRecorder.h"
#include "settings/PasswordRules.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

const char kPasswordVariable[] = "KORVISA_PASSWORD";
// Messages begin with the program's name, as the command line gives it.
QString Program = QStringLiteral("korvisa-device");
constexpr int kPercentStep = 10;
constexpr int kSettleMs = 300;

/// One line for a terminal or a script: device and file texts in it cannot carry escape
/// sequences or line breaks of their own. Tabs part the fields of a line; a tab within a
/// field is escaped with the field (field()).
void toStream(FILE *Stream, const QString &Line)
{
    QStringList Fields = Line.split(QLatin1Char('\t'));
    for (QString &F : Fields)
        F = ControlCharsVisible(F);
    std::fputs((Fields.join(QLatin1Char('\t')) + QLatin1Char('\n')).toUtf8().constData(), Stream);
    std::fflush(Stream);
}

QString field(const QString &Text)
{
    return ControlCharsVisible(Text);
}

void err(const QString &Line)
{
    toStream(stderr, Program + QStringLiteral(": ") + Line);
}

void out(const QString &Line)
{
    toStream(stdout, Line);
}

/// A differing row as one line: code, path, device value and file value, apart by tabs.
QString rowLine(const TConfigDiffRow &R)
{
    return QStringList{field(R.Name), field(R.Path), field(R.DeviceText), field(R.FileText)}.join(QLatin1Char('\t'));
}

} // namespace

TBatchRun::TBatchRun(const TCommandLine &Args, TLinkHub &Hub, TDvcParamsModel *Model, TPasswordSource Password)
    : Args(Args), Hub(Hub), Model(Model), Password(std::move(Password)), Job(new TParamsJob(Model, this)),
      Recorder(new TSessionRecorder(Model, nullptr, this)), Timer(new QTimer(this)), Presence(new TDeviceWatch(this))
{
    if (!Args.Program.isEmpty())
        Program = Args.Program;
    connect(Model, &TDvcParamsModel::SignWriteConfirmed, Recorder, &TSessionRecorder::OnWriteConfirmed);
    connect(&Hub, &TLinkHub::SignPortFaults, this, &TBatchRun::OnPortFaults);
    // A link that could not read one reply finds the device again at its next probe; one
    // that does not is the end of the run.
    connect(Presence, &TDeviceWatch::SignGone, Job, &TParamSweep::Interrupt);
    Timer->setSingleShot(true);
    connect(Timer, &QTimer::timeout, this, &TBatchRun::OnTimeout);
    connect(&Hub, &TLinkHub::SignAddDevice, this, &TBatchRun::OnAddDevice);
    connect(&Hub, &TLinkHub::SignCmdResult, this, &TBatchRun::OnCmdResult);
    connect(&Hub, &TLinkHub::SignDvcStateChanged, this, &TBatchRun::OnDvcStateChanged);
    connect(&Hub, &TLinkHub::SignOtherDevice, this, [this](TDvcSelInfo, TDvcSelInfo Now) {
        // The link has ended the session: nothing of this run reaches the other device.
        if (Stage != Over && Stage != Finding)
            end(BatchExit::NoDevice, QStringLiteral("на связи другое устройство: ")
                                         + DeviceNumberedName(unsigned(Now.DvcType), Now.Number));
    });
    connect(Job, &TParamsJob::SignProgress, this, [this](int Done, int Total, qint64) {
        progress(Stage == Writing ? "Запись" : "Чтение", Done, Total);
    });
    connect(Job, &TParamsJob::SignFinished, this, [this] { Stage == Writing ? onWritten() : onRead(); });
}

QString TBatchRun::TakePasswordVariable()
{
    return TakeEnvironmentSecret(kPasswordVariable);
}

TBatchRun::TPasswordSource TBatchRun::PasswordSource(QString FromEnvironment)
{
    // Handed out once: the run connects once, and the text is then held only by the
    // connection, which wipes it as it ends.
    auto Held = std::make_shared<QString>(std::move(FromEnvironment));
    return [Held] {
        QString Password = Held->isEmpty() ? ReadLineWithoutEcho(QStringLiteral("Пароль: ")) : *Held;
        Held->clear();
        if (!Password.isEmpty())
            KeepSecretsOutOfDumps();
        return Password;
    };
}

bool TBatchRun::Start()
{
    QString Error;
    if (Args.Batch == TCommandLine::BatchSave) {
        // Before the device is read: a save that cannot be written is better refused now
        // than after minutes of reading.
        Error = SaveTargetProblem(Args.File);
        if (!Error.isEmpty()) {
            end(BatchExit::Usage, Args.File + QStringLiteral(": ") + Error);
            return false;
        }
    } else if (!TConfigFile::Load(Args.File, File, &Error)) {
        end(BatchExit::Usage, Args.File + QStringLiteral(": ") + Error);
        return false;
    }
    err(QStringLiteral("поиск устройства..."));
    Timer->start(kFindMs);
    return true;
}

void TBatchRun::OnAddDevice(TDvcSelInfo DI)
{
    if (Stage != Finding) {
        Presence->OnAddDevice(DI);
        return;
    }
    if (DI.DvcType == DvcModel::None || DI.State != DvcPresence::Found)
        return;
    if (Args.Batch != TCommandLine::BatchSave) {
        const QString Mismatch = FileMismatch(File, DI.DvcType);
        if (!Mismatch.isEmpty()) {
            end(BatchExit::Usage, Mismatch);
            return;
        }
    }
    connectTo(DI);
}

void TBatchRun::connectTo(const TDvcSelInfo &DI)
{
    Device = DI;
    if (NeedsPassword(DI.DvcType)) {
        Device.Password = Password ? Password() : QString();
        if (Device.Password.isEmpty()) {
            end(BatchExit::Usage, QStringLiteral("не задан пароль устройства (KORVISA_PASSWORD или стандартный ввод)"));
            return;
        }
    }
    err(QStringLiteral("подключение: %1 № %2").arg(DeviceFullName(unsigned(DI.DvcType)), DI.Number));
    Stage = Connecting;
    Timer->start(kConnectMs);
    Presence->Watch(DI);
    Model->LoadSchema(DI.DvcType, DI.Link);
    Hub.OnSetDvcConnect(Device);
    WipeText(Device.Password);
}

void TBatchRun::OnCmdResult(TCmdData C)
{
    if (Stage == Connecting && C.Cmd == QLatin1String("V") && C.Error == 0) {
        DeviceTypeFromName(C.Answer, &Firmware);
        Timer->stop();
        Recorder->Begin(Device, Firmware);
        if (!Recorder->Problem().isEmpty())
            err(QStringLiteral("реестр: ") + Recorder->Problem());
        startReading();
        return;
    }
    if (Stage == Closing && (C.Cmd == QLatin1String("S") || C.Cmd == QLatin1String("D")))
        end(C.Error == 0 ? Pending : BatchExit::Refused, C.Error == 0 ? QString() : ErrorText(unsigned(C.Error)));
}

void TBatchRun::OnDvcStateChanged(int DvcStat)
{
    if (Stage == Over || Stage == Finding)
        return;
    if (DvcStat == DvcStat::WrongPwd)
        end(BatchExit::Refused, QStringLiteral("устройство не приняло пароль"));
    else if (DvcStat == DvcStat::Denied)
        end(BatchExit::Refused, QStringLiteral("доступ не разрешен"));
}

void TBatchRun::OnPortFaults(QList<TPortFault> Now)
{
    Faults = Now;
}

void TBatchRun::OnTimeout()
{
    // A port that would not open is the likelier reason than no device at all.
    if (Stage == Finding && !Faults.isEmpty()) {
        for (int I = 0; I + 1 < Faults.size(); ++I)
            err(PortFaultText(Faults.at(I)));
        end(BatchExit::NoDevice, PortFaultText(Faults.last()));
    } else if (Stage == Finding)
        end(BatchExit::NoDevice, QStringLiteral("устройство не найдено"));
    else if (Stage == Connecting)
        end(BatchExit::NoDevice, QStringLiteral("устройство не отвечает"));
    else if (Stage == Closing)
        end(BatchExit::NoDevice, QStringLiteral("устройство не подтвердило сохранение"));
}

void TBatchRun::startReading()
{
    Stage = Reading;
    LastPercent = -1;
    const QStringList Names =
        Args.Batch == TCommandLine::BatchSave ? NamesToRead(Model->RootNode()) : NamesToRead(*Model, File);
    Job->StartReads(Names);
}

void TBatchRun::progress(const char *What, int Done, int Total)
{
    const int Percent = Total > 0 ? Done * 100 / Total : 100;
    if (Percent / kPercentStep == LastPercent / kPercentStep && Done != Total)
        return;
    LastPercent = Percent;
    err(QStringLiteral("%1: %2 из %3").arg(QString::fromUtf8(What)).arg(Done).arg(Total));
}

void TBatchRun::onRead()
{
    if (Job->Result().Interrupted) {
        lost();
        return;
    }
    if (Args.Batch == TCommandLine::BatchSave)
        saveFile();
    else
        compare(Args.Batch == TCommandLine::BatchLoad);
}

void TBatchRun::saveFile()
{
    QStringList Unread;
    TConfigFile F = CaptureConfig(Model->RootNode(), Args.WithSecrets, &Unread);
    F.Program = QStringLiteral("korvisa-device ") + QCoreApplication::applicationVersion();
    F.DvcType = Device.DvcType;
    F.ModelName = DeviceLatinName(unsigned(Device.DvcType));
    F.Firmware = Firmware;
    F.Serial = Device.Number;
    F.Saved = QDateTime::currentDateTimeUtc();
    // What this program could not load back stays out of the file.
    const QStringList NotKept = F.TakeOutUnstorable();
    QString Error;
    QString Notice;
    if (!F.Save(Args.File, &Error, &Notice)) {
        close(BatchExit::Usage);
        err(Args.File + QStringLiteral(": ") + Error);
        return;
    }
    if (!Notice.isEmpty())
        err(QStringLiteral("внимание: ") + Args.File + QStringLiteral(": ") + Notice);
    out(QStringLiteral("Сохранено параметров: %1 в %2").arg(F.Values.size()).arg(Args.File));
    // Everything was read: the register keeps the device's whole configuration, and the file.
    Recorder->TakeSnapshot(SnapshotReason::BatchSave);
    Recorder->FileWritten(FileKind::Config, Args.File);
    if (!F.Omitted.isEmpty())
        out(QStringLiteral("Без паролей и ключей: %1").arg(F.Omitted.size()));
    for (const QString &N : Unread)
        out(QStringLiteral("Не прочитано: ") + N + failureOf(N));
    for (const QString &N : NotKept)
        out(QStringLiteral("Не сохранено: ") + N);
    close(Unread.isEmpty() && NotKept.isEmpty() ? BatchExit::Done : BatchExit::Refused);
}

QString TBatchRun::failureOf(const QString &Name) const
{
    const TSweepResult &R = Job->Result();
    if (R.RefusedNames.contains(Name))
        return QStringLiteral(" — ") + ErrorText(unsigned(DvcErr::NotAllowed)).toLower();
    const int I = R.FailedNames.indexOf(Name);
    return I < 0 ? QString() : QStringLiteral(" — ") + StepFailureText(R.FailedErrors.value(I));
}

void TBatchRun::compare(bool Write)
{
    for (const QString &W : FileWarnings(File, Device.Number, Firmware))
        err(QStringLiteral("внимание: ") + W);
    const TConfigComparison C = CompareConfig(*Model, File);
    if (!Write) {
        reportDiff(C);
        return;
    }
    for (const TConfigDiffRow &R : C.Rows)
        out(rowLine(R));
    for (const QString &N : C.Unknown)
        out(QStringLiteral("Неизвестный код, не записывается: ") + N);
    for (const QString &N : C.Invalid)
        out(QStringLiteral("Недопустимое значение, не записывается: ") + N);
    for (const QString &N : C.Unread)
        out(QStringLiteral("Не прочитано, не сравнивается: ") + N + failureOf(N));
    out(QStringLiteral("Отличается: %1").arg(C.Rows.size()));
    // Rows of the file that cannot go onto this device count as not written, as do those
    // whose device value is unknown.
    Skipped = C.Unknown.size() + C.Invalid.size() + C.Unread.size();
    if (C.Rows.isEmpty()) {
        out(QStringLiteral("Записано и проверено: 0, не записано: %1, не совпало: 0").arg(Skipped));
        close(Skipped == 0 ? BatchExit::Done : BatchExit::Refused);
        return;
    }
    QList<TParamsJob::TWrite> Writes;
    for (const TConfigDiffRow &R : C.Rows)
        Writes << TParamsJob::TWrite{R.Name, R.Value};
    Stage = Writing;
    LastPercent = -1;
    Job->StartWrites(Writes);
}

void TBatchRun::reportDiff(const TConfigComparison &C)
{
    // As diff(1): the differing rows alone on standard output, so a script can read them;
    // 0 only when the device holds what the file does.
    for (const TConfigDiffRow &R : C.Rows)
        out(rowLine(R));
    for (const QString &N : C.Unknown)
        err(QStringLiteral("в файле код, которого нет у устройства: ") + N);
    for (const QString &N : C.Invalid)
        err(QStringLiteral("в файле значение, которое параметр не принимает: ") + N);
    for (const QString &N : C.Unread)
        err(QStringLiteral("не прочитано, не сравнивается: ") + N + failureOf(N));
    const int Differ = C.Rows.size() + C.Unknown.size() + C.Invalid.size();
    err(QStringLiteral("отличается: %1, не сравнено: %2").arg(Differ).arg(C.Unread.size()));
    close(Differ == 0 && C.Unread.isEmpty() ? BatchExit::Done : BatchExit::Differs);
}

void TBatchRun::onWritten()
{
    const TSweepResult &R = Job->Result();
    out(QStringLiteral("Записано и проверено: %1, не записано: %2, не совпало: %3")
            .arg(R.Done)
            .arg(R.Total - R.Done - R.Mismatched + Skipped)
            .arg(R.Mismatched));
    for (const QString &N : Job->NotDone())
        out(QStringLiteral("Не записано: ") + N + failureOf(N));
    // The device confirmed these but holds another value: what it holds is told.
    for (const QString &N : R.MismatchNames) {
        const TParamNode *Node = Model->FindByCmd(N);
        out(QStringLiteral("Не совпало: %1\tв устройстве: %2").arg(N, Node ? ShownValue(*Node) : QString()));
    }
    if (R.Interrupted) {
        lost();
        return;
    }
    close(R.Done == R.Total && Skipped == 0 ? BatchExit::Done : BatchExit::Refused);
}

void TBatchRun::lost()
{
    // A refused key is told by the link's state just after the failed command; the loss
    // is taken only once that has had time to come.
    QTimer::singleShot(kSettleMs, this, [this] { end(BatchExit::NoDevice, QStringLiteral("связь с устройством потеряна")); });
}

void TBatchRun::close(int Status)
{
    // Writes are kept by the device only after "S"; without writes the link's own closing
    // "D" ends the session as the program quits.
    if (!Model->HasWrites()) {
        end(Status);
        return;
    }
    Pending = Status;
    Stage = Closing;
    Timer->start(kCloseMs);
    Model->CloseSession();
}

void TBatchRun::end(int Status, const QString &Message)
{
    if (Stage == Over)
        return;
    Stage = Over;
    Timer->stop();
    Job->Cancel();
    Code = Status;
    if (!Message.isEmpty())
        err(Message);
    QCoreApplication::exit(Status);
}

void OpenRunRegister(TRegister &Register, const QString &File, const std::function<void(const QString &)> &Tell)
{
    Register.Open(File.isEmpty() ? TRegister::DefaultPath() : File);
    for (const QString &N : ImportHistoryOnce(Register, LegacyHistoryFolder()))
        Register.Note(N);
    for (const QString &N : Register.Notices())
        Tell(N);
    if (!Register.Problem().isEmpty())
        Tell(Register.Problem());
}

namespace {

/// --export-register: the device list with its site cards, no device needed.
int exportRegister(const TCommandLine &Args)
{
    TRegister Reg;
    OpenRunRegister(Reg, Args.RegisterFile, [](const QString &Line) { err(QStringLiteral("реестр: ") + Line); });
    if (!Reg.IsOpen())
        return BatchExit::Usage;
    QString Error;
    if (!Reg.ExportCsv(Args.File, &Error)) {
        err(Args.File + QStringLiteral(": ") + Error);
        return BatchExit::Usage;
    }
    out(QStringLiteral("Устройств в списке: %1, файл %2").arg(Reg.DeviceCount()).arg(Args.File));
    return BatchExit::Done;
}

} // namespace

int RunBatch(int &argc, char **argv, QString EnvPassword, TUSBThread::TPortFactory MakePort)
{
    RegisterMetaTypes();
    QCoreApplication App(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(KORVISA_VERSION));
    const TCommandLine Args = TCommandLine::Parse(QCoreApplication::arguments());
    if (Args.Report())
        return Args.ExitCode;
    if (Args.Batch == TCommandLine::BatchExportRegister) {
        // No device is reached: the password is not needed.
        WipeText(EnvPassword);
        return exportRegister(Args);
    }
    TRegister Reg;
    OpenRunRegister(Reg, Args.RegisterFile, [](const QString &Line) { err(QStringLiteral("реестр: ") + Line); });
    if (!MakePort && !Args.Ports.isEmpty())
        MakePort = [Ports = Args.Ports] { return std::make_unique<TComPortWin>(Ports, true); };

    TLinkHub Hub;
    Hub.AddLink(std::make_unique<TUSBThread>(nullptr, MakePort));
    auto *Model = new TDvcParamsModel;
    Hub.Tie(Model, &TDvcParamsModel::SignSendCmd, Model, &TDvcParamsModel::OnCmdResult);
    int Status = BatchExit::Usage;
    {
        TBatchRun Run(Args, Hub, Model, TBatchRun::PasswordSource(std::move(EnvPassword)));
        Hub.Start();
        if (Run.Start())
            App.exec();
        Status = Run.ExitCode();
    }
    // The link ends the session with its closing "D" before its thread stops.
    Hub.EndLinks();
    QCoreApplication::sendPostedEvents(&Hub, QEvent::MetaCall);
    delete Model;
    return Status;
}
