#include "link/LinkThread.h"

#include "link/LinkTypes.h"
#include "link/DeviceNames.h"
#include "link/PacketParser.h"
#include "link/Secrets.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTimer>

#include <chrono>

namespace {

bool isMonitoringCmd(const QString &Cmd)
{
    return Cmd.startsWith(QLatin1Char('M'));
}

bool isClosingCmd(const QString &Cmd)
{
    return Cmd == QLatin1String("W") || Cmd == QLatin1String("S") || Cmd == QLatin1String("D");
}

qint64 steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

TLinkThread::TLinkThread()
{
    moveToThread(this);
}

TLinkThread::~TLinkThread()
{
    WipeText(Selected.Password);
}

bool TLinkThread::ExecuteOneCmd()
{
    Q_ASSERT(Parser);
    if (Queue.isEmpty())
        return false;

    if (DvcState == DvcStat::Ok || DvcState == DvcStat::Reset) {
        DvcState = DvcStat::Busy;
        emit SignDvcStateChanged(DvcState);
    }

    TCmdData C = Queue.takeFirst();
    const int StartGeneration = Generation;
    ++C.Attempt;
    C.Answer.clear();
    C.Error = 0;

    ExchangeCmd(C);
    if (C.Cmd == QLatin1String("D") && RunState == kRunCloseQueued)
        RunState = kRunFinish;
    if (RestartsTimer(C))
        Parser->Timer.start();

    // Any ordinary command ends a monitoring session the device has left by now.
    if (!isMonitoringCmd(C.Cmd) && C.Cmd != QLatin1String("GR") && C.Cmd != QLatin1String("V") && C.Number == 0)
        Parser->PollNumber = 0;

    // The device names itself in the session: another model, or another serial number than
    // the one selected, is another device, and what it answered is not the selected one's.
    if (C.Error == 0 && C.Cmd == QLatin1String("V") && !CheckSameDevice(DeviceTypeFromName(C.Answer), QString()))
        return true;
    if (C.Error == 0 && C.Cmd == QLatin1String("FR") && !CheckSameDevice(DvcModel::None, C.Answer))
        return true;

    if (C.Error == 0) {
        DvcState = DvcStat::Ok;
        if (isMonitoringCmd(C.Cmd))
            Parser->PollNumber = C.Number;
        const bool Silent = C.Cmd == QLatin1String("Y") || C.Cmd == QLatin1String("FR")
            || (C.Cmd == QLatin1String("GR") && C.Answer.isEmpty());
        if (!Silent)
            emit SignCmdResult(C);
        AfterSuccess(C);
    } else {
        C.Answer.clear();
        DvcState = stateForError(C.Error);
        const bool Retried = isRetried(C.Error, C.Attempt);
        // An undecryptable reply may be a garbled one: while it is retried the key is not
        // called wrong yet, or the screens would end the session on the first attempt.
        if (Retried && DvcState == DvcStat::WrongPwd)
            DvcState = DvcStat::Busy;
        if (Retried) {
            // A retry for a selection that has changed meanwhile is dropped.
            if (Generation == StartGeneration) {
                Queue.prepend(C);
                if (C.Error == DvcErr::Busy)
                    Pause(BusyPauseMs.load());
            }
        } else {
            emit SignCmdResult(C);
            if (DvcState == DvcStat::WrongPwd)
                refuseKey();
        }
        AfterFailure(C, Retried);
    }
    emit SignDvcStateChanged(DvcState);
    return true;
}

void TLinkThread::AfterSuccess(const TCmdData &)
{
}

void TLinkThread::AfterFailure(const TCmdData &, bool)
{
}

bool TLinkThread::RestartsTimer(const TCmdData &) const
{
    return true;
}

void TLinkThread::Pause(int Ms)
{
    if (Ms > 0)
        QThread::msleep(static_cast<unsigned long>(Ms));
}

void TLinkThread::WaitForWork(int Ms)
{
    if (Ms == kWaitForEvent) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return;
    }
    if (Ms <= 0) {
        QCoreApplication::processEvents();
        return;
    }
    // The timer bounds the wait; a queued slot call or WakeUp ends it sooner. A coarse
    // timer may fire a little early, and the turn would then only wait again.
    QTimer Due;
    Due.setSingleShot(true);
    Due.setTimerType(Qt::PreciseTimer);
    Due.start(Ms);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void TLinkThread::WakeUp()
{
    const std::lock_guard<std::mutex> Hold(WakeLock);
    if (!Wakeable)
        return;
    if (QAbstractEventDispatcher *Dispatcher = QAbstractEventDispatcher::instance(this))
        Dispatcher->wakeUp();
}

void TLinkThread::setWakeable(bool On)
{
    const std::lock_guard<std::mutex> Hold(WakeLock);
    Wakeable = On;
}

void TLinkThread::HandleStopRequest(bool MayQueueClose)
{
    if (RunState != kRunStopRequested)
        return;
    // Writes and saves the user has already made still go out before the closing "D";
    // without a link nothing can be sent.
    if (MayQueueClose) {
        KeepOnlyClosingCmds();
        Queue.append(TCmdData(QStringLiteral("D")));
    } else {
        Queue.clear();
    }
    RunState = kRunCloseQueued;
}

void TLinkThread::KeepOnlyClosingCmds()
{
    for (int I = Queue.size() - 1; I >= 0; --I)
        if (!isClosingCmd(Queue.at(I).Cmd))
            Queue.removeAt(I);
}

void TLinkThread::FlushQueue(const std::function<bool()> &StillLinked)
{
    while (!Queue.isEmpty() && StillLinked()) {
        ExecuteOneCmd();
        QThread::msleep(kFlushPauseMs);
    }
}

void TLinkThread::RequestStop(int State)
{
    StopAtMs = steadyMs();
    RunState = State;
    WakeUp();
}

bool TLinkThread::stopGraceOver() const
{
    return steadyMs() - StopAtMs.load() >= kStopGraceMs;
}

qint64 TLinkThread::StopGraceLeftMs() const
{
    if (RunState == kRunActive)
        return 0;
    return qMax<qint64>(0, kStopGraceMs - (steadyMs() - StopAtMs.load()));
}

std::function<bool()> TLinkThread::CutShortCheck(bool Closing) const
{
    const bool MayFinish = Closing || RunState != kRunActive;
    return [this, MayFinish] { return RunState != kRunActive && (!MayFinish || stopGraceOver()); };
}

bool TLinkThread::IsClosingCmd(const QString &Cmd)
{
    return isClosingCmd(Cmd);
}

bool TLinkThread::CheckSameDevice(int Type, const QString &Number)
{
    if (Selected.DvcType == DvcModel::None)
        return true;
    const bool OtherModel = Type != DvcModel::None && Type != Selected.DvcType;
    const bool OtherSerial = !Number.isEmpty() && !Selected.Number.isEmpty() && Number != Selected.Number;
    if (!OtherModel && !OtherSerial)
        return true;
    if (!OtherDevice) {
        // Whatever was queued for the selected device must not reach this one.
        OtherDevice = true;
        Queue.clear();
        Parser->PollNumber = 0;
        TDvcSelInfo Was = Selected;
        Was.Password.clear();
        TDvcSelInfo Now;
        Now.DvcType = Type != DvcModel::None ? Type : Selected.DvcType;
        Now.Link = Selected.Link;
        Now.Number = Number;
        Now.State = DvcPresence::Found;
        DvcState = DvcStat::NoLink;
        emit SignOtherDevice(Was, Now);
        emit SignDvcStateChanged(DvcState);
    }
    return false;
}

void TLinkThread::refuseKey()
{
    // Every further command would fail the same way and report the refusal again, late
    // enough to hit the installer's next attempt with the right password.
    KeyRefused = true;
    Queue.clear();
}

void TLinkThread::TakeSelection(const TDvcSelInfo &DI)
{
    ++Generation;
    Queue.clear();
    KeyRefused = false;
    OtherDevice = false;
    WipeText(Selected.Password);
    Selected = DI;
    if (Parser) {
        Parser->SetDevice(Selected);
        Parser->PollNumber = 0;
    }
}

void TLinkThread::OnNewKey(TDvcSelInfo DI)
{
    const bool Same = Selected.DvcType != DvcModel::None && DI.DvcType == Selected.DvcType
        && DI.Number == Selected.Number && DI.Link == Selected.Link && DI.Address == Selected.Address;
    if (!Same)
        return;
    if (!DI.Password.isEmpty()) {
        Selected.Password = DI.Password;
        if (Parser)
            Parser->SetDevice(Selected);
    }
    KeyRefused = false;
}

void TLinkThread::DropSelection()
{
    DvcState = DvcStat::Reset;
    TakeSelection(TDvcSelInfo());
}

int TLinkThread::stateForError(int Error)
{
    if (IsKeyRefusal(Error))
        return DvcStat::WrongPwd;
    return Error == DvcErr::NotAllowed ? DvcStat::Denied : DvcStat::NoLink;
}

bool TLinkThread::isRetried(int Error, int Attempt)
{
    if (Error == DvcErr::Busy)
        return Attempt <= kBusyMaxAttempt;
    return Error >= LinkErr::NoReply && Attempt <= kLinkErrMaxAttempt;
}
