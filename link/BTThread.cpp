#include "link/BTThread.h"

#include "link/DeviceText.h"
#include "link/LeMapping.h"
#include "link/LinkLog.h"
#include "link/LinkTypes.h"
#include "link/QtBtBackend.h"
#include "link/ReplyFrame.h"
#include "link/Secrets.h"

#include <QCoreApplication>

#include <climits>

TBTThread *BTThread = nullptr;

namespace {

const char kLogLink[] = "Bluetooth";

// Errors after which the link is taken down and made again.
bool dropsLink(int Error)
{
    return Error == LinkErr::NoReply || Error == LinkErr::BadReply || Error == DvcErr::NotAllowed;
}

struct TModelPrefix {
    const char *Name;
    int Model;
};

// Models found over Bluetooth by the start of their advertised name; the Tivor-II is not.
const TModelPrefix kPrefixes[] = {
    {"Ramsel", DvcModel::Ramsel},
    {"Nemba-III", DvcModel::NembaIII},
    {"Pelkan", DvcModel::Pelkan},
};

} // namespace

TBTThread::TBTThread(const TDvcFilters *DvcFilters, TBackendFactory BackendFactory, const TTimings &Timings)
    : Filters(DvcFilters)
    , MakeBackend(std::move(BackendFactory))
    , Times(Timings)
{
    BTThread = this;
    // A changed filter is the one thing that comes neither as an event nor a queued call.
    if (Filters)
        Filters->Watch(this, [this] { WakeUp(); });
}

TBTThread::~TBTThread()
{
    if (Filters)
        Filters->Unwatch(this);
    RequestStop(LinkState == kLinkReady ? kRunStopRequested : kRunFinish);
    wait();
    if (BTThread == this)
        BTThread = nullptr;
}

int TBTThread::ModuleState() const
{
    if (Filters && Filters->DvcLink == DvcLinkUSB)
        return kModuleUsbOnly;
    return AdapterState;
}

bool TBTThread::DisconnectPending() const
{
    return LinkState == kLinkDropRequested || ClearRequested;
}

void TBTThread::run()
{
    const TWakeScope Wake(*this);
    Parser = new TPacketParser(false, this);
    Parser->SetKeepAlivePeriodMs(Times.KeepAliveMs);
    Parser->SetDevice(Selected);
    Backend = MakeBackend ? MakeBackend() : std::make_unique<TQtBtBackend>();
    TBtBackend *B = Backend.get();
    connect(B, &TBtBackend::SignDeviceDiscovered, this, &TBTThread::OnAddDevice);
    connect(B, &TBtBackend::SignPairingFinished, this, &TBTThread::OnPairingFinished);
    connect(B, &TBtBackend::SignPairingDisplayConfirmation, this, &TBTThread::OnPairingDisplayConfirmation);
    connect(B, &TBtBackend::SignPairingDisplayPinCode, this, &TBTThread::OnPairingDisplayPinCode);
    connect(B, &TBtBackend::SignAdapterError, this, &TBTThread::OnError);
    connect(B, &TBtBackend::SignStreamStateChanged, this, &TBTThread::OnSocketStateChanged);
    connect(B, &TBtBackend::SignCharacteristicRead, this, &TBTThread::OnCharacteristicRead);
    connect(B, &TBtBackend::SignCharacteristicWritten, this, &TBTThread::OnCharacteristicWritten);
    connect(B, &TBtBackend::SignLeServiceError, this, &TBTThread::OnLEServiceError);
    connect(B, &TBtBackend::SignLeControllerError, this, &TBTThread::OnLEControllerError);
    connect(B, &TBtBackend::SignLeDisconnected, this, &TBTThread::OnBLEDisconnect);
    DiscoveryTimer.invalidate();
    RetryTimer.invalidate();

    const bool Valid = Backend->AdapterValid();
    RestoreHostMode = Valid && !Backend->AdapterPowered();
    if (Valid)
        Backend->PowerOn();
    AdapterState = Valid ? kAdapterPresent : kAdapterAbsent;
    emit SignModuleChanged();

    while (!loopEnds())
        turn();

    if (LinkState != kLinkNone || Backend->HasStream())
        disconnectLink();
    if (RestoreHostMode)
        Backend->PowerOff();
    Backend.reset();
    delete Parser;
    Parser = nullptr;
}

