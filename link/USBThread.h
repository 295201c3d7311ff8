#pragma once

#include "link/ComPort.h"
#include "link/DvcFilters.h"
#include "link/LinkThread.h"
#include "link/PortFault.h"

#include <atomic>
#include <functional>
#include <memory>

/// The USB link: probes the serial ports for a device, announces the device it finds or
/// loses, takes the device the user selects and runs the commands sent to it, one per
/// turn of its polling run loop. Everything else talks to it through queued signals.
///
/// The object lives in its own thread (see TLinkThread); its slots run there. Destroying
/// it stops the loop, after a closing "D" when a device is linked, and waits for the end.
class TUSBThread : public TLinkThread {
    Q_OBJECT
public:
    /// Values of ModuleState.
    static constexpr int kModuleUnchecked = 0;
    static constexpr int kModulePresent = 1;
    static constexpr int kModuleAbsent = 2;

    /// Makes the port, in the link thread, when the run loop starts.
    using TPortFactory = std::function<std::unique_ptr<TComPort>()>;

    /// Filters: the model and link-kind filters to honour (null: none). MakePort: the port
    /// to work with; by default a TComPortWin on the system's serial ports.
    explicit TUSBThread(const TDvcFilters *DvcFilters = nullptr, TPortFactory PortFactory = TPortFactory());
    ~TUSBThread() override;
    TUSBThread(const TUSBThread &) = delete;
    TUSBThread &operator=(const TUSBThread &) = delete;

    /// Serial-port support, read by the selection screen (kModule... values).
    std::atomic<int> ModuleState{kModuleUnchecked};

    /// Shortens the pause before a busy retry; to be called before start().
    using TLinkThread::SetBusyPauseMs;

signals:
    /// The ports that could not be opened changed (see TPortFault); empty once none fails.
    void SignPortFaults(QList<TPortFault> Faults);

public slots:
    void OnSetDvcConnect(TDvcSelInfo DI);
    void OnSendCmd(TCmdData C);
    void OnClearDvcConnect();

protected:
    void run() override;
    void ExchangeCmd(TCmdData &C) override;
    void AfterSuccess(const TCmdData &C) override;
    void AfterFailure(const TCmdData &C, bool Retried) override;

private:
    /// Announces a change of the device found on the ports (type 0: none).
    void UpdateFound(int Type, const QString &Number);
    /// One exchange on the port, which a stop may cut short (CutLast then tells).
    QString exchange(const QString &Frame, bool ShortWait, bool Closing = false);
    void reportFaults(const QList<TPortFault> &Now);
    void probe();
    void deviceLost();
    bool linkedToSelected() const;
    bool loopEnds() const;
    bool accepts() const;
    bool enqueue(const TCmdData &C);
    bool usbAllowed() const;
    bool typeShown(int Type) const;
    bool reidentifyQueued() const;
    int idleWaitMs() const;

    const TDvcFilters *const Filters;
    const TPortFactory MakePort;
    /// The port is open and the device answered the last probe or command. Read by the
    /// destructor to choose between a closing "D" and stopping at once.
    std::atomic<bool> Linked{false};
    std::unique_ptr<TComPort> Port;
    int FoundType = DvcModel::None;
    QString FoundNumber;
    std::function<bool()> ExchangeCut; ///< of the exchange under way; the port asks it
    bool CutLast = false;              ///< the last exchange was cut short by a stop
    QList<TPortFault> Faults;          ///< as last reported
};

/// The program's USB link; null when there is none.
extern TUSBThread *USBThread;
