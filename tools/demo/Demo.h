#pragma once

#include <QString>

#include <functional>

/// The demo's own option, --model NAME (or --model=NAME), taken out of the command line;
/// what is left goes to the program. DvcType is 0 when the name is not a model.
struct TDemoArgs {
    int DvcType = 0;
    bool Given = false;
    QString Name;

    static TDemoArgs Take(int &argc, char **argv);
};

/// The whole program with the demo's device of the model on the in-process serial ports
/// (its reports running while the event loop does); OnStarted runs just before the loop.
int RunDemo(int &argc, char **argv, int DvcType, const std::function<void()> &OnStarted = {});