namespace {

/// How long until a timer started at the last attempt has run longer than Ms; 0 when it
/// has, or was never started.
int msUntilExpired(const QElapsedTimer &Timer, int Ms)
{
    if (!Timer.isValid())
        return 0;
    return int(qBound(qint64(0), qint64(Ms) + 1 - Timer.elapsed(), qint64(INT_MAX)));
}

} // namespace

int TBTThread::turnWaitMs() const
{
    if (RunState != kRunActive)
        return kTurnMs;
    if (ClearRequested || LinkState == kLinkDropRequested)
        return 0;
    // Without an adapter, or with Bluetooth filtered out, nothing happens here until a
    // queued call, a filter change or the stop comes (the adapter is looked at once).
    if (AdapterState != kAdapterPresent || !btAllowed())
        return LinkState == kLinkNone ? kWaitForEvent : 0;
    // Otherwise the turn sleeps until the next thing it has planned: a reconnect, a
    // keep-alive, a discovery; whatever else changes arrives as an event.
    if (btSelected()) {
        if (LinkState < kLinkConnected)
            return msUntilExpired(RetryTimer, Times.RetryMs);
        if (LinkState == kLinkConnected)
            return LoginRefused ? kWaitForEvent : 0;
        if (!Queue.isEmpty())
            return 0;
        if (!accepts() || KeyRefused)
            return kWaitForEvent;
        return int(qMin<qint64>(Parser->MsUntilProbeDue(), INT_MAX));
    }
    if (usbSelected())
        return kWaitForEvent;
    return msUntilExpired(DiscoveryTimer, Times.DiscoveryPauseMs);
}

void TBTThread::turn()
{
    WaitForWork(turnWaitMs());
    // A disconnect that is still pending gets its writes and saves out before the stop
    // takes the queue away.
    if (RunState == kRunStopRequested && ClearRequested && btAllowed())
        clearWithFlush();
    // Nothing, not even the closing "D", goes to another device than the selected one.
    HandleStopRequest(accepts() && !OtherDevice);

    if (!btAllowed() || AdapterState != kAdapterPresent) {
        if (LinkState != kLinkNone)
            disconnectLink();
        return;
    }

    if (ClearRequested)
        clearWithFlush();
    if (LinkState == kLinkDropRequested)
        disconnectLink();

    if (btSelected()) {
        if (Backend->DiscoveryActive())
            Backend->StopDiscovery();
        if (!RetryTimer.isValid() || RetryTimer.hasExpired(Times.RetryMs)) {
            if (LinkState < kLinkConnected)
                connectLink();
            if (LinkState == kLinkConnected)
                authenticate();
        }
        if (LinkState == kLinkReady) {
            // With nothing left to run (no closing "D" may go to this device) a stop ends.
            if (!ExecuteOneCmd() && RunState == kRunCloseQueued)
                RunState = kRunFinish;
            keepAlive();
        }
        return;
    }

    if (!usbSelected() && (!DiscoveryTimer.isValid() || DiscoveryTimer.hasExpired(Times.DiscoveryPauseMs)))
        runDiscovery();
}

void TBTThread::OnSetDvcConnect(TDvcSelInfo DI)
{
    if (LinkState != kLinkNone)
        LinkState = kLinkDropRequested;
    TakeSelection(DI);
    IdentityUnanswered = false;
    DiscoveryTimer.invalidate();
    RetryTimer.invalidate();
    // A clear asked for before this selection concerned the previous device.
    ClearRequested = false;
    LoginRefused = false;
}

void TBTThread::OnSendCmd(TCmdData C)
{
    if (accepts() && !SessionRefused())
        Queue.append(C);
}

void TBTThread::OnClearDvcConnect()
{
    // An established link may still have commands to write, so the clear is left to turn(), which
    // flushes them first. In the other states the selection goes at once.
    if (LinkState == kLinkConnected || LinkState == kLinkReady) {
        ClearRequested = true;
        return;
    }
    if (LinkState != kLinkNone)
        LinkState = kLinkDropRequested;
    resetSelection();
}

