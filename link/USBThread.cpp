#include "link/USBThread.h"

#include "link/ComPortWin.h"
#include "link/DeviceNames.h"
#include "link/LinkLog.h"
#include "link/LinkTypes.h"
#include "link/LoggedPort.h"

#include <climits>


TUSBThread *USBThread = nullptr;

namespace {

const char *const kIdentifyFrame = TPacketParser::kIdentifyFrame;
const char *const kSerialFrame = TPacketParser::kSerialFrame;
const char *const kKeepAliveFrame = TPacketParser::kKeepAliveFrame;

bool reportsSerial(int Type)
{
    return Type == DvcModel::Ramsel || Type == DvcModel::NembaIII || Type == DvcModel::Pelkan;
}

bool isLossError(int Error)
{
    return Error == LinkErr::NoReply || Error == LinkErr::BadReply;
}

/// The announcement of a device on USB: it is known by its model's Latin name.
TDvcSelInfo usbDevice(int Type, const QString &Number, int State)
{
    TDvcSelInfo DI;
    DI.DvcType = Type;
    DI.Link = DvcLinkUSB;
    DI.Address = DeviceLatinName(unsigned(Type));
    DI.Number = Number;
    DI.State = State;
    return DI;
}

} // namespace

TUSBThread::TUSBThread(const TDvcFilters *DvcFilters, TPortFactory PortFactory)
    : Filters(DvcFilters)
    , MakePort(std::move(PortFactory))
{
    USBThread = this;
    if (Filters)
        Filters->Watch(this, [this] { WakeUp(); });
}

TUSBThread::~TUSBThread()
{
    if (Filters)
        Filters->Unwatch(this);
    RequestStop(Linked ? kRunStopRequested : kRunFinish);
    wait();
    if (USBThread == this)
        USBThread = nullptr;
}

void TUSBThread::run()
{
    const TWakeScope Wake(*this);
    Parser = new TPacketParser(true, this);
    Parser->SetDevice(Selected);
    Port = MakePort ? MakePort() : std::make_unique<TComPortWin>();
    // The port that waits for the bytes is the one a stop cuts short, logged or not.
    Port->SetCutShort([this] { return ExchangeCut && ExchangeCut(); });
    if (LinkLog)
        Port = std::make_unique<TLoggedPort>(std::move(Port), LinkLog);
    Parser->Timer.start();

    while (!loopEnds()) {
        WaitForWork(idleWaitMs());

        HandleStopRequest(Selected.Link == DvcLinkUSB && accepts());

        if (ModuleState == kModuleUnchecked) {
            ModuleState = Port->IsSupported() ? kModulePresent : kModuleAbsent;
            emit SignModuleChanged();
        }
        if (!usbAllowed() || ModuleState != kModulePresent) {
            // Nothing is looked for on USB; let the port go as well.
            if (Linked) {
                Port->Close();
                Linked = false;
            }
            UpdateFound(DvcModel::None, QString());
            reportFaults({});
            continue;
        }
        if (Selected.Link == DvcLinkBT)
            continue;

        if (Parser->ProbeDue())
            probe();

        // With nothing left to run (no closing "D" could be queued) a stop ends here too.
        const bool Ran = linkedToSelected() && ExecuteOneCmd();
        if (!Ran && RunState == kRunCloseQueued)
            RunState = kRunFinish;
    }

    Port.reset();
    delete Parser;
    Parser = nullptr;
}

void TUSBThread::OnSetDvcConnect(TDvcSelInfo DI)
{
    TakeSelection(DI);
    if (Selected.Link == DvcLinkUSB)
        enqueue(TCmdData(QStringLiteral("V")));
}

void TUSBThread::OnSendCmd(TCmdData C)
{
    if (Selected.Link == DvcLinkUSB)
        enqueue(C);
}

void TUSBThread::OnClearDvcConnect()
{
    KeepOnlyClosingCmds();
    if (linkedToSelected() && ModuleState == kModulePresent)
        FlushQueue([this] { return Linked.load(); });

    DropSelection();
    UpdateFound(DvcModel::None, QString());
}

QString TUSBThread::exchange(const QString &Frame, bool ShortWait, bool Closing)
{
    ExchangeCut = CutShortCheck(Closing);
    const QString Reply = Port->Exchange(Frame, ShortWait);
    CutLast = Reply.isEmpty() && ExchangeCut();
    ExchangeCut = nullptr;
    return Reply;
}

void TUSBThread::ExchangeCmd(TCmdData &C)
{
    const QString Reply = exchange(Parser->BuildFrame(C), false, IsClosingCmd(C.Cmd));
    Parser->ProcessReply(Reply, C);
    // Cut short by a stop: the device is still there, only not waited for.
    if (CutLast)
        C.Error = LinkErr::TimeOut;
}

void TUSBThread::AfterSuccess(const TCmdData &)
{
    Linked = true;
}

void TUSBThread::AfterFailure(const TCmdData &C, bool Retried)
{
    // A device that answered with an error code of its own is still there, so the next
    // queued command need not wait for a probe; only link errors put the link in doubt.
    if (!Retried && C.Error >= LinkErr::NoReply)
        Linked = false;
    if (isLossError(C.Error))
        deviceLost();
}

void TUSBThread::deviceLost()
{
    Linked = false;
    Port->Close();
    UpdateFound(DvcModel::None, QString());
}

