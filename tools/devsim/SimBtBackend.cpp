/*
 * Plays the platform's Bluetooth stack on top of the shared air object. Connects, discovery and
 * characteristic results are posted to the event loop, so a caller gets its return value before
 * the outcome arrives. Each posted step carries the session number it was started under and does
 * nothing if that number has moved on, which keeps late results of an abandoned connection away
 * from the next one. Stream replies take another path: WriteStream feeds the device at once and
 * queues its chunks with due times, and ReadStream hands over what is due when the link polls it.
 */
#include "tools/devsim/SimBtBackend.h"

#include "tools/devsim/SimBtAir.h"
#include "tools/devsim/SimDevice.h"
#include "tools/devsim/SimLeStore.h"

#include <QMetaObject>

TSimBtBackend::TSimBtBackend(std::shared_ptr<TSimBtAir> SimAir, QObject *Parent)
    : TBtBackend(Parent)
    , Air(std::move(SimAir))
{
    Clock.start();
    connect(Air.get(), &TSimBtAir::SignDropLink, this, &TSimBtBackend::onDrop);
    connect(Air.get(), &TSimBtAir::SignPairingRequest, this, [this](const QString &Address, const QString &Pin) {
        emit SignPairingDisplayConfirmation(QBluetoothAddress(Address), Pin);
    });
}

void TSimBtBackend::post(std::function<void()> Fn)
{
    // Queued even when called from this object's own thread, so Fn runs after the current call has
    // returned; Qt discards it if the object is destroyed first.
    QMetaObject::invokeMethod(this, std::move(Fn), Qt::QueuedConnection);
}

bool TSimBtBackend::AdapterValid() const
{
    return Air->AdapterValid();
}

bool TSimBtBackend::AdapterPowered() const
{
    return Air->Powered();
}

void TSimBtBackend::PowerOn()
{
    Air->SetPowered(true);
}

void TSimBtBackend::PowerOff()
{
    Air->SetPowered(false);
}

int TSimBtBackend::PairingStatus(const QString &Address) const
{
    return Air->Pairing(Address);
}

void TSimBtBackend::PairingConfirmation(bool Accept)
{
    Air->NotePairingAnswer(Accept);
}

void TSimBtBackend::StartDiscovery()
{
    Air->NoteDiscovery();
    Discovering = true;
    const int Session = ++DiscoverySession;
    post([this, Session] {
        // Of two starts in a row only the second reports, as the first holds an old number; a stop
        // before the event runs leaves nothing to report.
        if (Session != DiscoverySession || !Discovering)
            return;
        for (const QBluetoothDeviceInfo &Info : Air->Advertised())
            emit SignDeviceDiscovered(Info);
        Discovering = false;
    });
}

void TSimBtBackend::StopDiscovery()
{
    Discovering = false;
}

void TSimBtBackend::setState(QBluetoothSocket::SocketState S, bool Notify)
{
    // Listeners hear of changes only: setting the current state again emits nothing.
    if (State == S)
        return;
    State = S;
    if (Notify)
        emit SignStreamStateChanged(S);
}

void TSimBtBackend::ConnectStream(const QString &Address)
{
    // Drops the old stream silently and makes its posted steps stale before the new address is
    // stored, since those steps read StreamAddress when they run.
    ReleaseStream();
    Stream = true;
    StreamAddress = Address;
    Error = QBluetoothSocket::SocketError::NoSocketError;
    setState(QBluetoothSocket::SocketState::ConnectingState, true);
    Air->NoteConnect(Address);
    const int Session = ++StreamSession;
    post([this, Session] {
        if (Session != StreamSession)
            return;
        auto Device = Air->Device(StreamAddress);
        // A Low Energy peer also has a device, so it is excluded by its store and fails here like
        // an unknown or unplugged address.
        if (!Device || !Device->IsPlugged() || Air->LeStore(StreamAddress)) {
            Error = QBluetoothSocket::SocketError::HostNotFoundError;
            setState(QBluetoothSocket::SocketState::UnconnectedState, true);
            return;
        }
        if (Air->ServiceNotFound(StreamAddress)) {
            Error = QBluetoothSocket::SocketError::ServiceNotFoundError;
            setState(QBluetoothSocket::SocketState::UnconnectedState, true);
            return;
        }
        // Held until the stream is released, so a device swapped in at this address is used from
        // the next connect on.
        StreamDevice = Device;
        setState(QBluetoothSocket::SocketState::ConnectedState, true);
    });
}

qint64 TSimBtBackend::WriteStream(const QByteArray &Bytes)
{
    if (State != QBluetoothSocket::SocketState::ConnectedState || !StreamDevice)
        return -1;
    if (!StreamDevice->IsPlugged()) {
        Error = QBluetoothSocket::SocketError::RemoteHostClosedError;
        setState(QBluetoothSocket::SocketState::UnconnectedState, true);
        return -1;
    }
    qint64 Due = Clock.elapsed();
    for (const TSimReply &R : StreamDevice->Feed(Bytes)) {
        for (const TSimChunk &C : R.Chunks) {
            // Delays add up within one write: chunks with delays 0 and 2700 written at 1000 ms are
            // due at 1000 and 3700.
            Due += C.DelayMs;
            Incoming << TPending{Due, C.Bytes};
        }
        // Due together with the last chunk but queued behind it, so the bytes are read before the
        // line breaks.
        if (R.HangUp)
            Incoming << TPending{Due, QByteArray(), true};
    }
    return Bytes.size();
}