void TBTThread::resetSelection()
{
    DropSelection();
    LoginRefused = false;
    RetryTimer.invalidate();
    ClearRequested = false;
}

void TBTThread::OnPairingAnswer(QString Address, bool Accept)
{
    // The address is compared so that a late answer to an earlier question does not settle the
    // current one.
    if (!PairingPending || Address != PairingAddress)
        return;
    PairingAnswered = true;
    PairingAccepted = Accept;
}

void TBTThread::connectLink()
{
    LinkState = kLinkConnecting;
    RetryTimer.invalidate();
    emit SignDvcStateChanged(DvcStat::Connecting);
    if (DvcState != DvcStat::NoLink)
        emit SignDvcStateChanged(DvcStat::Busy);
    Backend->ReleaseStream();
    Backend->DisconnectLe();

    const bool Le = isLe();
    if (Le) {
        Backend->ConnectLe(Selected.Address);
    } else {
        Backend->SetConnectable();
        Backend->ConnectStream(Selected.Address);
    }
    const int Gen = Generation;
    waitFor(Times.WaitMs, [this, Le] {
        return transportSettled(Le) || LinkState == kLinkDropRequested || stopping();
    });
    const bool Abandoned = LinkState == kLinkDropRequested || ClearRequested || Gen != Generation;
    if (!transportUp(Le) || Abandoned) {
        connectFailed(!Abandoned);
        return;
    }
    identifyAfterConnect(Le);
    LinkState = kLinkConnected;
}

void TBTThread::identifyAfterConnect(bool Le)
{
    // Whoever answers now must be the selected device, also after a reconnect with a
    // command still waiting for its retry: it names its model ("V") and, on the classic
    // link, its serial number ("FR") before anything else is sent. One waiting for its own
    // retry keeps its attempts, so a device that cannot answer them is not asked forever.
    const auto takeQueued = [this](const QString &Cmd) {
        TCmdData Found(Cmd);
        for (int I = Queue.size() - 1; I >= 0; --I) {
            if (Queue.at(I).Cmd == Cmd)
                Found = Queue.takeAt(I);
        }
        return Found;
    };
    if (IdentityUnanswered && !Queue.isEmpty())
        return;
    const TCmdData Serial = takeQueued(QStringLiteral("FR"));
    const TCmdData Model = takeQueued(QStringLiteral("V"));
    if (!Le && !Selected.Number.isEmpty())
        Queue.prepend(Serial);
    Queue.prepend(Model);
}

bool TBTThread::transportUp(bool Le) const
{
    if (Le)
        return Backend->LeConnectionState() == TBtBackend::LeReady;
    return Backend->StreamState() == QBluetoothSocket::SocketState::ConnectedState;
}

bool TBTThread::transportSettled(bool Le) const
{
    if (Le) {
        const auto S = Backend->LeConnectionState();
        return S == TBtBackend::LeReady || S == TBtBackend::LeFailed;
    }
    const auto S = Backend->StreamState();
    return S == QBluetoothSocket::SocketState::ConnectedState || S == QBluetoothSocket::SocketState::UnconnectedState;
}

void TBTThread::connectFailed(bool RetryLater)
{
    DvcState = DvcStat::NoLink;
    emit SignDvcStateChanged(DvcState);
    // A device out of reach fails at once; trying again every turn would only flood the
    // screens with state changes, so every failed attempt waits before the next.
    if (RetryLater)
        RetryTimer.start();
    Backend->ReleaseStream();
    Backend->DisconnectLe();
}