void TUSBThread::probe()
{
    const int Previous = FoundType;
    bool Ok = false;
    int Type = DvcModel::None;
    QString Number;

    const bool Opened = Port->Open();
    reportFaults(Port->OpenFaults());
    if (Opened && Port->IsReady()) {
        QString Reply = exchange(QLatin1String(kIdentifyFrame), true);
        if (Reply.isEmpty()) {
            Port->Close();
        } else {
            Type = TPacketParser::IdentifiedModel(Reply);
            Ok = true;
        }
        if (Ok && reportsSerial(Type)) {
            Number = exchange(QLatin1String(kSerialFrame), true);
            if (Number.isEmpty()) {
                Port->Close();
                Ok = false;
                Type = DvcModel::None;
            } else {
                TPacketParser::CleanReply(Number);
            }
        }
    }

    // A device that answers on the port while one is selected must be that one: another
    // model or serial number ends the session before anything more is sent.
    if (Ok && Selected.Link == DvcLinkUSB)
        CheckSameDevice(Type, Number);

    // The selected device is still there and nothing waits: keep its session alive.
    const bool SameDevice = Ok && Selected.Link == DvcLinkUSB && Selected.DvcType != DvcModel::None
        && Previous == Selected.DvcType && Type == Selected.DvcType && Number == Selected.Number;
    if (SameDevice && Queue.isEmpty()) {
        if (Parser->PollNumber != 0) {
            TCmdData Poll(QStringLiteral("GR"));
            Poll.Number = Parser->PollNumber;
            enqueue(Poll);
        } else if (Type == DvcModel::Pelkan) {
            exchange(QLatin1String(kKeepAliveFrame), true);
        }
    }

    Linked = Ok;
    Parser->Timer.start();
    UpdateFound(Type, Number);
}

void TUSBThread::reportFaults(const QList<TPortFault> &Now)
{
    if (Now == Faults)
        return;
    Faults = Now;
    emit SignPortFaults(Faults);
}

void TUSBThread::UpdateFound(int Type, const QString &Number)
{
    // Another device of the same model (another serial number) is another device.
    if (Type == FoundType && Number == FoundNumber)
        return;

    if (FoundType != DvcModel::None)
        emit SignAddDevice(usbDevice(FoundType, FoundNumber, DvcPresence::Gone));
    FoundType = Type;
    FoundNumber = Number;

    if (Type != DvcModel::None && typeShown(Type)) {
        emit SignAddDevice(usbDevice(Type, Number, DvcPresence::Found));
        // The selected device is back: identify it again, ahead of a command that was
        // waiting for it.
        if (Selected.DvcType == Type && !reidentifyQueued() && accepts())
            Queue.prepend(TCmdData(QStringLiteral("V")));
    }

    if (Type == DvcModel::None && Selected.DvcType != DvcModel::None) {
        DvcState = DvcStat::NoLink;
        emit SignDvcStateChanged(DvcState);
    }
}

bool TUSBThread::linkedToSelected() const
{
    return Linked && Selected.Link == DvcLinkUSB && FoundType != DvcModel::None
        && Selected.DvcType == FoundType;
}

bool TUSBThread::loopEnds() const
{
    // A linked, selected device still gets its closing "D"; otherwise any stop ends at once.
    if (linkedToSelected())
        return RunState == kRunFinish;
    return RunState != kRunActive;
}

bool TUSBThread::accepts() const
{
    if (Selected.DvcType == DvcModel::None || SessionRefused())
        return false;
    if (Linked && Selected.DvcType == FoundType)
        return RunState != kRunFinish;
    return RunState == kRunActive;
}

bool TUSBThread::enqueue(const TCmdData &C)
{
    if (!accepts())
        return false;
    Queue.append(C);
    return true;
}

bool TUSBThread::usbAllowed() const
{
    const int Link = Filters ? Filters->DvcLink.load() : int(DvcLinkAuto);
    return Link == DvcLinkAuto || Link == DvcLinkUSB;
}

bool TUSBThread::typeShown(int Type) const
{
    const int Wanted = Filters ? Filters->DvcType.load() : int(DvcModel::None);
    return Wanted == DvcModel::None || Wanted == Type;
}

int TUSBThread::idleWaitMs() const
{
    // A command ready to go, or a stop, is handled at once; otherwise nothing is due before
    // the next probe unless a queued call (a command, a selection) comes first.
    if (RunState != kRunActive || (linkedToSelected() && !Queue.isEmpty()) || ModuleState == kModuleUnchecked)
        return 0;
    // A filter change wakes the thread, as a queued call does.
    if (!usbAllowed() || ModuleState != kModulePresent || Selected.Link == DvcLinkBT)
        return kWaitForEvent;
    // Nothing found, nothing open and no port to try: a probe would find nothing and a
    // filter change would show nothing, so only a port list change (the port's watcher
    // wakes the thread) or a queued call can bring work.
    if (!Linked && FoundType == DvcModel::None && !Port->MayFind())
        return kWaitForEvent;
    return int(qMin<qint64>(Parser->MsUntilProbeDue(), INT_MAX));
}

bool TUSBThread::reidentifyQueued() const
{
    for (const TCmdData &C : Queue)
        if (C.Cmd == QLatin1String("V"))
            return true;
    return false;
}
