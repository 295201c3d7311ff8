#pragma once

#include "link/DvcSelInfo.h"
#include "model/HistorySession.h"
#include "model/ParamChange.h"
#include "register/RegisterRecords.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QTimer;
class TDvcParamsModel;
struct TCmdData;
class TRegister;

/// One connection as the register keeps it: the device once it has identified itself, each
/// write it confirms, a snapshot whenever every value has been read, the journal records
/// read and the files written for it. Used by the device panel and the batch run alike.
/// A device whose link does not tell its serial number (a Tivor-II over USB) is known by
/// its factory number, read first; what happens meanwhile is recorded once it is known.
/// Without a register nothing is recorded and Problem() says so.
class TSessionRecorder : public QObject {
    Q_OBJECT
public:
    /// Reg: the register to record in; null: the program's one, as it is at each call.
    explicit TSessionRecorder(TDvcParamsModel *Model, TRegister *Reg = nullptr, QObject *Parent = nullptr);

    /// The device identified itself with its firmware version: its connection is recorded
    /// and the writes confirmed from now on form one session.
    void Begin(const TDvcSelInfo &DI, const QString &Firmware);
    /// The connection is over.
    void End();
    bool IsRecording() const { return Id != 0; }
    /// The device's id in the register, 0 when it is not recorded.
    qint64 DeviceId() const { return Id; }
    int DvcType() const { return Type; }
    QString Serial() const { return Number; }
    QString Firmware() const { return Version; }

    /// Why something is not recorded, for the installer; empty while all is.
    QString Problem() const;
    /// The site card of the device (empty when the register has none).
    TSiteCard Site() const;
    /// The device's change history from the register, newest session first.
    QList<THistorySession> Sessions() const;

    /// Every value has been read: the whole configuration is kept (its secrets left out).
    bool TakeSnapshot(int Reason);
    /// A file was written for the device (FileKind).
    void FileWritten(int Kind, const QString &Path);
    /// Journal records as the device sent them; those kept already are skipped.
    void JournalRead(const QList<TJournalEntry> &Records);

    /// Longest wait for the factory number before the device is recorded without one.
    static constexpr int kSerialWaitMs = 10000;

signals:
    /// The device is in the register now (at once, or once its factory number came).
    void SignRecorded();

public slots:
    /// A write the device confirmed, with what its read-back showed.
    void OnWriteConfirmed(TParamChange Change);

private:
    TRegister *reg() const;
    /// Records the connection now that the device is known; what waited goes in after it.
    void record();
    void onParamResult(const TCmdData &C);
    /// Runs Do now, or once the device is recorded.
    void whenRecorded(const std::function<void()> &Do);

    TDvcParamsModel *const Model;
    TRegister *const Reg;
    qint64 Id = 0;
    int Type = 0;
    QString Number;
    QString Version;
    QDateTime Started;
    int Link = 0;
    bool Began = false;
    QString SerialParam; ///< the parameter read for the serial number; empty once it is known
    QList<std::function<void()>> Later;
    QTimer *SerialWait;
};
