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
    explicit TRestoreDriver(TDvcParamsModel *Model, QObject *Parent = nullptr);

    /// Starts putting the session back; false while a run is going.
    bool Start(const THistorySession &Session);

protected:
    TIssue Issue(const TStep &Step) override;
};
