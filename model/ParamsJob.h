#pragma once

#include "link/CmdData.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

class QTimer;
class TDvcParamsModel;

/// Reads or writes a list of parameters through the parameter model's own read and write
/// path, one command at a time, so progress can be shown and a cancel or a lost device
/// stops it after the command under way. The results come from the program's links (or
/// OnCmdResult called by a test) after the model has taken them.
///
/// This is the whole-device reading that saving and loading need; the panel's read-all may
/// take its place behind the same calls.
class TParamsJob : public QObject {
    Q_OBJECT
public:
    /// The longest one command may take, retries of a busy device included.
    static constexpr int kStepTimeoutMs = 30000;

    using TWrite = QPair<QString, QString>; ///< command name, model-form value

    explicit TParamsJob(TDvcParamsModel *Model, QObject *Parent = nullptr);

    /// Reads the parameters whose values the model does not hold yet.
    void StartReads(const QStringList &Names);
    /// Writes each value where it differs from the held one.
    void StartWrites(const QList<TWrite> &Writes);
    /// Stops after the command under way; what was done stays done.
    void Cancel();

    bool IsRunning() const { return Running; }
    int Total() const { return Steps.size(); }
    int DoneCount() const { return Next; }

    QStringList Completed; ///< read, or written (or already equal)
    QStringList Refused;   ///< the device does not allow the read (error 20)
    QStringList Failures;    ///< the device refused the write or the read failed
    bool Lost = false;     ///< the device stopped answering, or the session ended
    bool Cancelled = false;
    int LastError = 0;     ///< the error that ended the job, when Lost

signals:
    void SignProgress(int Done, int Total);
    void SignFinished();

public slots:
    void OnCmdResult(TCmdData C);

private:
    struct TStep {
        QString Name;
        QString Value;
    };

    void start(const QList<TStep> &List, bool Write);
    void next();
    /// Starts the current step; false when it needs no command.
    bool begin(const TStep &Step);
    bool beginRead(const TStep &Step);
    bool beginWrite(const TStep &Step);
    void stepDone(QStringList &Outcome);
    void finish();
    void OnTimeout();
    void OnModelReset();

    TDvcParamsModel *const Model;
    QTimer *StepTimer;
    QList<TStep> Steps;
    int Next = 0;
    bool Writing = false;
    bool Running = false;
    bool Waiting = false; ///< a command of the current step is out
};
