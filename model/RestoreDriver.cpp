/*
 * Puts a history session back by writing each parameter's old value. Start turns the entries into
 * write steps, one per command name, and Issue passes them to the model in turn.
 */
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

bool TRestoreDriver::Start(const THistorySession &Session)
{
    if (IsRunning() || !Model)
        return false;
    QList<TStep> Steps;
    QSet<QString> Seen;
    for (const THistoryEntry &E : Session.Entries) {
        // The first entry of a name wins: after changes from 5 to 7 and 7 to 9, the step writes 5.
        if (Seen.contains(E.Cmd))
            continue;
        Seen.insert(E.Cmd);
        const TParamNode *N = Model->FindByCmd(E.Cmd);
        TStep S{kWriteCmd, E.Cmd, N ? ParamPath(*N) : E.Cmd, E.OldValue, false};
        // Such an entry stays in the list, so it counts in the total and is reported as skipped.
        S.Skip = E.Secret || !E.OldKnown;
        Steps << S;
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