void TBTThread::authenticate()
{
    if (!isLe()) {
        LinkState = kLinkReady;
        return;
    }
    // A refused password is not tried again and again; a new selection brings a new one.
    if (LoginRefused)
        return;
    QByteArray Reply;
    if (LinkLog)
        LinkLog->Note(kLogLink, QStringLiteral("вход с паролем ") + QLatin1String(TLinkLog::kMasked));
    QByteArray Login = LeLoginValue(Selected.Password);
    const bool Answered = leWrite(kLeCharLogin, Login) && leRead(kLeCharLogin, Reply);
    WipeBytes(Login);
    if (LinkState != kLinkConnected)
        return; // lost or dropped meanwhile
    if (!Answered) {
        // No answer is no verdict on the password: treat it as a lost link.
        DvcState = DvcStat::NoLink;
        emit SignDvcStateChanged(DvcState);
        disconnectLink();
        RetryTimer.start();
        return;
    }
    if (!LeLoginAccepted(Reply)) {
        LoginRefused = true;
        DvcState = DvcStat::WrongPwd;
        emit SignDvcStateChanged(DvcState);
        return;
    }
    DvcState = DvcStat::Ok;
    emit SignDvcStateChanged(DvcState);
    LinkState = kLinkReady;
}

void TBTThread::keepAlive()
{
    if (LinkState != kLinkReady || !Queue.isEmpty() || !Parser->ProbeDue() || !accepts() || SessionRefused())
        return;
    if (Parser->PollNumber != 0) {
        TCmdData Poll(QStringLiteral("GR"));
        Poll.Number = Parser->PollNumber;
        Queue.append(Poll);
        return;
    }
    Queue.append(TCmdData(Selected.DvcType == DvcModel::Pelkan ? QStringLiteral("Y") : QStringLiteral("V")));
}

void TBTThread::disconnectLink()
{
    if (Backend->HasStream()) {
        Backend->DisconnectStream();
        waitFor(Times.DisconnectMs,
                [this] { return Backend->StreamState() == QBluetoothSocket::SocketState::UnconnectedState; });
        Backend->ReleaseStream();
    }
    Backend->DisconnectLe();
    emit SignDvcStateChanged(DvcStat::Reset);
    LinkState = kLinkNone;
}

void TBTThread::clearWithFlush()
{
    // Done before the flush, so that ordinary commands do not hold up the disconnect.
    KeepOnlyClosingCmds();
    if (AdapterState == kAdapterPresent && btSelected())
        FlushQueue([this] { return LinkState == kLinkReady; });
    // A selection that came in during the flush has cancelled the clear; it stays.
    if (!ClearRequested)
        return;
    emit SignDvcStateChanged(DvcStat::Reset);
    if (LinkState != kLinkNone)
        LinkState = kLinkDropRequested;
    resetSelection();
}

void TBTThread::runDiscovery()
{
    Backend->StartDiscovery();
    // There is no real time limit. The wait ends when the search does, or on a stop, a selection
    // or a change of the link setting.
    waitFor(INT_MAX, [this] {
        return !Backend->DiscoveryActive() || RunState != kRunActive || btSelected() || !btAllowed();
    });
    Backend->StopDiscovery();
    // Started after the search, so the pause is counted from its end and not from its beginning.
    DiscoveryTimer.start();
}

void TBTThread::ExchangeCmd(TCmdData &C)
{
    if (!isLe()) {
        exchangeStream(C);
        return;
    }
    // Low Energy carries no frames: the log shows the command and its outcome.
    if (LinkLog)
        LinkLog->Sent(kLogLink, QStringLiteral("#%1 %2 %3").arg(C.Cmd, C.Prm, C.Value).trimmed());
    exchangeLe(C);
    if (LinkLog)
        LinkLog->Received(kLogLink, C.Error != 0 ? QStringLiteral("ERROR %1").arg(C.Error) : QLatin1Char('#') + C.Answer,
                          QStringLiteral("#%1 %2").arg(C.Cmd, C.Prm));
}

