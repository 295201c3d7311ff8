/*
 * Ties what happens during one connection to a device's id in the register. Begin either records
 * the connection at once or first asks the model for the serial parameter; record() is then
 * reached from the answer or from the timer, whichever comes first. Id and SerialParam carry the
 * state: a non-zero Id means recorded, a non-empty SerialParam means still waiting. Meanwhile
 * changes, files, journal records and snapshots queue in Later, and record() runs them in order
 * once it has an id. End drops the queue and resets both.
 */
#include "register/SessionRecorder.h"

#include "link/DeviceNames.h"
#include "model/ConfigValues.h"
#include "model/DvcParamsModel.h"
#include "register/Register.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

/// The parameter that holds the serial number of a model whose link does not tell it: the
/// Tivor-II's factory number. Empty for the others.
QString serialParamOf(int DvcType)
{
    return DvcType == DvcModel::TivorII ? QStringLiteral("I02") : QString();
}

} // namespace

TSessionRecorder::TSessionRecorder(TDvcParamsModel *Model, TRegister *Reg, QObject *Parent)
    : QObject(Parent), Model(Model), Reg(Reg), SerialWait(new QTimer(this))
{
    SerialWait->setSingleShot(true);
    SerialWait->setInterval(kSerialWaitMs);
    // No answer in time: the device is recorded as the link knows it.
    connect(SerialWait, &QTimer::timeout, this, &TSessionRecorder::record);
    if (Model)
        connect(Model, &TDvcParamsModel::SignParamResult, this, &TSessionRecorder::onParamResult);
}

TRegister *TSessionRecorder::reg() const
{
    // Looked up anew at each use, as the program's register may be opened, closed or replaced
    // between calls; a closed one counts as none.
    TRegister *R = Reg ? Reg : Register;
    return R && R->IsOpen() ? R : nullptr;
}

void TSessionRecorder::Begin(const TDvcSelInfo &DI, const QString &Firmware)
{
    // Clears the Id of the previous connection, without which record() would not record this one,
    // and drops whatever still waited for it.
    End();
    Began = true;
    Type = DI.DvcType;
    Number = DI.Number;
    Version = Firmware;
    Link = DI.Link;
    Started = QDateTime::currentDateTimeUtc();
    const QString Param = serialParamOf(Type);
    const TParamNode *N = Number.isEmpty() && Model && !Param.isEmpty() ? Model->FindByCmd(Param) : nullptr;
    if (!N || !reg()) {
        record();
        return;
    }
    // A value being refreshed has been read before, so it serves without another wait.
    if (N->State == Valid || N->State == Refreshing) {
        Number = N->Value;
        record();
        return;
    }
    // Set before the request goes out, because onParamResult ignores answers while SerialParam is
    // empty.
    SerialParam = Param;
    SerialWait->start();
    Model->RequestValue(N);
}

void TSessionRecorder::record()
{
    SerialWait->stop();
    SerialParam.clear();
    // The check on Id keeps one connection from being recorded twice.
    if (TRegister *R = reg(); R && Began && Id == 0)
        Id = R->RecordConnection(Type, Number, Version, Link);
    // The queue is emptied before its actions run, so none can run a second time; if no id was
    // obtained, they are dropped.
    const QList<std::function<void()>> Waited = Later;
    Later.clear();
    if (Id == 0)
        return;
    for (const std::function<void()> &Do : Waited)
        Do();
    emit SignRecorded();
}

void TSessionRecorder::onParamResult(const TCmdData &C)
{
    // Other parameters' results pass through here too; only the read of the awaited one ends the
    // wait.
    if (SerialParam.isEmpty() || C.Cmd != QLatin1String("R") || C.Prm != SerialParam)
        return;
    const TParamNode *N = Model->FindByCmd(SerialParam);
    // On an error Number stays empty and the connection is recorded without it, just as after a
    // timeout.
    if (C.Error == 0 && N)
        Number = N->Value;
    record();
}

