#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

struct TKeyringRequest;

/// Outcome of one request to the platform's store for user secrets.
enum class TKeyringResult {
    Ok,
    NotFound, ///< the store answered, and holds nothing under the key
    Failed,   ///< no store, locked, refused, or any other error
    TimedOut, ///< no answer within KeyringTimeoutMs(), or the store hung earlier this run
};

/// How long one keyring request may take. Long enough for the store to ask the user to
/// unlock it, short enough that a hung service does not look like a hung program.
constexpr int kKeyringTimeoutMs = 15000;

/// The time-out in force; tests shorten it.
int KeyringTimeoutMs();
void SetKeyringTimeoutMs(int Ms);

/// A secret as read, with the outcome of its read.
struct TKeyringSecret {
    TKeyringResult Result = TKeyringResult::Failed;
    QString Secret;
};

/// Runs Work in the keyring thread. QtKeychain sends every job of the process through one
/// object that lives in the thread of the first job, so every job must start in this one
/// thread; it lives as long as the process does.
void RunInKeyringThread(std::function<void()> Work);

/// This program's entries in the platform's store for user secrets (QtKeychain), reached from
/// the keyring thread. The store answers over the session bus, which may be slow or hang; so
/// the GUI thread never waits for it inside an event loop of its own (which would run GUI code
/// in the middle of a call). Writes and removals are queued and applied in order, their
/// outcomes arrive as SignDone; only the one read at start-up and the drain at the end block
/// the caller, without running its events, each for about one time-out at most. Never falls
/// back to a clear-text store.
class TKeyring : public QObject {
    Q_OBJECT
public:
    explicit TKeyring(const QString &Service, QObject *Parent = nullptr);
    ~TKeyring() override;

    TKeyring(const TKeyring &) = delete;
    TKeyring &operator=(const TKeyring &) = delete;

    /// Reads the secrets of the keys and waits for them. For start-up, before any window
    /// exists: the caller is blocked, though not for longer than about one time-out.
    QHash<QString, TKeyringSecret> ReadAll(const QStringList &Keys);
    /// Queue a write or a removal; the number returned comes back with its SignDone.
    quint64 Write(const QString &Key, const QString &Secret);
    quint64 Remove(const QString &Key);
    /// Waits until every queued request is over and delivers their SignDone; later requests
    /// fail at once.
    void Finish();

signals:
    void SignDone(quint64 Id, QString Key, TKeyringResult Result);

private:
    quint64 post(TKeyringRequest Request);

    QString Service;
    quint64 LastId = 0;
    bool Used = false;   ///< something was queued
    bool Closed = false; ///< Finish ran
};
