#pragma once

#include "link/BTThread.h"
#include "link/USBThread.h"

#include <QString>

#include <functional>

/// What a test may put in place of the platform when it runs the whole program. Every
/// piece is optional; the program itself passes none.
struct TProgramSeams {
    /// The USB link's port; by default the system's serial ports.
    TUSBThread::TPortFactory MakePort;
    /// The Bluetooth link's platform; by default Qt's Bluetooth classes.
    TBTThread::TBackendFactory MakeBackend;
    /// Names the keyring entries of the application parameters; empty: the program's own.
    QString KeyringService;
    /// The register file; empty: --register, else the one in the data folder.
    QString RegisterPath;
    /// Names the settings store ("<name>Settings") and the data folder; empty: the program's
    /// own, "KorvisaDevice".
    QString ApplicationName;
    /// Runs once everything has started, just before the event loop.
    std::function<void()> OnStarted;
};

/// The program: creates the process-wide objects, wires them, runs the event loop and
/// destroys everything again in a fixed order. Returns the event loop's exit code.
int RunProgram(int &argc, char **argv, const TProgramSeams &Seams = TProgramSeams());
