#include "model/ParamsJob.h"

#include "link/LinkTypes.h"
#include "model/DvcParamsModel.h"

namespace {

const QString kReadCmd = QStringLiteral("R");
const QString kWriteCmd = QStringLiteral("W");

bool holdsValue(const TParamNode &Node)
{
    return Node.State == Valid || Node.State == Refreshing;
}

} // namespace

/// The steps of a job on the shared engine, and where each outcome goes.
class TJobSweep : public TParamSweep {
public:
    TJobSweep(TDvcParamsModel *Model, TParamsJob *Job)
        : TParamSweep(Model, Job), Job(Job)
    {
        if (Model)
            connect(Model, &TDvcParamsModel::SignSendCmd, this, [this](const TCmdData &C) {
                if (C.Cmd == kWriteCmd)
                    Sent = true;
            });
    }

    void Start(const QStringList &Names, const QStringList &Values, bool Write)
    {
        QList<TStep> Steps;
        for (int i = 0; i < Names.size(); ++i)
            Steps << TStep{Write ? kWriteCmd : kReadCmd, Names.at(i), Names.at(i), Values.value(i), false};
        Run(Steps);
    }

protected:
    TIssue Issue(const TStep &Step) override
    {
        const TParamNode *N = Model->FindByCmd(Step.Prm);
        if (Step.Cmd == kWriteCmd)
            return issueWrite(N, Step);
        if (!N)
            return FailedNow;
        if (holdsValue(*N))
            return DoneNow;
        if (N->State == Failed)
            Model->ReReadFailed(Model->IndexOf(N));
        else
            Model->RequestValue(N);
        return Await;
    }

    void Counted(TIssue Outcome, const TStep &Step) override
    {
        if (Outcome == DoneNow)
            Job->Completed << Step.Prm;
        else if (Outcome == RefusedNow && Step.Cmd == kReadCmd)
            Job->Refused << Step.Prm;
        else
            Job->Failures << Step.Prm;
    }

private:
    TIssue issueWrite(const TParamNode *N, const TStep &Step)
    {
        if (N && N->Value == Step.Value && holdsValue(*N))
            return DoneNow;
        Sent = false;
        if (!N || !Model->SetParamValueByCmd(Step.Prm, Step.Value))
            return FailedNow;
        return Sent ? Await : DoneNow;
    }

    TParamsJob *Job;
    bool Sent = false;
};

TParamsJob::TParamsJob(TDvcParamsModel *Model, QObject *Parent)
    : QObject(Parent), Sweep(new TJobSweep(Model, this))
{
    connect(Sweep, &TParamSweep::SignProgress, this, [this](int Done, int All, qint64) { emit SignProgress(Done, All); });
    connect(Sweep, &TParamSweep::SignFinished, this, &TParamsJob::onFinished);
}

void TParamsJob::StartReads(const QStringList &Names)
{
    clear();
    // Callers connect to the signals after starting as well as before.
    QMetaObject::invokeMethod(this, [this, Names] {
        if (Pending)
            Sweep->Start(Names, {}, false);
        Pending = false;
    }, Qt::QueuedConnection);
}

void TParamsJob::StartWrites(const QList<TWrite> &Writes)
{
    clear();
    QStringList Names;
    QStringList Values;
    for (const TWrite &W : Writes) {
        Names << W.first;
        Values << W.second;
    }
    QMetaObject::invokeMethod(this, [this, Names, Values] {
        if (Pending)
            Sweep->Start(Names, Values, true);
        Pending = false;
    }, Qt::QueuedConnection);
}

void TParamsJob::Cancel()
{
    if (Pending) {
        Pending = false;
        Cancelled = true;
        emit SignFinished();
        return;
    }
    Sweep->Cancel();
}

bool TParamsJob::IsRunning() const
{
    return Pending || Sweep->IsRunning();
}

int TParamsJob::Total() const
{
    return Sweep->Result().Total;
}

int TParamsJob::DoneCount() const
{
    return Sweep->Result().Processed();
}

void TParamsJob::clear()
{
    Pending = true;
    Completed.clear();
    Refused.clear();
    Failures.clear();
    Lost = Cancelled = false;
    LastError = 0;
}

void TParamsJob::onFinished(const TSweepResult &R)
{
    Cancelled = R.Cancelled;
    Lost = R.Interrupted;
    // A replaced tree ends the session as a lost device does.
    LastError = R.LastError != 0 || !Lost ? R.LastError : LinkErr::NoReply;
    emit SignFinished();
}