void TBTThread::exchangeStream(TCmdData &C)
{
    Parser->Timer.start();
    // Whatever a timed-out exchange left behind is no answer to this one.
    QByteArray Stale;
    Backend->ReadStream(Stale);

    const QByteArray Frame = DeviceBytes(Parser->BuildFrame(C));
    if (Backend->StreamState() != QBluetoothSocket::SocketState::ConnectedState || Backend->WriteStream(Frame) != Frame.size()) {
        C.Error = LinkErr::NoReply;
        return;
    }
    if (LinkLog)
        LinkLog->Sent(kLogLink, DeviceString(Frame));

    TReplyFrame Reply(TReplyFrame::kBtEnd);
    QByteArray Got;
    bool ReadFailed = false;
    const auto Cut = CutShortCheck(IsClosingCmd(C.Cmd));
    OpTimer.start();
    for (;;) {
        Got.clear();
        if (!Backend->ReadStream(Got)) {
            ReadFailed = true;
            break;
        }
        if (Reply.Take(Got) || Reply.Bytes().size() > kMaxFrameBytes)
            break;
        if (Backend->StreamState() != QBluetoothSocket::SocketState::ConnectedState || OpTimer.hasExpired(Times.WaitMs))
            break;
        if (Cut()) {
            C.Error = LinkErr::TimeOut;
            break;
        }
        QCoreApplication::processEvents();
        msleep(kWaitPollMs);
    }

    const bool TooLong = Reply.Bytes().size() > kMaxFrameBytes;
    if (LinkLog)
        LinkLog->Received(kLogLink, ReadFailed || TooLong || !Reply.IsWhole() ? QString() : DeviceString(Reply.Bytes()),
                          DeviceString(Frame));
    if (C.Error == LinkErr::TimeOut)
        return;
    if (ReadFailed) {
        C.Error = LinkErr::NoReply;
        return;
    }
    if (TooLong) {
        C.Error = LinkErr::TooLong;
        return;
    }
    if (!Reply.IsWhole()) {
        C.Error = LinkErr::BadReply;
        return;
    }
    const QByteArray &Bytes = Reply.Bytes();
    const int Zero = Bytes.indexOf('\0');
    Parser->ProcessReply(DeviceString(Zero < 0 ? Bytes : Bytes.left(Zero)), C);
}

void TBTThread::exchangeLe(TCmdData &C)
{
    switch (LeActionFor(C.Cmd)) {
    case TLeAction::Read: {
        QByteArray Value;
        bool Asked = false;
        if (!leRead(C.CharId, Value, &Asked)) {
            // A characteristic the service lacks (a parameter of other firmware) is not
            // carried; taking the link down for it would only bring the same answer back.
            C.Error = Asked ? LinkErr::NoReply : LinkErr::UnknownCmd;
            return;
        }
        C.Answer = LeDecodeValue(Value, C.Format);
        return;
    }
    case TLeAction::Version:
        // Taken from the value the backend already holds, so no request goes out and no wait is
        // needed.
        C.Answer = LeDecodeValue(Backend->CharacteristicValue(kLeCharVersion), CmdFormat::Text);
        return;
    case TLeAction::Write: {
        QByteArray Bytes;
        // Encoded before anything is sent, so a value that does not fit the format leaves the
        // device untouched.
        const int Err = LeEncodeValue(C.Value, C.Format, Bytes);
        if (Err != 0) {
            C.Error = Err;
            return;
        }
        if (!leWrite(C.CharId, Bytes))
            C.Error = LinkErr::WriteFailed;
        return;
    }
    case TLeAction::Save: {
        QByteArray Bytes;
        LeEncodeValue(QStringLiteral("00"), CmdFormat::Byte, Bytes);
        if (!leWrite(kLeCharSave, Bytes))
            C.Error = LinkErr::WriteFailed;
        return;
    }
    case TLeAction::Unsupported:
        C.Error = LinkErr::UnknownCmd;
        return;
    }
}

bool TBTThread::leRead(qint32 CharId, QByteArray &Value, bool *Asked)
{
    ReadDone = false;
    LeError = QLowEnergyService::NoError;
    PendingCharId = CharId;
    ReadValue.clear();
    const bool Sent = Backend->ReadCharacteristic(CharId);
    if (Asked)
        *Asked = Sent;
    if (!Sent)
        return false;
    const int Link = LinkState;
    const auto Cut = CutShortCheck();
    waitFor(Times.WaitMs, [this, Link, &Cut] {
        return ReadDone || LeError != QLowEnergyService::NoError || LinkState != Link || Cut();
    });
    PendingCharId = -1;
    if (!ReadDone || LeError != QLowEnergyService::NoError)
        return false;
    Value = ReadValue;
    return true;
}

