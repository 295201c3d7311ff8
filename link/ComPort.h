#pragma once

#include "link/PortFault.h"

#include <QList>
#include <QString>

#include <functional>

/// A serial channel to one device, as the USB link works with it: find and open the
/// device's port, and run one request/reply exchange at a time.
class TComPort {
public:
    virtual ~TComPort() = default;

    /// Opens the port of an identified device; true at once when one is open already.
    virtual bool Open() = 0;
    virtual void Close() = 0;
    /// One request/reply exchange: the reply from its "#" to its "\r\n"; empty when the
    /// port is closed, nothing whole came (a reply cut off by silence is none), or the
    /// exchange was cut short. A short wait gives up after 800 ms of silence, a long one
    /// after 2500 ms. Input left over from earlier exchanges is read and dropped first.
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

    /// Asked while an exchange waits for its reply; once it says so the exchange gives up
    /// at once (the link is stopping and cannot wait for a slow device).
    void SetCutShort(std::function<bool()> Check) { CutShort = std::move(Check); }

protected:
    bool CutShortNow() const { return CutShort && CutShort(); }

private:
    std::function<bool()> CutShort;
};
