#pragma once

#include "model/ParamSweep.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

/// Reads or writes the parameters of a list, named by command name, one command at a time
/// through the parameter model: what loading, comparing and the command line need of a
/// configuration file. A parameter not in the tree fails; one already read is done at once;
/// a write of the value already held is done without a command.
class TParamsJob : public TParamSweep {
    Q_OBJECT
public:
    using TWrite = QPair<QString, QString>; ///< command name, model-form value

    explicit TParamsJob(TDvcParamsModel *Model, QObject *Parent = nullptr);

    /// Reads the parameters whose values the model does not hold yet; false while running.
    bool StartReads(const QStringList &Names);
    /// Writes each value where it differs from the held one; false while running.
    bool StartWrites(const QList<TWrite> &Writes);
    /// The parameters the run did not get done: refused and failed, in order of the list.
    QStringList NotDone() const;

protected:
    TIssue Issue(const TStep &Step) override;

private:
    TStep step(const QString &Cmd, const QString &Name, const QString &Value = QString()) const;
    TIssue issueRead(const TStep &Step);
    TIssue issueWrite(const TStep &Step);
    bool start(const QList<TStep> &Steps);

    QList<TStep> Listed; ///< the steps of the last run
};