bool TBTThread::leWrite(qint32 CharId, const QByteArray &Value)
{
    Written = false;
    LeError = QLowEnergyService::NoError;
    PendingCharId = CharId;
    if (!Backend->WriteCharacteristic(CharId, Value))
        return false;
    const int Link = LinkState;
    // A write is one of the closing commands a stop still lets finish.
    const auto Cut = CutShortCheck(true);
    waitFor(Times.WaitMs, [this, Link, &Cut] {
        return Written || LeError != QLowEnergyService::NoError || LinkState != Link || Cut();
    });
    PendingCharId = -1;
    return Written && LeError == QLowEnergyService::NoError;
}

void TBTThread::AfterSuccess(const TCmdData &)
{
    IdentityUnanswered = false;
}

void TBTThread::AfterFailure(const TCmdData &C, bool Retried)
{
    // A device that gives no answer to being asked who it is would be asked again at every
    // reconnect and nothing else would ever run: it is asked again once it answers.
    if (!Retried && (C.Cmd == QLatin1String("V") || C.Cmd == QLatin1String("FR")) && C.Error >= LinkErr::NoReply)
        IdentityUnanswered = true;
    if (!dropsLink(C.Error))
        return;
    disconnectLink();
    if (C.Error == DvcErr::NotAllowed)
        RetryTimer.start();
}

bool TBTThread::RestartsTimer(const TCmdData &C) const
{
    // Parameter reads of the Low Energy link do not keep the device's session alive.
    return !(isLe() && C.Cmd == QLatin1String("R"));
}

void TBTThread::Pause(int Ms)
{
    // Unlike a plain sleep this keeps events going, so queued slots can run during the pause.
    waitFor(Ms, [] { return false; });
}

bool TBTThread::waitFor(int Ms, const std::function<bool()> &Done)
{
    QElapsedTimer Clock;
    Clock.start();
    for (;;) {
        QCoreApplication::processEvents();
        if (Done())
            return true;
        const qint64 Left = qint64(Ms) - Clock.elapsed();
        if (Left < 0)
            return false;
        // What ends a wait arrives as an event: a backend signal, a queued call, the wake-up
        // of a stop or of a filter change. Only the end of a stop's grace is a moment, not
        // an event, so a wait during a stop looks again then.
        qint64 Wait = Left + 1;
        const qint64 Grace = StopGraceLeftMs();
        if (Grace > 0)
            Wait = qMin(Wait, Grace + 1);
        WaitForWork(int(qMin<qint64>(Wait, INT_MAX)));
    }
}

void TBTThread::OnAddDevice(QBluetoothDeviceInfo Info)
{
    const QString Name = Info.name();
    const int Wanted = Filters ? Filters->DvcType.load() : int(DvcModel::None);
    int Model = DvcModel::None;
    QString Serial;
    for (const TModelPrefix &P : kPrefixes) {
        const QString Prefix = QLatin1String(P.Name);
        // The rest of the name becomes the serial: "Pelkan123" gives "123". A filter of None lets
        // each of the listed models through.
        if (Name.startsWith(Prefix) && (Wanted == DvcModel::None || Wanted == P.Model)) {
            Model = P.Model;
            Serial = Name.mid(Prefix.size());
            break;
        }
    }
    if (Model == DvcModel::None)
        return;
    // isLe() sends this model over Low Energy, so a sighting without that configuration could not
    // be connected.
    if (Model == DvcModel::NembaIII
        && !(Info.coreConfigurations() & QBluetoothDeviceInfo::LowEnergyCoreConfiguration))
        return;

    TDvcSelInfo DI;
    DI.DvcType = Model;
    DI.Link = DvcLinkBT;
    DI.Address = Info.address().toString();
    DI.Number = Serial;
    DI.Pairing = Backend ? Backend->PairingStatus(DI.Address) : 0;
    DI.State = DvcPresence::Found;
    DI.Uuid = Info.deviceUuid().toString();
    // Rebuilds the Bluetooth class number, with the minor class from bit 2, the major from bit 8
    // and the services from bit 13. Major 1 and minor 3 without services give 12 + 256 = 268.
    DI.DvcClass = quint32(Info.minorDeviceClass()) * 4 + quint32(Info.majorDeviceClass()) * 256
        + quint32(Info.serviceClasses()) * 8192;
    emit SignAddDevice(DI);
}

