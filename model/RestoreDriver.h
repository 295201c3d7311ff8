#pragma once

#include "model/HistorySession.h"
#include "model/ParamSweep.h"

/// "Вернуть": writes back, through the model, the values a session of the change history
/// found on the device, one write at a time. A parameter written several times in the
/// session gets the value from before its first write; secrets and values never read are
/// skipped, as there is nothing to put back.
class TRestoreDriver : public TParamSweep {
    Q_OBJECT
public:
    /// One row of what putting a session back does.
    struct TRestoreRow {
        QString Cmd;   ///< command name of the parameter, or the name of the change
        QString Value; ///< model form of the value to put back
        bool Skip = false; ///< nothing to put back: a secret, a value never read, no such row
    };

    explicit TRestoreDriver(TDvcParamsModel *Model, QObject *Parent = nullptr);

    /// What putting the session back would write, row by row, in the order it is done.
    static QList<TRestoreRow> Plan(const TDvcParamsModel &Model, const THistorySession &Session);

    /// Starts putting the session back; false while a run is going.
    bool Start(const THistorySession &Session);

protected:
    TIssue Issue(const TStep &Step) override;
};
