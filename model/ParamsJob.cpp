#include "model/ParamsJob.h"

#include "link/BTThread.h"
#include "link/LinkTypes.h"
#include "link/USBThread.h"
#include "model/DvcParamsModel.h"

#include <QTimer>

namespace {

bool holdsValue(const TParamNode &Node)
{
    return Node.State == Valid || Node.State == Refreshing;
}

/// An error after which the device is not worth asking again: it is gone, or the key is wrong.
bool endsSession(int Error)
{
    return Error >= LinkErr::NoReply || Error == DvcErr::Encryption || Error == DvcErr::MustEncrypt;
}

} // namespace

TParamsJob::TParamsJob(TDvcParamsModel *Model, QObject *Parent)
    : QObject(Parent), Model(Model), StepTimer(new QTimer(this))
{
    StepTimer->setSingleShot(true);
    StepTimer->setInterval(kStepTimeoutMs);
    connect(StepTimer, &QTimer::timeout, this, &TParamsJob::OnTimeout);
    connect(Model, &QAbstractItemModel::modelAboutToBeReset, this, &TParamsJob::OnModelReset);
    // Queued after the model's own connections, so a result reaches the model first.
    for (TLinkThread *Link : {static_cast<TLinkThread *>(BTThread), static_cast<TLinkThread *>(USBThread)})
        if (Link)
            connect(Link, &TLinkThread::SignCmdResult, this, &TParamsJob::OnCmdResult, Qt::QueuedConnection);
}

void TParamsJob::StartReads(const QStringList &Names)
{
    QList<TStep> List;
    for (const QString &N : Names)
        List << TStep{N, QString()};
    start(List, false);
}

void TParamsJob::StartWrites(const QList<TWrite> &Writes)
{
    QList<TStep> List;
    for (const TWrite &W : Writes)
        List << TStep{W.first, W.second};
    start(List, true);
}

void TParamsJob::start(const QList<TStep> &List, bool Write)
{
    Steps = List;
    Writing = Write;
    Next = 0;
    Completed.clear();
    Refused.clear();
    Failures.clear();
    Lost = Cancelled = false;
    LastError = 0;
    Running = true;
    Waiting = false;
    // Callers connect to the signals after starting as well as before.
    QMetaObject::invokeMethod(this, &TParamsJob::next, Qt::QueuedConnection);
}

void TParamsJob::Cancel()
{
    if (!Running)
        return;
    Cancelled = true;
    if (!Waiting)
        finish();
}

void TParamsJob::next()
{
    while (Running && !Cancelled && Next < Steps.size()) {
        if (begin(Steps.at(Next))) {
            Waiting = true;
            StepTimer->start();
            return;
        }
    }
    if (Running)
        finish();
}

bool TParamsJob::begin(const TStep &Step)
{
    return Writing ? beginWrite(Step) : beginRead(Step);
}

bool TParamsJob::beginRead(const TStep &Step)
{
    const TParamNode *N = Model->FindByCmd(Step.Name);
    if (!N) {
        stepDone(Failures);
        return false;
    }
    if (holdsValue(*N)) {
        stepDone(Completed);
        return false;
    }
    const QModelIndex I = Model->IndexOf(N);
    if (N->State == TReadState::Failed)
        Model->ReReadFailed(I);
    else
        // Asking for what the node shows is the model's own way of fetching it.
        Model->data(I, ValueTextsRole);
    return true;
}

bool TParamsJob::beginWrite(const TStep &Step)
{
    const TParamNode *N = Model->FindByCmd(Step.Name);
    if (N && N->Value == Step.Value && holdsValue(*N)) {
        stepDone(Completed);
        return false;
    }
    if (!N || !Model->SetParamValueByCmd(Step.Name, Step.Value)) {
        stepDone(Failures);
        return false;
    }
    return true;
}

void TParamsJob::stepDone(QStringList &Outcome)
{
    Outcome << Steps.at(Next).Name;
    ++Next;
    emit SignProgress(Next, Steps.size());
}

void TParamsJob::OnCmdResult(TCmdData C)
{
    if (!Running || !Waiting || Next >= Steps.size())
        return;
    if (C.Cmd != (Writing ? QLatin1String("W") : QLatin1String("R")) || C.Prm != Steps.at(Next).Name)
        return;
    Waiting = false;
    StepTimer->stop();
    if (C.Error == 0)
        stepDone(Completed);
    else if (!Writing && C.Error == DvcErr::NotAllowed)
        stepDone(Refused);
    else
        stepDone(Failures);
    if (endsSession(C.Error)) {
        Lost = true;
        LastError = C.Error;
        finish();
        return;
    }
    next();
}

void TParamsJob::OnTimeout()
{
    if (!Running || !Waiting)
        return;
    // A read the model had sent before and never got an answer for is not sent again.
    Waiting = false;
    stepDone(Failures);
    next();
}

void TParamsJob::OnModelReset()
{
    if (!Running)
        return;
    Waiting = false;
    Lost = true;
    LastError = LinkErr::NoReply;
    finish();
}

void TParamsJob::finish()
{
    StepTimer->stop();
    Running = false;
    Waiting = false;
    emit SignFinished();
}
