#include "app/Keyring.h"

#include <qt5keychain/keychain.h>

#include <QEventLoop>
#include <QTimer>

namespace {

int TimeoutMs = kKeyringTimeoutMs;

/// Starts the job and waits for it. `OnFinished` runs inside the finished signal, while the
/// job is certainly alive, and returns the outcome.
template <typename TJob, typename TOnFinished>
TKeyringResult runJob(TJob *Job, const QString &Key, TOnFinished OnFinished)
{
    Job->setKey(Key);
    Job->setInsecureFallback(false);
    Job->setAutoDelete(true);

    QEventLoop Loop;
    bool Done = false;
    TKeyringResult Result = TKeyringResult::TimedOut;
    QObject::connect(Job, &QKeychain::Job::finished, &Loop, [&](QKeychain::Job *) {
        Done = true;
        Result = OnFinished(Job);
        Loop.quit();
    });
    // A coarse timer, Qt's choice for waits this long, may end the wait up to 5 % early.
    QTimer::singleShot(TimeoutMs, Qt::PreciseTimer, &Loop, &QEventLoop::quit);

    Job->start();
    // Some failures (no backend at all) are reported from inside start().
    if (!Done)
        Loop.exec(QEventLoop::ExcludeUserInputEvents);
    return Result;
}

TKeyringResult resultOf(const QKeychain::Job *Job)
{
    switch (Job->error()) {
    case QKeychain::NoError:
        return TKeyringResult::Ok;
    case QKeychain::EntryNotFound:
        return TKeyringResult::NotFound;
    default:
        return TKeyringResult::Failed;
    }
}

} // namespace

int KeyringTimeoutMs()
{
    return TimeoutMs;
}

void SetKeyringTimeoutMs(int Ms)
{
    TimeoutMs = Ms;
}

TKeyringResult ReadKeyringSecret(const QString &Service, const QString &Key, QString &Secret, QObject *Owner)
{
    auto *Job = new QKeychain::ReadPasswordJob(Service, Owner);
    return runJob(Job, Key, [&Secret](QKeychain::ReadPasswordJob *J) {
        const TKeyringResult R = resultOf(J);
        Secret = R == TKeyringResult::Ok ? J->textData() : QString();
        return R;
    });
}

TKeyringResult WriteKeyringSecret(const QString &Service, const QString &Key, const QString &Secret, QObject *Owner)
{
    auto *Job = new QKeychain::WritePasswordJob(Service, Owner);
    Job->setTextData(Secret);
    return runJob(Job, Key, [](QKeychain::WritePasswordJob *J) { return resultOf(J); });
}

TKeyringResult DeleteKeyringSecret(const QString &Service, const QString &Key, QObject *Owner)
{
    auto *Job = new QKeychain::DeletePasswordJob(Service, Owner);
    return runJob(Job, Key, [](QKeychain::DeletePasswordJob *J) { return resultOf(J); });
}