void TBTThread::OnPairingFinished(QBluetoothAddress Address, QBluetoothLocalDevice::Pairing Pairing)
{
    if (Address.toString() == Selected.Address)
        Selected.Pairing = Pairing;
}

void TBTThread::OnPairingDisplayConfirmation(QBluetoothAddress Address, QString Pin)
{
    if (PairingPending) {
        // One question at a time; a second request is refused rather than left hanging.
        Backend->PairingConfirmation(false);
        return;
    }
    PairingPending = true;
    PairingAddress = Address.toString();
    PairingAnswered = false;
    PairingAccepted = false;
    emit SignPairingConfirmRequest(PairingAddress, Pin);
    // OnPairingAnswer() runs inside this wait. A timeout or a stop leaves PairingAnswered false,
    // which counts as a refusal.
    waitFor(Times.PairingAnswerMs, [this] { return PairingAnswered || RunState != kRunActive; });
    const bool Accept = PairingAnswered && PairingAccepted;
    PairingPending = false;
    PairingAddress.clear();
    Backend->PairingConfirmation(Accept);
}

void TBTThread::OnPairingDisplayPinCode(QBluetoothAddress, QString)
{
    // The device shows a PIN only when it starts the pairing; the link never does.
}

void TBTThread::OnError(QBluetoothLocalDevice::Error)
{
    // An adapter fault shows up as a failed connect or a lost link, which are handled there.
}

void TBTThread::OnSocketStateChanged(QBluetoothSocket::SocketState State)
{
    if (LinkState < kLinkConnected)
        return;
    if (State == QBluetoothSocket::SocketState::UnconnectedState || State == QBluetoothSocket::SocketState::ClosingState) {
        LinkState = kLinkNone;
        Backend->CloseStream();
    }
}

void TBTThread::OnCharacteristicRead(qint32 CharId, QByteArray Value)
{
    if (CharId != PendingCharId)
        return;
    ReadValue = Value;
    ReadDone = true;
}

void TBTThread::OnCharacteristicWritten(qint32 CharId, QByteArray)
{
    if (CharId == PendingCharId)
        Written = true;
}

void TBTThread::OnLEServiceError(QLowEnergyService::ServiceError Error)
{
    // Not tied to a characteristic: an error reported during a read or write fails whichever one
    // is waiting.
    LeError = Error;
}

void TBTThread::OnLEControllerError(QLowEnergyController::Error)
{
    // A controller fault ends in a disconnect (OnBLEDisconnect) or a failed connect wait.
}

void TBTThread::OnBLEDisconnect()
{
    // Also ends a running leRead() or leWrite(), since both watch LinkState for a change.
    LinkState = kLinkNone;
}

bool TBTThread::btSelected() const
{
    return Selected.Link == DvcLinkBT && Selected.DvcType != DvcModel::None;
}

bool TBTThread::usbSelected() const
{
    return Selected.Link == DvcLinkUSB && Selected.DvcType != DvcModel::None;
}

bool TBTThread::isLe() const
{
    return Selected.DvcType == DvcModel::NembaIII;
}

bool TBTThread::btAllowed() const
{
    // Loaded once, so that both comparisons see the same setting. Without filters Bluetooth is
    // allowed.
    const int Link = Filters ? Filters->DvcLink.load() : int(DvcLinkAuto);
    return Link == DvcLinkAuto || Link == DvcLinkBT;
}

bool TBTThread::accepts() const
{
    if (!btSelected() || ClearRequested)
        return false;
    // A ready link still takes commands after a stop request, up to kRunFinish; any other state
    // refuses them as soon as the stop begins.
    if (LinkState == kLinkReady)
        return RunState != kRunFinish;
    return RunState == kRunActive;
}

bool TBTThread::loopEnds() const
{
    // Matches accepts(): while commands can still be taken on a ready link, the loop must be there
    // to serve them.
    if (LinkState == kLinkReady)
        return RunState == kRunFinish;
    return RunState != kRunActive;
}

bool TBTThread::stopping() const
{
    return RunState != kRunActive;
}
