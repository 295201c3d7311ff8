#pragma once

#include "link/ComPort.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <memory>

class QFileSystemWatcher;
class QSerialPort;

/// The USB link's port on a real serial device: tries the serial ports in turn and keeps
/// the first whose device names a known model in reply to "#V\r\n". Of the system's ports
/// only USB ones are tried (the devices are USB virtual ports; a modem or controller on a
/// built-in port must not be sent requests). Replies are read as they come until their
/// "\r\n" (TReplyFrame); one the line stays quiet too long before is no reply.
///
/// Listing the system's ports is costly (udev on Linux), so the list is kept and taken
/// again only when the device folder changes; where the folder cannot be watched it is
/// taken on every Open.
///
/// A system port that opens but does not identify (a silent port holds the link for the
/// whole short wait) is not tried again until the device folder changes. The price: a
/// device that answers only after the first seconds of its port's life is found once it
/// is plugged in again (or any other port comes or goes). Ports given by name are always
/// tried.
///
/// Used by one thread only, the one that created it.
class TComPortWin : public TComPort {
public:
    static constexpr int kShortIdleMs = 800;  ///< silence that ends a short exchange
    static constexpr int kLongIdleMs = 2500;  ///< silence that ends a command exchange
    /// A line that never goes quiet (a port with something else behind it) is given up
    /// after this long or this many characters, so it cannot hold the link thread forever.
    static constexpr int kMaxReplyMs = 20000;
    static constexpr int kMaxReplyChars = 1 << 20;
    /// After the device folder changes, the system's ports are listed again on every Open
    /// for this long: the system may describe a new device a moment after its node appears.
    static constexpr int kPortsSettleMs = 3000;
    /// The longest a wait for reply bytes goes without asking whether to cut it short.
    static constexpr int kCutShortSliceMs = 50;

    /// Tries the USB ports the system lists, in its order.
    TComPortWin();
    /// Tries these port names (or device paths) in this order, then, WithSystemPorts, the
    /// system's USB ports.
    explicit TComPortWin(const QStringList &PortNames, bool WithSystemPorts = false);
    ~TComPortWin() override;
    TComPortWin(const TComPortWin &) = delete;
    TComPortWin &operator=(const TComPortWin &) = delete;

    bool Open() override;
    void Close() override;
    QString Exchange(const QString &Text, bool ShortWait) override;
    bool IsReady() override { return true; }
    bool IsSupported() override { return true; }
    bool MayFind() override;
    QList<TPortFault> OpenFaults() const override { return Faults; }

    /// The ports Open tries, in order.
    QStringList Candidates() const;
    /// Name of the open port; empty when none is open.
    QString OpenPortName() const;
    /// Tightens the limits of a reply that never ends, for tests.
    void SetReplyLimits(int MaxMs, int MaxChars)
    {
        MaxReplyMs = MaxMs;
        MaxReplyChars = MaxChars;
    }

private:
    bool identifies();
    QStringList systemPorts() const;
    bool settling() const;
    bool hungUp() const;
    void dropPendingInput();
    void noteFault(const QString &Name, const QList<TPortFault> &Before);

    const bool SystemPorts;
    const QStringList Names;
    std::unique_ptr<QSerialPort> Port;
    std::unique_ptr<QFileSystemWatcher> DevWatcher;
    QElapsedTimer LastDevChange; ///< since the device folder last changed; invalid: never
    mutable bool Listed = false;
    mutable QStringList SystemList;
    QStringList Skipped; ///< system ports that did not identify since the folder last changed
    QList<TPortFault> Faults; ///< of the last Open
    int MaxReplyMs = kMaxReplyMs;
    int MaxReplyChars = kMaxReplyChars;
};
