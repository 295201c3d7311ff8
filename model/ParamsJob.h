#pragma once

#include "model/ParamSweep.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

class TDvcParamsModel;
class TJobSweep;

/// Reads or writes a list of parameters through the parameter model's own read and write
/// path, one command at a time, so progress can be shown and a cancel or a lost device
/// stops it after the command under way. Runs on the same engine as the panel's read-all
/// (`TParamSweep`); this face keeps the parameters by command name, as the configuration
/// files name them.
class TParamsJob : public QObject {
    Q_OBJECT
public:
    /// The longest one command may take, retries of a busy device included.
    static constexpr int kStepTimeoutMs = TParamSweep::kStepWaitMs;

    using TWrite = QPair<QString, QString>; ///< command name, model-form value

    explicit TParamsJob(TDvcParamsModel *Model, QObject *Parent = nullptr);

    /// Reads the parameters whose values the model does not hold yet.
    void StartReads(const QStringList &Names);
    /// Writes each value where it differs from the held one.
    void StartWrites(const QList<TWrite> &Writes);
    /// Stops after the command under way; what was done stays done.
    void Cancel();

    bool IsRunning() const;
    int Total() const;
    int DoneCount() const;

    QStringList Completed; ///< read, or written (or already equal)
    QStringList Refused;   ///< the device does not allow the read (error 20)
    QStringList Failures;  ///< the device refused the write or the read failed
    bool Lost = false;     ///< the device stopped answering, or the session ended
    bool Cancelled = false;
    int LastError = 0;     ///< the error that ended the job, when Lost

signals:
    void SignProgress(int Done, int Total);
    void SignFinished();

private:
    friend class TJobSweep;
    void clear();
    void onFinished(const TSweepResult &R);

    TJobSweep *Sweep;
    bool Pending = false; ///< started; the first step goes out once control is back
};
