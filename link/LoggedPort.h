#pragma once

#include "link/ComPort.h"

#include <memory>

class TLinkLog;

/// The USB link's port with every exchange written to the link log: each frame sent, its
/// reply (or that none came), the port opening and closing, and the ports that would not
/// open. Everything else is the wrapped port's.
class TLoggedPort : public TComPort {
public:
    TLoggedPort(std::unique_ptr<TComPort> Port, TLinkLog *Log);

    bool Open() override;
    void Close() override;
    QString Exchange(const QString &Text, bool ShortWait) override;
    bool IsReady() override { return Port->IsReady(); }
    bool IsSupported() override { return Port->IsSupported(); }
    bool MayFind() override { return Port->MayFind(); }
    QList<TPortFault> OpenFaults() const override { return Port->OpenFaults(); }

private:
    const std::unique_ptr<TComPort> Port;
    TLinkLog *const Log;
    bool Opened = false;
    QList<TPortFault> Faults; ///< as last written
};
