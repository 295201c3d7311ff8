#pragma once

#include "link/CmdData.h"
#include "model/ParamChange.h"

#include <QElapsedTimer>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>

class QTimer;
class TDvcParamsModel;

/// How a run over many parameters ended. Every row the run set out to do is counted once.
struct TSweepResult {
    int Total = 0;    ///< rows the run set out to do
    int Done = 0;     ///< read, or written, confirmed and read back the same
    int Refused = 0;  ///< the device does not allow it (error 20)
    int Failed = 0;   ///< any other error
    int Skipped = 0;  ///< nothing could be sent for it (no value to put back, row gone)
    int Mismatched = 0; ///< written and confirmed, but read back with another value
    int LastError = 0;        ///< the error that ended the run, when interrupted by one
    bool Cancelled = false;   ///< the installer stopped it
    bool Interrupted = false; ///< the device went away or the tree was replaced
    QStringList RefusedRows;  ///< paths of the refused rows (Зоны › Зона 5 › Тип)
    QStringList FailedRows;   ///< paths of the failed rows
    QStringList DoneNames;    ///< command names of the rows done, in order
    QStringList FailedNames;  ///< command names of the failed rows
    QList<int> FailedErrors;  ///< the error of each failed row (0: nothing could be sent)
    QStringList RefusedNames; ///< command names of the refused rows
    QStringList MismatchRows;  ///< paths of the rows read back with another value
    QStringList MismatchNames; ///< their command names

    int Processed() const { return Done + Refused + Failed + Skipped + Mismatched; }
};

Q_DECLARE_METATYPE(TSweepResult)

/// Why a row failed, in words for the installer.
QString StepFailureText(int Error);

/// Runs one command after another through the parameter model, each only when the reply to
/// the one before has come, so that the link works one command per turn, a cancel stops
/// within one command and what was done stays done. Reports progress with an estimate of the
/// time left, and ends with one `SignFinished`. A write is done only once its row has been
/// read back with the value written. The tree being replaced (a disconnection), a refused
/// key or `Interrupt` (the owner's word that the device is gone) ends the run at once; a row
/// whose reply could not be read fails alone, unless several in a row do.
class TParamSweep : public QObject {
    Q_OBJECT
public:
    /// Longest wait for one reply; the link's own retries end well before.
    static constexpr int kStepWaitMs = 30000;
    /// Rows failing by link errors one after another that end the run: the device answers
    /// nothing readable, whatever it is asked.
    static constexpr int kLinkFailuresInRow = 3;

    bool IsRunning() const { return Running; }
    /// The counts so far (the final ones after `SignFinished`).
    const TSweepResult &Result() const { return Counts; }

signals:
    /// After every row: rows processed, rows in all, and the milliseconds probably left
    /// (-1 while nothing has been measured).
    void SignProgress(int Done, int Total, qint64 RemainingMs);
    void SignFinished(TSweepResult R);

public slots:
    /// Stops after the reply on the way; rows not begun are left as they are.
    void Cancel();
    /// The device went away: ends the run as interrupted (a command the link keeps for the
    /// device's return is not waited for).
    void Interrupt();

protected:
    /// One row of the run: the command that carries it and its parameter's command name.
    struct TStep {
        QString Cmd;   ///< "R" or "W"
        QString Prm;   ///< command name (ZBR-5)
        QString Path;  ///< how the installer finds it
        QString Value; ///< what to write
        bool Skip = false; ///< counted as skipped: there is nothing to send for it
    };
    /// What sending a step came to.
    enum TIssue { Await, DoneNow, FailedNow, SkippedNow, RefusedNow, MismatchNow };

    explicit TParamSweep(TDvcParamsModel *Model, QObject *Parent = nullptr);

    /// Starts a run over the steps; false (and no signal) while a run is going or with no
    /// model. A run of no steps finishes at once.
    bool Run(const QList<TStep> &Steps);
    /// Sends the step through the model.
    virtual TIssue Issue(const TStep &Step) = 0;
    /// Whether the model sent a command of the step's code while the step was being issued
    /// (a write of a value the device already holds sends nothing).
    bool CommandSent() const { return SentInIssue; }
    /// How a step ended (not `Await`), before the progress is reported.
    virtual void Counted(TIssue Outcome, const TStep &Step);

    TDvcParamsModel *Model;

private:
    void next();
    void onResult(const TCmdData &C);
    void onWriteSettled(const TParamChange &Change);
    /// The step waited for is over.
    void settle(TIssue Outcome, int Error);
    void count(TIssue Outcome, const TStep &Step, int Error = 0);
    void finish(bool Cancelled, bool Interrupted);
    void onStepTimeout();

    QList<TStep> Steps;
    int Pos = 0;
    bool Running = false;
    bool Waiting = false;
    bool Issuing = false;
    bool SentInIssue = false;
    int LinkFailuresInRow = 0;
    TSweepResult Counts;
    QElapsedTimer Clock;
    QTimer *StepTimer;
};
