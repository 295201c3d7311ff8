#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

namespace QKeychain {
class Job;
}

enum class TKeyringResult;

/// One request to the keyring. `Done` runs in the keyring thread once the request is over.
struct TKeyringRequest {
    enum TKind {
        Read,
        Write,
        Remove,
        Mark, ///< touches nothing: over once every request queued before it is
    };
    TKind Kind = Read;
    QString Service;
    QString Key;
    QString Secret; ///< what a write stores
    std::function<void(TKeyringResult Result, const QString &Secret)> Done;
};

/// Runs the keyring requests in the keyring thread, one at a time and in the order given.
/// Each request is bounded by KeyringTimeoutMs(); after one time-out the store is taken as
/// hung and every later request fails at once (QtKeychain would not start another job
/// anyway), so a hung bus costs one wait per run.
class TKeyringWorker : public QObject {
    Q_OBJECT
public:
    TKeyringWorker();

    /// Queues a request; called in the keyring thread.
    void Add(TKeyringRequest Request);

private:
    void startNext();
    void onJobFinished(QKeychain::Job *Job);
    void onTimeout();
    void complete(TKeyringResult Result, const QString &Secret);
    QKeychain::Job *makeJob(const TKeyringRequest &Request);

    QList<TKeyringRequest> Queue;
    TKeyringRequest Running;
    QKeychain::Job *Current = nullptr;
    QTimer Timeout;
    bool GaveUp = false;
};
