#pragma once

#include "tools/devsim/ProxyFault.h"
#include "tools/devsim/SimRecords.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <atomic>
#include <thread>

/// A byte-level fault proxy for tests: a pseudo-terminal of its own that a link opens as
/// its port, passing every byte on to a device's terminal (a TPtyServer's PortName, or the
/// one devsim prints) and the device's replies back, except those a fault picks, which it
/// tears, delays, prefixes or replaces as a line in the field would. Requests go on at
/// once whatever a faulted reply still waits for, and the bytes back keep their order.
///
///     TPtyServer Device(Dvc);              Device.Start();
///     TFaultProxy Proxy(Device.PortName()); Proxy.Start();
///     Proxy.AddFault(TProxyFault::Tear("#R CAT-1", 3, 2700));
///     // korvisa-device --port <Proxy.PortName()> ...
///
/// A request and a reply pair up in order: the n-th reply that ends ("\r\n") answers the
/// n-th request frame ("#" to "\r"). The device's line hanging up ends the proxy, which
/// then hangs up its own (the link sees the device go).
///
/// Thread use: runs in a thread of its own from Start to Stop; AddFault, ClearFaults and
/// the queries may be called from any thread.
class TFaultProxy {
public:
    explicit TFaultProxy(const QString &DevicePort);
    ~TFaultProxy();
    TFaultProxy(const TFaultProxy &) = delete;
    TFaultProxy &operator=(const TFaultProxy &) = delete;

    /// Opens both terminals and starts passing bytes; false (with the reason) if it cannot.
    bool Start(QString *Error = nullptr);
    /// Stops and closes both terminals; also done by the destructor.
    void Stop();
    /// The terminal the link is to open (/dev/pts/N); empty when not running.
    QString PortName() const;

    /// Faults are looked at in the order added; the first one due for a request takes it.
    void AddFault(const TProxyFault &Fault);
    void ClearFaults();
    /// The request frames passed on so far, without "#" and line ends, in order.
    QStringList Requests() const;
    /// Replies a fault was applied to.
    int Faulted() const;

private:
    struct TRequest {
        bool Faulted = false;
        TProxyFault Fault;
    };
    struct TOut {
        qint64 DueMs = 0;
        QByteArray Bytes;
    };

    void run();
    bool openDevice(QString *Error);
    void fromLink(const QByteArray &Bytes);
    void fromDevice(const QByteArray &Bytes);
    void send(const QList<TSimChunk> &Chunks);
    void flushDue();
    int nextWaitMs() const;
    bool pickFault(const QByteArray &Frame, TProxyFault &Out);
    void closeAll();

    const QString DevicePath;
    int LinkMaster = -1;
    int LinkSlave = -1;
    int Device = -1;
    int WakeFds[2] = {-1, -1};
    std::thread Thread;
    std::atomic<bool> Running{false};
    std::atomic<bool> Stopping{false};

    // Server thread only.
    QByteArray RequestBytes;   ///< a request frame still without its "\r"
    bool InRequest = false;
    QList<TRequest> Waiting;   ///< requests not yet answered, oldest first
    QByteArray ReplyBytes;     ///< a faulted reply still without its "\r\n"
    bool ReplyFaulted = false; ///< the reply under way belongs to a faulted request
    bool ReplyStarted = false;
    QList<TOut> Out;
    qint64 LastDueMs = 0;

    mutable QMutex Mutex;
    QString Name;
    QList<TProxyFault> Faults;
    QStringList Seen;
    int Applied = 0;
};
