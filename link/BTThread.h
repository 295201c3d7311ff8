#pragma once

#include "link/BtBackend.h"
#include "link/DvcFilters.h"
#include "link/LinkThread.h"

#include <QElapsedTimer>

#include <atomic>
#include <functional>
#include <memory>

/// Periods and time-outs of the Bluetooth link; tests shorten them.
struct TBtTimings {
    static constexpr int kKeepAliveMs = 60000;      ///< idle time before a keep-alive command
    static constexpr int kRetryMs = 3000;           ///< before reconnecting after a refusal or a failed connect
    static constexpr int kDiscoveryPauseMs = 4000;  ///< between two discovery sessions
    static constexpr int kWaitMs = 10000;           ///< connect, reply, Low Energy operation
    static constexpr int kDisconnectMs = 3000;      ///< for the stream to close
    static constexpr int kPairingAnswerMs = 60000;  ///< for the user to compare a pairing PIN

    int KeepAliveMs = kKeepAliveMs;
    int RetryMs = kRetryMs;
    int DiscoveryPauseMs = kDiscoveryPauseMs;
    int WaitMs = kWaitMs;
    int DisconnectMs = kDisconnectMs;
    int PairingAnswerMs = kPairingAnswerMs;
};

/// The Bluetooth link: discovers the supported devices while none is selected, connects to
/// the selected one (classic serial-port profile for the Ramsel and Pelkan, Low Energy for
/// the Nemba-III), logs in where the model wants it, runs the queued commands through the
/// shared cycle, keeps an idle link alive and reconnects after a loss.
///
/// The object lives in its own thread (see TLinkThread); its slots run there. Destroying it
/// stops the loop, after the queued commands and a closing "D" when a device is ready, and
/// waits for the end.
class TBTThread : public TLinkThread {
    Q_OBJECT
public:
    /// Values of LinkState.
    static constexpr int kLinkNone = 0;
    static constexpr int kLinkConnecting = 1;
    static constexpr int kLinkConnected = 2;   ///< not yet authenticated
    static constexpr int kLinkReady = 3;
    static constexpr int kLinkDropRequested = 4;

    /// Values of AdapterState; ModuleState adds kModuleUsbOnly.
    static constexpr int kAdapterUnchecked = 0;
    static constexpr int kAdapterPresent = 1;
    static constexpr int kAdapterAbsent = 2;
    static constexpr int kModuleUsbOnly = 3;

    static constexpr int kTurnMs = 10;         ///< the wait of a run-loop turn while stopping
    static constexpr int kWaitPollMs = 20;     ///< polling of a classic reply's bytes
    static constexpr int kMaxFrameBytes = 260; ///< longest classic reply frame


    using TTimings = TBtTimings;

    /// Makes the backend, in the link thread, when the run loop starts.
    using TBackendFactory = std::function<std::unique_ptr<TBtBackend>()>;

    /// Filters: the model and link-kind filters to honour (null: none). MakeBackend: the
    /// platform to work with; by default TQtBtBackend.
    explicit TBTThread(const TDvcFilters *DvcFilters = nullptr, TBackendFactory BackendFactory = TBackendFactory(),
                       const TTimings &Timings = TTimings());
    ~TBTThread() override;
    TBTThread(const TBTThread &) = delete;
    TBTThread &operator=(const TBTThread &) = delete;

    /// For the selection screen: kModuleUsbOnly when the link-kind filter is USB only,
    /// otherwise AdapterState.
    int ModuleState() const;
    /// For the selection screen: a disconnect or clear has not run yet.
    bool DisconnectPending() const;

    /// Shortens the pause before a busy retry; to be called before start().
    using TLinkThread::SetBusyPauseMs;

    std::atomic<int> LinkState{kLinkNone};
    std::atomic<int> AdapterState{kAdapterUnchecked};
    std::atomic<bool> ClearRequested{false};

signals:
    /// Declared for platforms that can refuse discovery; not emitted here.
    void SignDiscoveryState(int Stat);
    /// Asks the GUI thread to let the user compare a pairing PIN; answered by OnPairingAnswer.
    void SignPairingConfirmRequest(QString Address, QString Pin);

public slots:
    void OnSetDvcConnect(TDvcSelInfo DI);
    void OnSendCmd(TCmdData C);
    void OnClearDvcConnect();
    /// The user's answer to SignPairingConfirmRequest for the address.
    void OnPairingAnswer(QString Address, bool Accept);

protected:
    void run() override;
    void ExchangeCmd(TCmdData &C) override;
    void AfterSuccess(const TCmdData &C) override;
    void AfterFailure(const TCmdData &C, bool Retried) override;
    bool RestartsTimer(const TCmdData &C) const override;
    void Pause(int Ms) override;

private slots:
    void OnAddDevice(QBluetoothDeviceInfo Info);
    void OnPairingFinished(QBluetoothAddress Address, QBluetoothLocalDevice::Pairing Pairing);
    void OnPairingDisplayConfirmation(QBluetoothAddress Address, QString Pin);
    void OnPairingDisplayPinCode(QBluetoothAddress Address, QString Pin);
    void OnError(QBluetoothLocalDevice::Error Error);
    void OnSocketStateChanged(QBluetoothSocket::SocketState State);
    void OnCharacteristicRead(qint32 CharId, QByteArray Value);
    void OnCharacteristicWritten(qint32 CharId, QByteArray Value);
    void OnLEServiceError(QLowEnergyService::ServiceError Error);
    void OnLEControllerError(QLowEnergyController::Error Error);
    void OnBLEDisconnect();

private:
    void turn();
    int turnWaitMs() const;
    void connectLink();
    /// The stream (classic) or the service (Low Energy) is up.
    bool transportUp(bool Le) const;
    /// The connect attempt has ended one way or the other.
    bool transportSettled(bool Le) const;
    void connectFailed(bool RetryLater);
    void identifyAfterConnect(bool Le);
    void authenticate();
    void keepAlive();
    void disconnectLink();
    void clearWithFlush();
    void runDiscovery();
    void exchangeStream(TCmdData &C);
    void exchangeLe(TCmdData &C);
    /// Asked: set to whether the service took the request (it has the characteristic).
    bool leRead(qint32 CharId, QByteArray &Value, bool *Asked = nullptr);
    bool leWrite(qint32 CharId, const QByteArray &Value);
    /// Processes events as they come until Done holds or Ms have passed; true if done.
    bool waitFor(int Ms, const std::function<bool()> &Done);
    void resetSelection();
    bool btSelected() const;
    bool usbSelected() const;
    bool isLe() const;
    bool btAllowed() const;
    bool accepts() const;
    bool loopEnds() const;
    bool stopping() const;

    const TDvcFilters *const Filters;
    const TBackendFactory MakeBackend;
    const TTimings Times;

    std::unique_ptr<TBtBackend> Backend;
    bool RestoreHostMode = false;
    QElapsedTimer DiscoveryTimer;
    QElapsedTimer OpTimer;
    QElapsedTimer RetryTimer;
    bool Written = false;
    bool ReadDone = false;
    qint32 PendingCharId = -1;  ///< the characteristic whose confirmation is awaited
    QByteArray ReadValue;
    int LeError = QLowEnergyService::NoError;
    bool LoginRefused = false;  ///< no new login until the selection changes
    /// The device gave no answer to "V" or "FR": a reconnect does not ask again until
    /// some command has been answered.
    bool IdentityUnanswered = false;

    bool PairingPending = false;
    QString PairingAddress;
    bool PairingAnswered = false;
    bool PairingAccepted = false;
};

/// The program's Bluetooth link; null when there is none.
extern TBTThread *BTThread;
