/*
 * Keeps the shared state of a simulated radio neighbourhood: the adapter's flags, the peers in
 * range, and the counters and answers a test reads back. Each method takes the mutex for one short
 * step and hands out copies or shared pointers, so callers hold no lock afterwards. Peers are
 * looked up by address text; setters ignore an unknown address and getters return null, false or 0
 * for it. Dropped links and pairing requests are not stored but passed on as signals.
 */
#include "tools/devsim/SimBtAir.h"

#include "tools/devsim/SimDevice.h"
#include "tools/devsim/SimLeStore.h"

#include <QBluetoothAddress>

void TSimBtAir::AddClassic(const QBluetoothDeviceInfo &Info, std::shared_ptr<TSimDevice> Device)
{
    QMutexLocker L(&Mutex);
    TPeer P;
    P.Info = Info;
    P.Device = std::move(Device);
    Peers << P;
}

std::shared_ptr<TSimLeStore> TSimBtAir::AddLowEnergy(const QBluetoothDeviceInfo &Info,
                                                     std::shared_ptr<TSimDevice> Device)
{
    // Built before Device is moved into the peer below, since the pointer is null after that.
    auto Store = std::make_shared<TSimLeStore>(Device);
    QMutexLocker L(&Mutex);
    TPeer P;
    P.Info = Info;
    P.Device = std::move(Device);
    P.Le = Store;
    Peers << P;
    return Store;
}

QList<QBluetoothDeviceInfo> TSimBtAir::Advertised() const
{
    QMutexLocker L(&Mutex);
    QList<QBluetoothDeviceInfo> Out;
    for (const TPeer &P : Peers)
        if (P.Device->IsPlugged())
            Out << P.Info;
    return Out;
}

void TSimBtAir::ReplaceClassic(const QString &Address, std::shared_ptr<TSimDevice> Device)
{
    QMutexLocker L(&Mutex);
    if (TPeer *P = findLocked(Address))
        P->Device = std::move(Device);
}

// Call with Mutex held, and use the pointer only while holding it: adding a peer may move the
// list's elements. The address must match QBluetoothAddress::toString() exactly, in upper case
// with colons, so "aa:bb:..." finds nothing. If an address was added twice, the first peer wins.
const TSimBtAir::TPeer *TSimBtAir::findLocked(const QString &Address) const
{
    for (const TPeer &P : Peers)
        if (P.Info.address().toString() == Address)
            return &P;
    return nullptr;
}

TSimBtAir::TPeer *TSimBtAir::findLocked(const QString &Address)
{
    for (TPeer &P : Peers)
        if (P.Info.address().toString() == Address)
            return &P;
    return nullptr;
}

std::shared_ptr<TSimDevice> TSimBtAir::Device(const QString &Address) const
{
    QMutexLocker L(&Mutex);
    const TPeer *P = findLocked(Address);
    return P ? P->Device : nullptr;
}

std::shared_ptr<TSimLeStore> TSimBtAir::LeStore(const QString &Address) const
{
    QMutexLocker L(&Mutex);
    const TPeer *P = findLocked(Address);
    return P ? P->Le : nullptr;
}

void TSimBtAir::SetAdapterValid(bool On)
{
    QMutexLocker L(&Mutex);
    Valid = On;
}

bool TSimBtAir::AdapterValid() const
{
    QMutexLocker L(&Mutex);
    return Valid;
}

void TSimBtAir::SetPowered(bool On)
{
    QMutexLocker L(&Mutex);
    IsPowered = On;
}

bool TSimBtAir::Powered() const
{
    QMutexLocker L(&Mutex);
    return IsPowered;
}

void TSimBtAir::SetPairing(const QString &Address, int Pairing)
{
    QMutexLocker L(&Mutex);
    // Kept apart from Peers, so a pairing state can be set for an address that has no device;
    // Pairing gives 0 where none was set.
    PairingOf.insert(Address, Pairing);
}

int TSimBtAir::Pairing(const QString &Address) const
{
    QMutexLocker L(&Mutex);
    return PairingOf.value(Address, 0);
}

QList<bool> TSimBtAir::PairingAnswers() const
{
    QMutexLocker L(&Mutex);
    return Answers;
}

void TSimBtAir::NotePairingAnswer(bool Accept)
{
    QMutexLocker L(&Mutex);
    Answers << Accept;
}

void TSimBtAir::SetServiceNotFound(const QString &Address, bool On)
{
    QMutexLocker L(&Mutex);
    if (TPeer *P = findLocked(Address))
        P->NoService = On;
}

bool TSimBtAir::ServiceNotFound(const QString &Address) const
{
    QMutexLocker L(&Mutex);
    const TPeer *P = findLocked(Address);
    return P && P->NoService;
}

int TSimBtAir::Connects(const QString &Address) const
{
    QMutexLocker L(&Mutex);
    const TPeer *P = findLocked(Address);
    return P ? P->Connects : 0;
}

void TSimBtAir::NoteConnect(const QString &Address)
{
    QMutexLocker L(&Mutex);
    if (TPeer *P = findLocked(Address))
        ++P->Connects;
}

int TSimBtAir::DiscoverySessions() const
{
    QMutexLocker L(&Mutex);
    return Sessions;
}

void TSimBtAir::NoteDiscovery()
{
    QMutexLocker L(&Mutex);
    ++Sessions;
}

void TSimBtAir::DropLink(const QString &Address)
{
    // Emitted without the mutex: it is not recursive, so a directly called slot that asked this
    // object for anything would deadlock.
    emit SignDropLink(Address);
}

void TSimBtAir::RequestPairingConfirmation(const QString &Address, const QString &Pin)
{
    emit SignPairingRequest(Address, Pin);
}
