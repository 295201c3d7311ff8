/*
 * Passes commands, selections and answers between the program and two device links, or a virtual
 * device put in their place. A command goes from OnSendCmd through a queued signal to both links,
 * and its result returns through onLinkResult to SignCmdResult. VirtualDvc decides at each end
 * which side is heard, and VirtualSession ties a waiting answer to the attachment it was sent
 * under. Links are added first and then started, as Start reaches only those held at that moment.
 */
#include "link/LinkHub.h"

#include "link/BTThread.h"
#include "link/USBThread.h"
#include "link/VirtualDevice.h"

#include <QCoreApplication>
#include <QEvent>

TLinkHub::TLinkHub(QObject *Parent)
    : QObject(Parent)
{
}

TLinkHub::~TLinkHub()
{
    // Called explicitly because members are destroyed in reverse order of declaration, which would
    // end USB before Bluetooth.
    EndLinks();
}

TBTThread &TLinkHub::AddLink(std::unique_ptr<TBTThread> Link)
{
    Bt = std::move(Link);
    wire(Bt.get());
    // Discovery and pairing belong to Bluetooth alone, so they are connected here and not in wire,
    // which names only what both links have.
    connect(Bt.get(), &TBTThread::SignDiscoveryState, this, &TLinkHub::SignDiscoveryState, Qt::QueuedConnection);
    connect(Bt.get(), &TBTThread::SignPairingConfirmRequest, this, &TLinkHub::SignPairingConfirmRequest,
            Qt::QueuedConnection);
    connect(this, &TLinkHub::SignPairingAnswerToLink, Bt.get(), &TBTThread::OnPairingAnswer, Qt::QueuedConnection);
    return *Bt;
}

TUSBThread &TLinkHub::AddLink(std::unique_ptr<TUSBThread> Link)
{
    UsbLink = std::move(Link);
    wire(UsbLink.get());
    connect(UsbLink.get(), &TUSBThread::SignPortFaults, this, &TLinkHub::SignPortFaults, Qt::QueuedConnection);
    return *UsbLink;
}

// Both links alike; every connection into or out of a link thread is queued.
template <typename TLink> void TLinkHub::wire(TLink *Link)
{
    connect(this, &TLinkHub::SignSendToLinks, Link, &TLink::OnSendCmd, Qt::QueuedConnection);
    connect(this, &TLinkHub::SignSelectOnLinks, Link, &TLink::OnSetDvcConnect, Qt::QueuedConnection);
    connect(this, &TLinkHub::SignClearOnLinks, Link, &TLink::OnClearDvcConnect, Qt::QueuedConnection);
    connect(this, &TLinkHub::SignNewKeyOnLinks, Link, &TLink::OnNewKey, Qt::QueuedConnection);
    // Results and states pass through slots that can hold them back; the signals below are
    // forwarded directly, even while a virtual device is attached.
    connect(Link, &TLink::SignCmdResult, this, &TLinkHub::onLinkResult, Qt::QueuedConnection);
    connect(Link, &TLink::SignDvcStateChanged, this, &TLinkHub::onLinkState, Qt::QueuedConnection);
    connect(Link, &TLink::SignAddDevice, this, &TLinkHub::SignAddDevice, Qt::QueuedConnection);
    connect(Link, &TLink::SignOtherDevice, this, &TLinkHub::SignOtherDevice, Qt::QueuedConnection);
    connect(Link, &TLink::SignModuleChanged, this, &TLinkHub::SignModuleChanged, Qt::QueuedConnection);
}

void TLinkHub::Start()
{
    if (Bt)
        Bt->start();
    if (UsbLink)
        UsbLink->start();
}

void TLinkHub::EndLinks()
{
    // Bluetooth, then USB; each destructor waits for its link's closing exchange.
    Bt.reset();
    UsbLink.reset();
}

int TLinkHub::BluetoothSupport() const
{
    return Bt ? Bt->ModuleState() : TBTThread::kAdapterUnchecked;
}

int TLinkHub::UsbSupport() const
{
    return UsbLink ? UsbLink->ModuleState.load() : TUSBThread::kModuleUnchecked;
}

bool TLinkHub::BluetoothDisconnectPending() const
{
    return Bt && Bt->DisconnectPending();
}

void TLinkHub::AttachVirtual(TVirtualDevice *Device)
{
    // Attaching the same device again must not count as a new session, or its waiting commands
    // would be dropped.
    if (Device == VirtualDvc)
        return;
    VirtualDvc = Device;
    // Detaching counts too: a command sent in session 1 is dropped even if the same device
    // returns, as that is session 3.
    ++VirtualSession;
    emit SignVirtualChanged(Device != nullptr);
}

void TLinkHub::FlushVirtual()
{
    // Delivers every queued call to the hub, not just virtual commands, so a link's found devices
    // may also be announced during this call. Must run in the hub's thread.
    if (VirtualDvc)
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void TLinkHub::OnSendCmd(TCmdData C)
{
    if (!VirtualDvc) {
        emit SignSendToLinks(C, QPrivateSignal());
        return;
    }
    // Answered later, as a link answers: the sender is still inside its own call.
    QMetaObject::invokeMethod(
        this, [this, C, Session = VirtualSession] { answerVirtual(C, Session); }, Qt::QueuedConnection);
}

void TLinkHub::answerVirtual(TCmdData C, int Session)
{
    if (!VirtualDvc || Session != VirtualSession)
        return;
    emit SignCmdResult(VirtualDvc->Answer(C));
}

// Judged on arrival, not on sending: a result still on its way when a virtual device is attached
// is dropped.
void TLinkHub::onLinkResult(TCmdData C)
{
    if (!VirtualDvc)
        emit SignCmdResult(C);
}

void TLinkHub::onLinkState(int DvcStat)
{
    if (!VirtualDvc)
        emit SignDvcStateChanged(DvcStat);
}

// Goes to the links even while a virtual device is attached, unlike commands.
void TLinkHub::OnSetDvcConnect(TDvcSelInfo DI)
{
    emit SignSelectOnLinks(DI, QPrivateSignal());
}

void TLinkHub::OnClearDvcConnect()
{
    emit SignClearOnLinks(QPrivateSignal());
}

void TLinkHub::OnNewKey(TDvcSelInfo DI)
{
    emit SignNewKeyOnLinks(DI, QPrivateSignal());
}

void TLinkHub::OnPairingAnswer(QString Address, bool Accept)
{
    emit SignPairingAnswerToLink(Address, Accept, QPrivateSignal());
}
