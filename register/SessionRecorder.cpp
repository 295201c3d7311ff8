#include "register/SessionRecorder.h"

#include "link/DeviceNames.h"
#include "model/ConfigValues.h"
#include "model/DvcParamsModel.h"
#include "register/Register.h"

#include <QCoreApplication>

TSessionRecorder::TSessionRecorder(TDvcParamsModel *Model, TRegister *Reg, QObject *Parent)
    : QObject(Parent), Model(Model), Reg(Reg)
{
}

TRegister *TSessionRecorder::reg() const
{
    TRegister *R = Reg ? Reg : Register;
    return R && R->IsOpen() ? R : nullptr;
}

void TSessionRecorder::Begin(const TDvcSelInfo &DI, const QString &Firmware)
{
    End();
    Began = true;
    Type = DI.DvcType;
    Number = DI.Number;
    Version = Firmware;
    Started = QDateTime::currentDateTimeUtc();
    if (TRegister *R = reg())
        Id = R->RecordConnection(Type, Number, Version, DI.Link);
}

void TSessionRecorder::End()
{
    Began = false;
    Id = 0;
}

QString TSessionRecorder::Problem() const
{
    TRegister *R = Reg ? Reg : Register;
    if (R && !R->Problem().isEmpty())
        return R->Problem();
    if (!R || !R->IsOpen())
        return QStringLiteral("Реестр не открыт: подключения, изменения и снимки не записываются.");
    if (Began && Id == 0)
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

bool TSessionRecorder::TakeSnapshot(int Reason)
{
    TRegister *R = reg();
    if (!R || Id == 0 || !Model || Model->DvcType() != Type)
        return false;
    // Passwords and key codes never go into the register.
    TConfigFile F = CaptureConfig(Model->RootNode(), false);
    F.Program = QStringLiteral("korvisa-device ") + QCoreApplication::applicationVersion();
    F.DvcType = Type;
    F.ModelName = DeviceLatinName(unsigned(Type));
    F.Firmware = Version;
    F.Serial = Number;
    F.Saved = QDateTime::currentDateTimeUtc();
    return R->AddSnapshot(Id, Reason, F);
}

void TSessionRecorder::FileWritten(int Kind, const QString &Path)
{
    if (TRegister *R = reg(); R && Id != 0)
        R->AddFile(Id, Kind, Path);
}

void TSessionRecorder::JournalRead(const QList<TJournalEntry> &Records)
{
    if (TRegister *R = reg(); R && Id != 0 && !Records.isEmpty())
        R->AddJournal(Id, Records);
}

void TSessionRecorder::OnWriteConfirmed(TParamChange Change)
{
    TRegister *R = reg();
    if (!R || Id == 0)
        return;
    THistoryEntry E;
    E.Time = QDateTime::currentDateTimeUtc();
    E.Cmd = Change.Cmd;
    E.Secret = Change.Secret;
    E.OldKnown = Change.OldKnown && !Change.Secret;
    E.Check = Change.Check;
    if (!Change.Secret) {
        E.OldValue = Change.OldValue;
        E.NewValue = Change.NewValue;
        E.DeviceValue = Change.DeviceValue;
    }
    R->AddChange(Id, Started, E);
}
