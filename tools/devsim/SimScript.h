#pragma once

#include <QString>

class TSimDevice;

/// One-line commands that fill a simulated device's state and queue, or switch its
/// faults, for scripts and for devsim's standard input. "help" lists them.
class TSimScript {
public:
    /// Runs one line on the device. Returns false, with the reason in Reply, when the line
    /// is not understood; Reply may carry output (a value, the mistakes) otherwise.
    static bool Run(TSimDevice &D, const QString &Line, QString *Reply = nullptr);
    static QString Help();
};
