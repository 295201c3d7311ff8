#include "model/RestoreDriver.h"

#include "model/DvcParamsModel.h"
#include "model/ParamNames.h"

#include <QSet>

namespace {
const QString kWriteCmd = QStringLiteral("W");
} // namespace

TRestoreDriver::TRestoreDriver(TDvcParamsModel *Model, QObject *Parent)
    : TParamSweep(Model, Parent)
{
}

QList<TRestoreDriver::TRestoreRow> TRestoreDriver::Plan(const TDvcParamsModel &Model, const THistorySession &Session)
{
    QList<TRestoreRow> Rows;
    QSet<QString> Seen;
    for (const THistoryEntry &E : Session.Entries) {
        // A parameter written several times goes back to what it held before the first.
        if (Seen.contains(E.Cmd))
            continue;
        Seen.insert(E.Cmd);
        Rows << TRestoreRow{E.Cmd, E.OldValue, E.Secret || !E.OldKnown || !Model.FindByCmd(E.Cmd)};
    }
    return Rows;
}

bool TRestoreDriver::Start(const THistorySession &Session)
{
    if (IsRunning() || !Model)
        return false;
    QList<TStep> Steps;
    for (const TRestoreRow &R : Plan(*Model, Session)) {
        const TParamNode *N = Model->FindByCmd(R.Cmd);
        Steps << TStep{kWriteCmd, R.Cmd, N ? ParamPath(*N) : R.Cmd, R.Value, R.Skip};
    }
    return Run(Steps);
}

TParamSweep::TIssue TRestoreDriver::Issue(const TStep &Step)
{
    if (Step.Skip || !Model->FindByCmd(Step.Prm))
        return SkippedNow;
    if (!Model->SetParamValueByCmd(Step.Prm, Step.Value))
        return FailedNow;
    // The device already holds it: nothing was sent, nothing to wait for.
    return CommandSent() ? Await : DoneNow;
}
