#include "settings/Keyring.h"

#include "settings/KeyringWorker.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>

namespace {

std::atomic<int> TimeoutMs{kKeyringTimeoutMs};

/// The keyring thread with its worker. Made on first use, ended as the process ends.
struct TKeyringThread {
    QThread Thread;
    TKeyringWorker *Worker = new TKeyringWorker;

    TKeyringThread()
    {
        Thread.setObjectName(QStringLiteral("keyring"));
        Worker->moveToThread(&Thread);
        QObject::connect(&Thread, &QThread::finished, Worker, &QObject::deleteLater);
        Thread.start();
    }
    ~TKeyringThread()
    {
        Thread.quit();
        Thread.wait();
    }
};

TKeyringWorker *sharedWorker()
{
    static TKeyringThread Shared;
    return Shared.Worker;
}

/// The reads of ReadAll, filled in the keyring thread and handed over once all are in.
struct TReadBatch {
    QHash<QString, TKeyringSecret> Found;
    int Left = 0;
    std::promise<QHash<QString, TKeyringSecret>> Done;
};

} // namespace

int KeyringTimeoutMs()
{
    return TimeoutMs.load();
}

void SetKeyringTimeoutMs(int Ms)
{
    TimeoutMs = Ms;
}

void RunInKeyringThread(std::function<void()> Work)
{
    QMetaObject::invokeMethod(sharedWorker(), std::move(Work), Qt::QueuedConnection);
}

TKeyring::TKeyring(const QString &Service, QObject *Parent) : QObject(Parent), Service(Service) {}

TKeyring::~TKeyring()
{
    Finish();
}

quint64 TKeyring::post(TKeyringRequest Request)
{
    const quint64 Id = ++LastId;
    if (Closed) {
        QMetaObject::invokeMethod(
            this, [this, Id, Key = Request.Key] { emit SignDone(Id, Key, TKeyringResult::Failed); },
            Qt::QueuedConnection);
        return Id;
    }
    Used = true;
    Request.Service = Service;
    if (!Request.Done) {
        // Runs in the keyring thread; the outcome is delivered in this object's thread.
        Request.Done = [this, Id, Key = Request.Key](TKeyringResult Result, const QString &) {
            QMetaObject::invokeMethod(
                this, [this, Id, Key, Result] { emit SignDone(Id, Key, Result); }, Qt::QueuedConnection);
        };
    }
    TKeyringWorker *Worker = sharedWorker();
    RunInKeyringThread([Worker, Request = std::move(Request)]() mutable { Worker->Add(std::move(Request)); });
    return Id;
}

quint64 TKeyring::Write(const QString &Key, const QString &Secret)
{
    TKeyringRequest Request;
    Request.Kind = TKeyringRequest::Write;
    Request.Key = Key;
    Request.Secret = Secret;
    return post(std::move(Request));
}

quint64 TKeyring::Remove(const QString &Key)
{
    TKeyringRequest Request;
    Request.Kind = TKeyringRequest::Remove;
    Request.Key = Key;
    return post(std::move(Request));
}

QHash<QString, TKeyringSecret> TKeyring::ReadAll(const QStringList &Keys)
{
    QHash<QString, TKeyringSecret> Unread;
    for (const QString &Key : Keys)
        Unread.insert(Key, TKeyringSecret{TKeyringResult::Failed, QString()});
    if (Keys.isEmpty() || Closed)
        return Unread;

    auto Batch = std::make_shared<TReadBatch>();
    Batch->Left = Keys.size();
    std::future<QHash<QString, TKeyringSecret>> Found = Batch->Done.get_future();
    for (const QString &Key : Keys) {
        TKeyringRequest Request;
        Request.Kind = TKeyringRequest::Read;
        Request.Key = Key;
        Request.Done = [Batch, Key](TKeyringResult Result, const QString &Secret) {
            Batch->Found.insert(Key, TKeyringSecret{Result, Secret});
            if (--Batch->Left == 0)
                Batch->Done.set_value(Batch->Found);
        };
        post(std::move(Request));
    }
    // The worker ends each read within the time-out and fails the rest at once after one
    // time-out, so this wait is about one time-out at most; its own limit is a backstop only.
    const auto Limit = std::chrono::milliseconds(2 * KeyringTimeoutMs() + 1000);
    if (Found.wait_for(Limit) != std::future_status::ready) {
        for (TKeyringSecret &S : Unread)
            S.Result = TKeyringResult::TimedOut;
        return Unread;
    }
    return Found.get();
}

void TKeyring::Finish()
{
    if (!Closed && Used) {
        auto Done = std::make_shared<std::promise<void>>();
        std::future<void> Drained = Done->get_future();
        TKeyringRequest Mark;
        Mark.Kind = TKeyringRequest::Mark;
        Mark.Done = [Done](TKeyringResult, const QString &) { Done->set_value(); };
        post(std::move(Mark));
        // A plain wait, no event loop. It must see the requests out, as they refer to this
        // object; each ends within the time-out, and after one time-out the rest fail at once.
        Drained.wait();
    }
    Closed = true;
    // No event loop may run again to deliver what the worker reported: hand it over here.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}
