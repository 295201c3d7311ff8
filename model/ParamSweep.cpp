#include "model/ParamSweep.h"

#include "link/LinkTypes.h"
#include "model/Catalogues.h"
#include "model/DvcParamsModel.h"

#include <QTimer>

namespace {

/// The exchange of this one command failed (no reply, one too long or too slow to read).
/// The device may well be there still: whether it is, its link tells by announcing it gone
/// and not finding it again, and the run's owner then interrupts it.
bool isLinkError(int Error)
{
    return Error >= LinkErr::NoReply;
}

} // namespace

TParamSweep::TParamSweep(TDvcParamsModel *Model, QObject *Parent)
    : QObject(Parent), Model(Model), StepTimer(new QTimer(this))
{
    qRegisterMetaType<TSweepResult>("TSweepResult");
    StepTimer->setSingleShot(true);
    StepTimer->setInterval(kStepWaitMs);
    connect(StepTimer, &QTimer::timeout, this, &TParamSweep::onStepTimeout);
    if (!Model)
        return;
    connect(Model, &TDvcParamsModel::SignParamResult, this, &TParamSweep::onResult);
    connect(Model, &TDvcParamsModel::SignWriteConfirmed, this, &TParamSweep::onWriteSettled);
    connect(Model, &TDvcParamsModel::SignSendCmd, this, [this](const TCmdData &C) {
        if (Issuing && Pos < Steps.size() && C.Cmd == Steps.at(Pos).Cmd)
            SentInIssue = true;
    });
    // The nodes of the run are about to go.
    connect(Model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        if (Running)
            finish(false, true);
    });
}

bool TParamSweep::Run(const QList<TStep> &NewSteps)
{
    if (Running || !Model)
        return false;
    Steps = NewSteps;
    Pos = 0;
    LinkFailuresInRow = 0;
    Counts = TSweepResult();
    Counts.Total = Steps.size();
    Running = true;
    Waiting = false;
    Clock.start();
    emit SignProgress(0, Counts.Total, -1);
    next();
    return true;
}

void TParamSweep::Cancel()
{
    if (Running)
        finish(true, false);
}

void TParamSweep::Interrupt()
{
    if (Running)
        finish(false, true);
}

void TParamSweep::next()
{
    // Steps that settle without a reply are taken in one go; the first that waits ends it.
    while (Running && Pos < Steps.size()) {
        Issuing = true;
        SentInIssue = false;
        const TIssue Outcome = Issue(Steps.at(Pos));
        Issuing = false;
        // Issuing a step can end the run, for example through a model reset; finish has then
        // cleared Steps, and Steps.at(Pos) would be out of range.
        if (!Running)
            return;
        if (Outcome == Await) {
            Waiting = true;
            StepTimer->start();
            return;
        }
        count(Outcome, Steps.at(Pos++));
    }
    if (Running)
        finish(false, false);
}

void TParamSweep::onResult(const TCmdData &C)
{
    if (!Running || !Waiting)
        return;
    const TStep &Step = Steps.at(Pos);
    if (C.Cmd != Step.Cmd || C.Prm != Step.Prm)
        return;
    // A write the device confirmed waits for its read-back, which the model reports.
    if (C.Cmd == QLatin1String("W") && C.Error == 0) {
        StepTimer->start();
        return;
    }
    settle(C.Error == 0 ? DoneNow : C.Error == DvcErr::NotAllowed ? RefusedNow : FailedNow, C.Error);
}

void TParamSweep::onWriteSettled(const TParamChange &Change)
{
    if (!Running || !Waiting)
        return;
    const TStep &Step = Steps.at(Pos);
    if (Step.Cmd != QLatin1String("W") || Change.Cmd != Step.Prm)
        return;
    switch (Change.Check) {
    case TWriteCheck::Mismatch:
        settle(MismatchNow, 0);
        return;
    case TWriteCheck::Unverified:
        settle(FailedNow, Change.Error);
        return;
    default:
        settle(DoneNow, 0);
    }
}

void TParamSweep::settle(TIssue Outcome, int Error)
{
    Waiting = false;
    StepTimer->stop();
    LinkFailuresInRow = isLinkError(Error) ? LinkFailuresInRow + 1 : 0;
    count(Outcome, Steps.at(Pos++), Error);
    // Rows in a row that no reply comes for: it is the device, not the rows.
    if (IsKeyRefusal(Error) || LinkFailuresInRow >= kLinkFailuresInRow) {
        Counts.LastError = Error;
        finish(false, true);
        return;
    }
    next();
}

void TParamSweep::Counted(TIssue, const TStep &)
{
}

void TParamSweep::count(TIssue Outcome, const TStep &Step, int Error)
{
    Counted(Outcome, Step);
    switch (Outcome) {
    case DoneNow:
        ++Counts.Done;
        Counts.DoneNames << Step.Prm;
        break;
    case FailedNow:
        ++Counts.Failed;
        Counts.FailedRows << Step.Path;
        Counts.FailedNames << Step.Prm;
        Counts.FailedErrors << Error;
        break;
    case RefusedNow:
        ++Counts.Refused;
        Counts.RefusedRows << Step.Path;
        Counts.RefusedNames << Step.Prm;
        break;
    case MismatchNow:
        ++Counts.Mismatched;
        Counts.MismatchRows << Step.Path;
        Counts.MismatchNames << Step.Prm;
        break;
    default:
        ++Counts.Skipped;
    }
    const int Processed = Counts.Processed();
    const qint64 Elapsed = Clock.elapsed();
    const qint64 Left = Processed > 0 ? Elapsed * (Counts.Total - Processed) / Processed : -1;
    emit SignProgress(Processed, Counts.Total, Left);
}

void TParamSweep::finish(bool Cancelled, bool Interrupted)
{
    // Running is cleared before the signal so that a listener can start the next run from
    // SignFinished. Counts stays filled until then.
    Running = false;
    Waiting = false;
    StepTimer->stop();
    Counts.Cancelled = Cancelled;
    Counts.Interrupted = Interrupted;
    Steps.clear();
    emit SignFinished(Counts);
}

void TParamSweep::onStepTimeout()
{
    if (!Running || !Waiting)
        return;
    // No reply at all: the link has dropped the command, nothing further will get through.
    Waiting = false;
    count(FailedNow, Steps.at(Pos++), LinkErr::TimeOut);
    finish(false, true);
}

QString StepFailureText(int Error)
{
    switch (Error) {
    case 0:
        return QStringLiteral("не отправлено в устройство");
    case LinkErr::NoReply:
        return QStringLiteral("ответ не получен или не прочитан (слишком длинный или слишком медленный)");
    case LinkErr::TimeOut:
        return QStringLiteral("истекло время ответа");
    case LinkErr::BadReply:
        return QStringLiteral("неверный ответ");
    default: {
        QString Text = ErrorText(unsigned(Error));
        if (!Text.isEmpty())
            Text[0] = Text.at(0).toLower();
        return Text;
    }
    }
}