void TSessionRecorder::whenRecorded(const std::function<void()> &Do)
{
    // With no id and no serial number awaited, Do is dropped: nothing would ever run it.
    if (Id != 0)
        Do();
    else if (!SerialParam.isEmpty())
        Later << Do;
}

void TSessionRecorder::End()
{
    SerialWait->stop();
    SerialParam.clear();
    Later.clear();
    Began = false;
    Id = 0;
}

// The register's own problem comes first, then a register that is not open, then a device that got
// no id.
QString TSessionRecorder::Problem() const
{
    TRegister *R = Reg ? Reg : Register;
    if (R && !R->Problem().isEmpty())
        return R->Problem();
    if (!R || !R->IsOpen())
        return QStringLiteral("Реестр не открыт: подключения, изменения и снимки не записываются.");
    // While the factory number is on its way, nothing is missing yet.
    if (Began && Id == 0 && SerialParam.isEmpty())
        return QStringLiteral("Устройство не записано в реестр: его изменения и снимки не сохраняются.");
    return QString();
}

TSiteCard TSessionRecorder::Site() const
{
    TRegister *R = reg();
    if (!R || Id == 0)
        return TSiteCard();
    const std::optional<TRegisterDevice> D = R->Device(Id);
    return D ? D->Card : TSiteCard();
}

QList<THistorySession> TSessionRecorder::Sessions() const
{
    TRegister *R = reg();
    return R && Id != 0 ? R->Sessions(Id) : QList<THistorySession>();
}

// True means added or queued, not that the register has stored it. The model must still hold the
// type given to Begin, or another device's values would be filed here.
bool TSessionRecorder::TakeSnapshot(int Reason)
{
    TRegister *R = reg();
    if (!R || (Id == 0 && SerialParam.isEmpty()) || !Model || Model->DvcType() != Type)
        return false;
    // Passwords and key codes never go into the register.
    TConfigFile F = CaptureConfig(Model->RootNode(), false);
    F.Program = QStringLiteral("korvisa-device ") + QCoreApplication::applicationVersion();
    F.DvcType = Type;
    F.ModelName = DeviceLatinName(unsigned(Type));
    F.Firmware = Version;
    F.Saved = QDateTime::currentDateTimeUtc();
    if (Id != 0) {
        F.Serial = Number;
        return R->AddSnapshot(Id, Reason, F);
    }
    // Taken now; kept once the device is known.
    Later << [this, F, Reason]() mutable {
        F.Serial = Number;
        if (TRegister *Now = reg())
            Now->AddSnapshot(Id, Reason, F);
    };
    return true;
}

void TSessionRecorder::FileWritten(int Kind, const QString &Path)
{
    // Id is read through this when the action runs; a copy taken now could still be 0.
    whenRecorded([this, Kind, Path] {
        if (TRegister *R = reg())
            R->AddFile(Id, Kind, Path);
    });
}

void TSessionRecorder::JournalRead(const QList<TJournalEntry> &Records)
{
    if (Records.isEmpty())
        return;
    whenRecorded([this, Records] {
        if (TRegister *R = reg())
            R->AddJournal(Id, Records);
    });
}

void TSessionRecorder::OnWriteConfirmed(TParamChange Change)
{
    if (!reg() || (Id == 0 && SerialParam.isEmpty()))
        return;
    THistoryEntry E;
    // Taken here and not in the queued action, so a change that waits keeps the time of its
    // confirmation.
    E.Time = QDateTime::currentDateTimeUtc();
    E.Cmd = Change.Cmd;
    E.Secret = Change.Secret;
    E.OldKnown = Change.OldKnown && !Change.Secret;
    E.Check = Change.Check;
    // For a secret the three values stay empty and OldKnown is false; only the command, time and
    // check result are kept.
    if (!Change.Secret) {
        E.OldValue = Change.OldValue;
        E.NewValue = Change.NewValue;
        E.DeviceValue = Change.DeviceValue;
    }
    whenRecorded([this, E] {
        // Started is the same for each change of a connection, which groups them into one session.
        if (TRegister *R = reg())
            R->AddChange(Id, Started, E);
    });
}
