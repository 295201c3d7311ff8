#pragma once

#include "model/ConfigFile.h"
#include "model/HistorySession.h"
#include "register/RegisterRecords.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QSqlQuery;

/// The local register of one installer's devices: every device seen (model and serial
/// number) with its first and last connection, firmware, link and how often; the site card
/// the installer fills in; every confirmed write; snapshots of whole configurations; the
/// journal records of a Tivor-II; the files written for it. One SQLite file in the user's
/// data folder, in WAL mode with foreign keys on, shared safely with another instance of
/// the program or a batch run: every change is one transaction, and a busy file is waited
/// for up to kBusyMs.
///
/// A file that is damaged, or written by a newer program, is reported and moved aside under
/// a dated name, never replaced in place; a new register is begun beside it. When no
/// register can be had at all, the program works on: Problem() says what is not recorded.
/// GUI thread (or the batch run's thread) only.
class TRegister : public QObject {
    Q_OBJECT
public:
    /// How long a change waits for another process holding the file.
    static constexpr int kBusyMs = 5000;
    inline static const QString kFileName = QStringLiteral("register.sqlite");

    explicit TRegister(QObject *Parent = nullptr);
    ~TRegister() override;

    /// The register of the program: register.sqlite in the user's data folder.
    static QString DefaultPath();

    /// Opens the register at Path, making it (and its folder) when there is none and
    /// bringing an older one up to date. False when the program has to do without one.
    bool Open(const QString &Path);
    void Close();
    bool IsOpen() const { return Opened; }
    QString FilePath() const { return Path; }

    /// What happened while opening that the installer should know (a file moved aside,
    /// the history files taken in), in the order it happened.
    QStringList Notices() const { return Told; }
    /// Empty while everything is recorded; else what is not, and why.
    QString Problem() const { return Trouble; }
    /// Files moved aside while opening, as they are named now.
    QStringList MovedAside() const { return Moved; }
    /// Adds a notice for the installer (what was taken in besides).
    void Note(const QString &Text) { Told << Text; }

    // Devices.
    /// A connection to the device: made known (with its first connection now) or updated,
    /// its count raised. The device's id, or 0 when nothing could be recorded.
    qint64 RecordConnection(int DvcType, const QString &Serial, const QString &Firmware, int Link);
    /// The id of a known device, 0 when unknown.
    qint64 FindDevice(int DvcType, const QString &Serial) const;
    /// A device an earlier version knew, with its first and last connections and how many it
    /// recorded: made known, or its times and count joined with what the register holds.
    qint64 EnsureDevice(int DvcType, const QString &Serial, const QDateTime &First, const QDateTime &Last,
                        int Connections);
    std::optional<TRegisterDevice> Device(qint64 Id) const;
    bool SetSiteCard(qint64 Id, const TSiteCard &Card);
    /// Devices every word of the query is found in (serial number, model, site name,
    /// address, notes; any case), the newest connection first, at most Limit of them.
    QList<TRegisterDevice> Search(const QString &Query, int Limit) const;
    /// How many devices the query finds in all.
    int CountFound(const QString &Query) const;
    int DeviceCount() const;

    // The change history.
    /// A confirmed write of the connection that began at Session.
    bool AddChange(qint64 Id, const QDateTime &Session, const THistoryEntry &Entry);
    /// Many at once, in one transaction (the import of older files).
    bool AddChanges(qint64 Id, const QList<THistorySession> &Sessions);
    /// The device's sessions, newest first, each with its writes in order.
    QList<THistorySession> Sessions(qint64 Id) const;

    // Snapshots.
    /// A snapshot of the whole configuration, without what no configuration file can hold
    /// (TConfigFile::TakeOutUnstorable); none is added when it holds the same values as the
    /// device's last one. False when it could not be recorded.
    bool AddSnapshot(qint64 Id, int Reason, const TConfigFile &Config);
    /// The device's snapshots, newest first.
    QList<TSnapshotInfo> Snapshots(qint64 Id) const;
    /// One snapshot as a configuration document; false with the reason in Error.
    bool Snapshot(qint64 SnapshotId, TConfigFile &Out, QString *Error) const;

    // The journal archive.
    /// The records read from the device; those already kept are skipped. How many were new,
    /// -1 when they could not be recorded.
    int AddJournal(qint64 Id, const QList<TJournalEntry> &Records);
    /// The device's records, newest event first, at most Limit.
    QList<TJournalEntry> Journal(qint64 Id, int Limit) const;

    // Files written.
    bool AddFile(qint64 Id, int Kind, const QString &FilePath);
    QList<TRegisterFile> Files(qint64 Id) const;

    /// The device list with the site cards as CSV (UTF-8, ";"), newest first; false with
    /// the reason in Error.
    bool ExportCsv(const QString &CsvPath, QString *Error) const;

    /// A value of the register's own bookkeeping ("history-imported").
    QString Meta(const QString &Key) const;
    bool SetMeta(const QString &Key, const QString &Value);

signals:
    /// What the register holds of the device changed (a card, a snapshot, a write...).
    void SignDeviceChanged(qint64 Id);

private:
    enum TOpening { Opened_, Damaged, Newer, Failed };
    TOpening probe(QString *Why) const;
    TOpening openFile(QString *Why);
    bool moveAside(const QString &Kind);
    void makeOwnersOnly() const;
    /// Runs Fn inside one immediate transaction; false (rolled back) when it or the commit
    /// fails.
    bool inTransaction(const std::function<bool()> &Fn);
    /// Runs a prepared query; a failure is noted as the register's problem.
    bool run(QSqlQuery &Q) const;
    void noteFailure(const QString &What) const;
    QSqlQuery query() const;

    QString Connection;
    QString Path;
    bool Opened = false;
    QStringList Told;
    QStringList Moved;
    mutable QString Trouble;
    mutable bool Broken = false; ///< found damaged while open: nothing more is written
};

/// The register of the program, once the entry has opened it; null without one.
extern TRegister *Register;
