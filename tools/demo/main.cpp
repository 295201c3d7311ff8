// korvisa-device-demo: the program with a simulated device in place of the USB port.
//   korvisa-device-demo [--model Ramsel|Tivor-II|Nemba-III|Pelkan] [program options]
// The device is "№ 00042" with the installer password 1234.
#include "tools/demo/Demo.h"
#include "tools/demo/DemoEvents.h"

#include <cstdio>

int main(int argc, char **argv)
{
    const TDemoArgs Demo = TDemoArgs::Take(argc, argv);
    if (Demo.DvcType == 0) {
        std::fprintf(stderr, "korvisa-device-demo: --model must be Ramsel, Tivor-II, Nemba-III or Pelkan\n");
        return 2;
    }
    return RunDemo(argc, argv, TDemoEvents::MakeDevice(Demo.DvcType));
}
