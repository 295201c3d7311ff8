#pragma once

#include "model/ParamSweep.h"

struct TParamNode;

/// "Прочитать все": reads every value of the tree that was never read, one command at a
/// time through the model's own read requests, so the values arrive as if each row had been
/// looked at. Rows the device refuses are counted and listed, and not asked for again in
/// the same run.
class TReadAllDriver : public TParamSweep {
    Q_OBJECT
public:
    explicit TReadAllDriver(TDvcParamsModel *Model, QObject *Parent = nullptr);

    /// Starts reading; false while a run is going. Rows already read, or on their way
    /// because a view asked for them, are not counted.
    bool Start();
    /// How many values a run started now would read.
    int Unread() const;

protected:
    TIssue Issue(const TStep &Step) override;

private:
    QList<TStep> unreadSteps() const;
};
