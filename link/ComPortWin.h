#pragma once

#include "link/ComPort.h"

#include <QString>
#include <QStringList>

#include <memory>

class QSerialPort;
class QTextCodec;

/// The USB link's port on a real serial device: tries the system's serial ports in turn
/// and keeps the first whose device names a known model in reply to "#V\r\n". Replies are
/// read in short slices until they end with "\r\n" or the line stays quiet too long.
///
/// Used by one thread only, the one that created it.
class TComPortWin : public TComPort {
public:
    static constexpr int kSliceMs = 20;       ///< one wait for data; also the idle step
    static constexpr int kShortIdleMs = 800;  ///< silence that ends a short exchange
    static constexpr int kLongIdleMs = 2500;  ///< silence that ends a command exchange

    /// Tries the ports the system lists, in its order.
    TComPortWin();
    /// Tries exactly these port names (or device paths), in this order.
    explicit TComPortWin(const QStringList &PortNames);
    ~TComPortWin() override;
    TComPortWin(const TComPortWin &) = delete;
    TComPortWin &operator=(const TComPortWin &) = delete;

    bool Open() override;
    void Close() override;
    QString Exchange(const QString &Text, bool ShortWait) override;
    bool IsReady() override { return true; }
    bool IsSupported() override { return true; }

    /// Name of the open port; empty when none is open.
    QString OpenPortName() const;

private:
    QStringList candidates() const;
    bool identifies();

    const bool SystemPorts;
    const QStringList Names;
    std::unique_ptr<QSerialPort> Port;
    QTextCodec *Codec = nullptr;
};
