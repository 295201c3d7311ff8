// korvisa-device-demo: the program with a simulated device in place of the USB port.
//   korvisa-device-demo [--model Ramsel|Tivor-II|Nemba-III|Pelkan] [--bluetooth] [program options]
// The device is "№ 00042" with the installer password 1234.
#include "tools/demo/Demo.h"
#include "tools/demo/DemoEvents.h"

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    const TDemoArgs Demo = TDemoArgs::Take(argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("korvisa-device-demo: программа с имитатором устройства вместо USB-порта.\n"
                        "  --model ИМЯ  Ramsel, Tivor-II, Nemba-III или Pelkan (по умолчанию)\n"
                        "  --bluetooth  имитируемый адаптер Bluetooth, даже если его нет в компьютере\n"
                        "Устройство № 00042, пароль установщика 1234.\n\n");
            break;
        }
    }
    if (Demo.DvcType == 0) {
        std::fprintf(stderr, "korvisa-device-demo: --model: Ramsel, Tivor-II, Nemba-III или Pelkan\n");
        return 2;
    }
    return RunDemo(argc, argv, TDemoEvents::MakeDevice(Demo.DvcType), {}, Demo.Bluetooth);
}
