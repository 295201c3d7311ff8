// A Tivor-II's "BG" and "BE" replies as the module state screen shows them.
#include "connect/StateDvcWidget.h"
#include "fuzz/FuzzInput.h"
#include "link/CmdData.h"
#include "link/DeviceText.h"

#include <QApplication>


namespace {

// Kept to the end of the process: torn down among the exit handlers, Qt's own globals may
// already be gone.
QApplication *App = nullptr;
TStateDvcWidget *Screen = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *Argc, char ***Argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    App = new QApplication(*Argc, *Argv);
    Screen = new TStateDvcWidget;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    TFuzzInput In(Data, Size);
    TCmdData C(In.Pick(2) ? QStringLiteral("BG") : QStringLiteral("BE"));
    C.Answer = DeviceString(In.Rest());
    Screen->OnCmdResult(C);
    return 0;
}