bool TSimBtBackend::ReadStream(QByteArray &Bytes)
{
    if (!Stream)
        return false;
    const qint64 Now = Clock.elapsed();
    // Stops at the first entry not yet due, which keeps replies in order: one due at 1500 behind a
    // chunk due at 3700 waits for it. Having nothing due still returns true; false means there is
    // no stream.
    while (!Incoming.isEmpty() && Incoming.first().DueMs <= Now) {
        const TPending P = Incoming.takeFirst();
        if (P.HangUp) {
            // What came before is on the line; then the device is gone.
            Incoming.clear();
            if (StreamDevice)
                StreamDevice->SetPlugged(false);
            Error = QBluetoothSocket::SocketError::RemoteHostClosedError;
            setState(QBluetoothSocket::SocketState::UnconnectedState, true);
            break;
        }
        Bytes += P.Bytes;
    }
    return true;
}

void TSimBtBackend::DisconnectStream()
{
    if (!Stream || State == QBluetoothSocket::SocketState::UnconnectedState)
        return;
    // Closing is reported at once and the unconnected state from the event loop, unless a release
    // or a new connect has changed the session by then.
    setState(QBluetoothSocket::SocketState::ClosingState, true);
    const int Session = StreamSession;
    post([this, Session] {
        if (Session == StreamSession)
            setState(QBluetoothSocket::SocketState::UnconnectedState, true);
    });
}

void TSimBtBackend::CloseStream()
{
    // Set directly rather than through setState, so no signal goes out. The stream and its device
    // stay until ReleaseStream.
    State = QBluetoothSocket::SocketState::UnconnectedState;
    Incoming.clear();
}

void TSimBtBackend::ReleaseStream()
{
    if (!Stream)
        return;
    // Makes a connect or disconnect step still in the event queue do nothing.
    ++StreamSession;
    Stream = false;
    State = QBluetoothSocket::SocketState::UnconnectedState;
    Incoming.clear();
    if (StreamDevice)
        StreamDevice->ResetInput();
    StreamDevice.reset();
}

void TSimBtBackend::ConnectLe(const QString &Address)
{
    DisconnectLe();
    Le = LeConnecting;
    LeAddress = Address;
    Air->NoteConnect(Address);
    const int Session = ++LeSession;
    post([this, Session] {
        if (Session != LeSession)
            return;
        auto S = Air->LeStore(LeAddress);
        if (!S || !S->Device()->IsPlugged()) {
            // Set before the signal, so that a slot asking for the connection state already sees
            // the failure.
            Le = LeFailed;
            emit SignLeControllerError(QLowEnergyController::UnknownRemoteDeviceError);
            return;
        }
        Store = S;
        // Success emits no signal here; the link learns of it from LeConnectionState.
        Le = LeReady;
    });
}

void TSimBtBackend::DisconnectLe()
{
    ++LeSession;
    Le = LeIdle;
    Store.reset();
}

bool TSimBtBackend::ReadCharacteristic(qint32 CharId)
{
    if (Le != LeReady || !Store || !Store->Has(CharId))
        return false;
    Store->NoteRead(CharId);
    // The read is accepted and noted but never answered, which leaves the caller to its own
    // timeout.
    if (Store->ReadsHang())
        return true;
    const int Session = LeSession;
    post([this, Session, CharId] {
        // The value is fetched when the event runs, so a change made after the request is what
        // gets reported.
        if (Session == LeSession && Store)
            emit SignCharacteristicRead(CharId, Store->Value(CharId));
    });
    return true;
}

bool TSimBtBackend::WriteCharacteristic(qint32 CharId, const QByteArray &Value)
{
    if (Le != LeReady || !Store || !Store->Has(CharId))
        return false;
    // Accepted like any other write, but it returns before Store->Write and no confirmation
    // follows.
    if (Store->TakeUnconfirmedWrite())
        return true;
    Store->Write(CharId, Value);
    const int Session = LeSession;
    post([this, Session, CharId, Value] {
        if (Session == LeSession)
            emit SignCharacteristicWritten(CharId, Value);
    });
    return true;
}

QByteArray TSimBtBackend::CharacteristicValue(qint32 CharId) const
{
    if (Le != LeReady || !Store)
        return QByteArray();
    return Store->Value(CharId);
}

void TSimBtBackend::onDrop(const QString &Address)
{
    // Only an established stream breaks; one still connecting goes on. Chunks not yet read are
    // lost, and error and queue are settled before the signal so that slots see the final state.
    if (Stream && StreamAddress == Address && State == QBluetoothSocket::SocketState::ConnectedState) {
        Error = QBluetoothSocket::SocketError::RemoteHostClosedError;
        Incoming.clear();
        setState(QBluetoothSocket::SocketState::UnconnectedState, true);
    }
    if (Le == LeReady && LeAddress == Address) {
        // Reads and writes still waiting to be confirmed become stale, so none is answered after
        // the disconnect signal.
        ++LeSession;
        Le = LeIdle;
        Store.reset();
        emit SignLeDisconnected();
    }
}
