#pragma once

#include "link/CmdData.h"
#include "link/DvcSelInfo.h"
#include "link/PortFault.h"

#include <QObject>
#include <QString>

#include <memory>

class TBTThread;
class TUSBThread;
class TVirtualDevice;

/// The one way the screens, the parameter model and the batch modes talk to devices: it owns
/// the USB and the Bluetooth link and fronts both. A command record sent here goes to both
/// links (only the one that holds the selected device acts on it); their results, device
/// states and found or lost devices come out of the one signal each, whichever link carries
/// them. Everything that crosses into or out of a link thread is queued here; everything on
/// this side of the hub is in the GUI thread.
///
/// Screens are tied to the hub, never to a link, so a screen made before the links are
/// added works the same as one made after.
///
/// A virtual device (a configuration file opened as a device) may take the links' place:
/// while one is attached, every command goes to it and its answers come out as results,
/// and the links' results and device states are held back, so nothing of a device session
/// lands in the file. Found and lost devices are still told.
class TLinkHub : public QObject {
    Q_OBJECT
public:
    /// Without links; AddLink gives them, before or after the screens are made.
    explicit TLinkHub(QObject *Parent = nullptr);
    /// Ends the links as EndLinks does.
    ~TLinkHub() override;
    TLinkHub(const TLinkHub &) = delete;
    TLinkHub &operator=(const TLinkHub &) = delete;

    /// Takes a link (ending the one of its kind held before), wires it and returns it.
    TBTThread &AddLink(std::unique_ptr<TBTThread> Link);
    TUSBThread &AddLink(std::unique_ptr<TUSBThread> Link);
    /// Starts the link threads, Bluetooth first.
    void Start();
    /// Ends the links, Bluetooth first: each sends its closing commands to a linked device
    /// before its thread stops, and is gone when this returns.
    void EndLinks();

    /// The links themselves, for the program entry and the tests; null when not given.
    TBTThread *Bluetooth() const { return Bt.get(); }
    TUSBThread *Usb() const { return UsbLink.get(); }

    /// Bluetooth support for the selection screen: TBTThread::ModuleState(), 0 without the link.
    int BluetoothSupport() const;
    /// Serial-port support for the selection screen: TUSBThread::ModuleState, 0 without the link.
    int UsbSupport() const;
    /// A Bluetooth disconnect or clear has not run yet.
    bool BluetoothDisconnectPending() const;

    /// Puts a virtual device in the links' place (null: the links again). The device is not
    /// owned; detach it before it goes.
    void AttachVirtual(TVirtualDevice *Device);
    /// The virtual device commands go to, or null.
    TVirtualDevice *Virtual() const { return VirtualDvc; }
    /// Has the virtual device answer now every command already sent to it, so that what was
    /// written is held before its values are taken (saved, detached).
    void FlushVirtual();

    /// Ties an object that sends commands and reads results: Send goes to the links, every
    /// result to OnResult (which picks its own by the command code).
    template <typename TSender, typename TSend, typename TReceiver, typename TOnResult>
    void Tie(TSender *Sender, TSend Send, TReceiver *Receiver, TOnResult OnResult)
    {
        connect(Sender, Send, this, &TLinkHub::OnSendCmd);
        connect(this, &TLinkHub::SignCmdResult, Receiver, OnResult);
    }

signals:
    /// A command has run on a link: its record with Answer or Error.
    void SignCmdResult(TCmdData C);
    /// The device-state code of the link that holds the selected device.
    void SignDvcStateChanged(int DvcStat);
    /// A link found, updated or lost a device.
    void SignAddDevice(TDvcSelInfo DI);
    /// A link reached another device than the selected one (Was) and ended the session
    /// with it; Now names what answered.
    void SignOtherDevice(TDvcSelInfo Was, TDvcSelInfo Now);
    /// A link's hardware support changed (read BluetoothSupport, UsbSupport).
    void SignModuleChanged();
    /// The Bluetooth link's discovery state.
    void SignDiscoveryState(int Stat);
    /// The USB link's serial ports that exist but would not open, and why; empty once none fails.
    void SignPortFaults(QList<TPortFault> Faults);
    /// The Bluetooth link asks the user to compare a pairing PIN; answer with OnPairingAnswer.
    void SignPairingConfirmRequest(QString Address, QString Pin);
    /// A virtual device was attached (true) or detached (false).
    void SignVirtualChanged(bool Attached);

    // To the links, queued.
    void SignSendToLinks(TCmdData C, QPrivateSignal);
    void SignSelectOnLinks(TDvcSelInfo DI, QPrivateSignal);
    void SignClearOnLinks(QPrivateSignal);
    void SignNewKeyOnLinks(TDvcSelInfo DI, QPrivateSignal);
    void SignPairingAnswerToLink(QString Address, bool Accept, QPrivateSignal);

public slots:
    /// Sends a command record to the device selected.
    void OnSendCmd(TCmdData C);
    /// Selects the device to connect to (DvcType 0: none), on both links.
    void OnSetDvcConnect(TDvcSelInfo DI);
    /// Drops the selection on both links; they go back to looking for devices.
    void OnClearDvcConnect();
    /// The key of the selected device again after a refusal: DI with the new password, or
    /// none to go on with the one held (TLinkThread::OnNewKey). Queued ahead of what is
    /// sent after it.
    void OnNewKey(TDvcSelInfo DI);
    /// The user's answer to SignPairingConfirmRequest.
    void OnPairingAnswer(QString Address, bool Accept);

private slots:
    void onLinkResult(TCmdData C);
    void onLinkState(int DvcStat);

private:
    template <typename TLink> void wire(TLink *Link);
    void answerVirtual(TCmdData C, int Session);

    std::unique_ptr<TBTThread> Bt;
    std::unique_ptr<TUSBThread> UsbLink;
    TVirtualDevice *VirtualDvc = nullptr;
    int VirtualSession = 0; ///< counts attachments; an answer of an earlier one is dropped
};
