#pragma once

#include <functional>
#include <memory>

class TSimDevice;

/// The demo's own options, taken out of the command line; what is left goes to the program.
/// --model NAME (or --model=NAME): DvcType is the Pelkan without it and 0 when the name is
/// not a model. --bluetooth: the simulated adapter is there even where this computer has
/// none (for measuring the Bluetooth link at rest).
struct TDemoArgs {
    int DvcType = 0;
    bool Bluetooth = false;

    static TDemoArgs Take(int &argc, char **argv);
};

/// The whole program with the demo's device (TDemoEvents::MakeDevice) on the in-process
/// serial ports, its reports running with the event loop; OnStarted runs just before the loop.
/// The Bluetooth adapter is this computer's, or always there with Bluetooth set.
int RunDemo(int &argc, char **argv, std::shared_ptr<TSimDevice> Device, const std::function<void()> &OnStarted = {},
            bool Bluetooth = false);
