#pragma once

#include "link/ComPort.h"
#include "link/ComPortWin.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>

#include <atomic>
#include <memory>

class TSimDevice;

/// The system's serial ports as the USB link sees them, in process: zero or more ports,
/// each with a simulated device behind it or silent. Open tries them in order and keeps
/// the first whose device names a known model in reply to "#V\r\n", as a real port does.
/// Exchange answers at once; silence and slow bytes are judged against the idle limits
/// instead of being waited for, so tests run fast.
///
/// Thread use: any thread; the port list is guarded by its own mutex and the devices
/// guard themselves. Devices are shared, so a test keeps its handle to unplug one or to
/// fill its queue while the link thread owns this object.
class TSimPorts : public TComPort {
public:
    /// Idle limits of a short and a long exchange, those of the real port.
    static constexpr int kShortIdleMs = TComPortWin::kShortIdleMs;
    static constexpr int kLongIdleMs = TComPortWin::kLongIdleMs;
    /// How long and how big a reply without its end may grow before the port gives it up.
    static constexpr int kMaxReplyMs = TComPortWin::kMaxReplyMs;
    static constexpr int kMaxReplyChars = TComPortWin::kMaxReplyChars;

    TSimPorts() = default;
    ~TSimPorts() override = default;
    TSimPorts(const TSimPorts &) = delete;
    TSimPorts &operator=(const TSimPorts &) = delete;

    /// Adds a port with the device behind it; returns the port's index.
    int AddDevice(std::shared_ptr<TSimDevice> Device);
    /// Adds a port that opens but never answers.
    int AddSilentPort();
    int PortCount() const;
    /// Index of the open port; -1 when none is.
    int OpenIndex() const;
    /// How many times any port has been opened for identification.
    int OpenAttempts() const;

    /// Seams for a platform without serial support or a port not yet usable.
    void SetSupported(bool On) { Supported = On; }
    void SetReady(bool On) { Ready = On; }

    bool Open() override;
    void Close() override;
    QString Exchange(const QString &Text, bool ShortWait) override;
    bool IsReady() override { return Ready; }
    bool IsSupported() override { return Supported; }

private:
    struct TPort {
        std::shared_ptr<TSimDevice> Device; ///< null: a silent port
        int Unplugs = 0;                    ///< the device's unplug count when opened
    };

    QByteArray exchangeLocked(TPort &Port, const QByteArray &Bytes, int IdleMs);
    static bool reachable(const TPort &Port);
    static bool identifies(const QString &Reply);

    mutable QMutex Mutex;
    QList<TPort> Ports;
    int Opened = -1;
    int Attempts = 0;
    std::atomic<bool> Supported{true};
    std::atomic<bool> Ready{true};
};
