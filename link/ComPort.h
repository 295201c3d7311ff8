#pragma once

#include "link/PortFault.h"

#include <QList>
#include <QString>

/// A serial channel to one device, as the USB link works with it: find and open the
/// device's port, and run one request/reply exchange at a time.
class TComPort {
public:
    virtual ~TComPort() = default;

    /// Opens the port of an identified device; true at once when one is open already.
    virtual bool Open() = 0;
    virtual void Close() = 0;
    /// One request/reply exchange; empty when the port is closed or nothing came.
    /// A short wait gives up after 800 ms of silence, a long one after 2500 ms.
    virtual QString Exchange(const QString &Text, bool ShortWait) = 0;
    /// Whether the opened port may be used.
    virtual bool IsReady() = 0;
    /// Whether the platform has serial-port support at all.
    virtual bool IsSupported() = 0;
    /// Whether an Open could find a device now. False only while a closed port knows that
    /// no port is left worth trying until the system's port list changes; the link then
    /// waits for that instead of probing nothing every half second.
    virtual bool MayFind() { return true; }
    /// The ports that exist but could not be opened at the last Open, and why.
    virtual QList<TPortFault> OpenFaults() const { return {}; }
};
