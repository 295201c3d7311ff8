#include "settings/KeyringWorker.h"

#include "settings/Keyring.h"

#include <keychain.h>


namespace {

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

TKeyringWorker::TKeyringWorker() : Timeout(this)
{
    Timeout.setSingleShot(true);
    // A coarse timer, Qt's choice for waits this long, may end the wait up to 5 % early.
    Timeout.setTimerType(Qt::PreciseTimer);
    connect(&Timeout, &QTimer::timeout, this, &TKeyringWorker::onTimeout);
}

void TKeyringWorker::Add(TKeyringRequest Request)
{
    Queue.append(std::move(Request));
    startNext();
}

QKeychain::Job *TKeyringWorker::makeJob(const TKeyringRequest &Request)
{
    QKeychain::Job *Job = nullptr;
    if (Request.Kind == TKeyringRequest::Read) {
        Job = new QKeychain::ReadPasswordJob(Request.Service, this);
    } else if (Request.Kind == TKeyringRequest::Write) {
        auto *Write = new QKeychain::WritePasswordJob(Request.Service, this);
        Write->setTextData(Request.Secret);
        Job = Write;
    } else {
        Job = new QKeychain::DeletePasswordJob(Request.Service, this);
    }
    Job->setKey(Request.Key);
    Job->setInsecureFallback(false); // never a clear-text store instead
    Job->setAutoDelete(true);
    return Job;
}

void TKeyringWorker::startNext()
{
    while (!Current && !Queue.isEmpty()) {
        Running = Queue.takeFirst();
        if (Running.Kind == TKeyringRequest::Mark) {
            complete(TKeyringResult::Ok, QString());
            continue;
        }
        if (GaveUp) {
            complete(TKeyringResult::TimedOut, QString());
            continue;
        }
        Current = makeJob(Running);
        connect(Current, &QKeychain::Job::finished, this, &TKeyringWorker::onJobFinished);
        Timeout.start(KeyringTimeoutMs());
        // Some failures (no backend at all) are reported from inside start().
        Current->start();
    }
}

void TKeyringWorker::onJobFinished(QKeychain::Job *Job)
{
    if (Job != Current)
        return;
    Timeout.stop();
    Current = nullptr;
    const auto *Read = qobject_cast<const QKeychain::ReadPasswordJob *>(Job);
    const TKeyringResult Result = resultOf(Job);
    complete(Result, Read && Result == TKeyringResult::Ok ? Read->textData() : QString());
    // Not from inside the job's signal: the next job starts from the event loop.
    QMetaObject::invokeMethod(this, &TKeyringWorker::startNext, Qt::QueuedConnection);
}

void TKeyringWorker::onTimeout()
{
    if (!Current)
        return;
    // The job is left to finish on its own (it is a child of this object); its outcome no
    // longer counts.
    disconnect(Current, nullptr, this, nullptr);
    Current = nullptr;
    GaveUp = true;
    complete(TKeyringResult::TimedOut, QString());
    startNext();
}

void TKeyringWorker::complete(TKeyringResult Result, const QString &Secret)
{
    TKeyringRequest Done = std::move(Running);
    Running = TKeyringRequest();
    if (Done.Done)
        Done.Done(Result, Secret);
}
