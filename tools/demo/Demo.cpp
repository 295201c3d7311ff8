#include "tools/demo/Demo.h"

#include "app/Program.h"
#include "model/Catalogues.h"
#include "tools/demo/DemoEvents.h"
#include "tools/demo/DemoSeams.h"

#include <QApplication>
#include <QBluetoothLocalDevice>

#include <cstring>

namespace {
const char kOption[] = "--model";
const char kBluetoothOption[] = "--bluetooth";
// The demo's remembered password, settings and history stay apart from those of real devices.
const char kKeyringService[] = "KorvisaDeviceDemo";
const char kApplicationName[] = "KorvisaDeviceDemo";
} // namespace

TDemoArgs TDemoArgs::Take(int &argc, char **argv)
{
    TDemoArgs A;
    A.DvcType = DvcModel::Pelkan;
    int Out = 1;
    for (int i = 1; i < argc; ++i) {
        const char *Arg = argv[i];
        const size_t Len = std::strlen(kOption);
        QString Name;
        if (std::strcmp(Arg, kBluetoothOption) == 0) {
            A.Bluetooth = true;
            continue;
        }
        if (std::strcmp(Arg, kOption) == 0 && i + 1 < argc) {
            Name = QString::fromLocal8Bit(argv[++i]);
        } else if (std::strncmp(Arg, kOption, Len) == 0 && Arg[Len] == '=') {
            Name = QString::fromLocal8Bit(Arg + Len + 1);
        } else {
            argv[Out++] = argv[i];
            continue;
        }
        A.DvcType = DeviceTypeFromName(Name);
    }
    argc = Out;
    argv[argc] = nullptr;
    return A;
}

int RunDemo(int &argc, char **argv, std::shared_ptr<TSimDevice> Device, const std::function<void()> &OnStarted,
            bool Bluetooth)
{
    TProgramSeams Seams = DemoSeams(Device, QString::fromLatin1(kKeyringService));
    Seams.ApplicationName = QString::fromLatin1(kApplicationName);
    // Bluetooth is there as far as this computer has it: without an adapter the demo says
    // so, as the program itself would; with one (or asked to), its air is the simulated one.
    auto Air = std::make_shared<TSimBtAir>();
    Seams.MakeBackend = [Air, Bluetooth] {
        Air->SetAdapterValid(Bluetooth || QBluetoothLocalDevice().isValid());
        return std::make_unique<TSimBtBackend>(Air);
    };
    Seams.OnStarted = [Device, OnStarted] {
        // The application owns the reports, so they stop before the links go.
        new TDemoEvents(Device, qApp);
        if (OnStarted)
            OnStarted();
    };
    return RunProgram(argc, argv, Seams);
}
