#pragma once

#include <functional>
#include <memory>

class TSimDevice;

/// The demo's own option, --model NAME (or --model=NAME), taken out of the command line;
/// what is left goes to the program. DvcType is the Pelkan without the option and 0 when
/// the name is not a model.
struct TDemoArgs {
    int DvcType = 0;

    static TDemoArgs Take(int &argc, char **argv);
};

/// The whole program with the demo's device (TDemoEvents::MakeDevice) on the in-process
/// serial ports, its reports running with the event loop; OnStarted runs just before the loop.
int RunDemo(int &argc, char **argv, std::shared_ptr<TSimDevice> Device, const std::function<void()> &OnStarted = {});
