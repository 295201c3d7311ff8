/*
 * Reads or writes a given list of parameters as a sweep. StartReads and StartWrites turn names
 * into steps, and the base class hands each one back to Issue, which settles it from the model's
 * state or sends a command and waits. The list is kept in Listed, because the base class drops its
 * own steps at the end and NotDone needs them afterwards.
 */
#include "model/ParamsJob.h"

#include "model/DvcParamsModel.h"
#include "model/ParamNames.h"

namespace {

const QString kRead = QStringLiteral("R");
const QString kWrite = QStringLiteral("W");

bool holdsValue(const TParamNode &Node)
{
    return Node.State == Valid || Node.State == Refreshing;
}

} // namespace

TParamsJob::TParamsJob(TDvcParamsModel *Model, QObject *Parent)
    : TParamSweep(Model, Parent)
{
}

// A name the tree does not know stands in for its own path, so that it can still be reported among
// the failed rows.
TParamSweep::TStep TParamsJob::step(const QString &Cmd, const QString &Name, const QString &Value) const
{
    TStep S;
    S.Cmd = Cmd;
    S.Prm = Name;
    S.Value = Value;
    const TParamNode *N = Model ? Model->FindByCmd(Name) : nullptr;
    S.Path = N ? ParamPath(*N) : Name;
    return S;
}

bool TParamsJob::StartReads(const QStringList &Names)
{
    QList<TStep> Steps;
    for (const QString &N : Names)
        Steps << step(kRead, N);
    return start(Steps);
}

bool TParamsJob::StartWrites(const QList<TWrite> &Writes)
{
    QList<TStep> Steps;
    for (const TWrite &W : Writes)
        Steps << step(kWrite, W.first, W.second);
    return start(Steps);
}

bool TParamsJob::start(const QList<TStep> &Steps)
{
    if (IsRunning())
        return false;
    // Set before Run, since the run may finish inside that call and a listener may ask for NotDone
    // at once.
    Listed = Steps;
    return Run(Steps);
}

// Steps an ended run never reached are in neither list of names, so they are not returned here.
QStringList TParamsJob::NotDone() const
{
    QStringList Names;
    for (const TStep &S : Listed)
        if (Result().FailedNames.contains(S.Prm) || Result().RefusedNames.contains(S.Prm))
            Names << S.Prm;
    return Names;
}

TParamSweep::TIssue TParamsJob::Issue(const TStep &Step)
{
    return Step.Cmd == kWrite ? issueWrite(Step) : issueRead(Step);
}

TParamSweep::TIssue TParamsJob::issueRead(const TStep &Step)
{
    const TParamNode *N = Model->FindByCmd(Step.Prm);
    if (!N)
        return FailedNow;
    // A value being refreshed is already held, so the step is done without waiting for the new
    // reply.
    if (holdsValue(*N))
        return DoneNow;
    const QModelIndex I = Model->IndexOf(N);
    if (N->State == TReadState::Failed)
        Model->ReReadFailed(I);
    else
        // Asking for what the node shows is the model's own way of fetching it; a read it
        // already has on the way is waited for.
        Model->data(I, ValueTextsRole);
    return Await;
}

TParamSweep::TIssue TParamsJob::issueWrite(const TStep &Step)
{
    const TParamNode *N = Model->FindByCmd(Step.Prm);
    if (N && N->Value == Step.Value && holdsValue(*N))
        return DoneNow;
    if (!N || !Model->SetParamValueByCmd(Step.Prm, Step.Value))
        return FailedNow;
    return Await;
}
