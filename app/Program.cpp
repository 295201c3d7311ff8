#include "app/Program.h"

#include "app/AppParams.h"
#include "app/AppStyle.h"
#include "app/BatchRun.h"
#include "app/CommandLine.h"
#include "app/KeyboardUse.h"
#include "app/MainWin.h"
#include "app/QuitSignals.h"
#include "app/ScreenParams.h"
#include "app/Sound.h"
#include "connect/PairingPrompt.h"
#include "link/ComPortWin.h"
#include "link/MetaTypes.h"
#include "model/DvcParamsModel.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QGuiApplication>

int RunProgram(int &argc, char **argv, const TProgramSeams &Seams)
{
    // Help and version need no display, so they are answered before the application exists.
    const TCommandLine Early = TCommandLine::ParseEarly(TCommandLine::Arguments(argc, argv));
    if (Early.Report())
        return Early.ExitCode;
    // Saving, loading and comparing from a script run without a window or a display.
    if (TCommandLine::IsBatch(TCommandLine::Arguments(argc, argv)))
        return RunBatch(argc, argv, Seams.MakePort);

    // Every cross-thread connection carries one of these, so they come first.
    RegisterMetaTypes();

    // Must be set before the application object exists.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);

    // These name the settings store.
    QCoreApplication::setOrganizationName(QStringLiteral("Korvisa"));
    QCoreApplication::setApplicationName(QStringLiteral("KorvisaDevice"));

    auto *App = new QApplication(argc, argv);
    // Qt has taken its own options out of the arguments by now.
    const TCommandLine Args = TCommandLine::Parse(QCoreApplication::arguments());
    if (Args.Report()) {
        delete App;
        return Args.ExitCode;
    }
    TUSBThread::TPortFactory MakePort = Seams.MakePort;
    if (!MakePort && !Args.Ports.isEmpty())
        MakePort = [Ports = Args.Ports] { return std::make_unique<TComPortWin>(Ports, true); };

    // The process-wide objects, in this order; each publishes its own pointer. The links
    // read the user's filters from the application parameters.
    new TAppParams(Seams.KeyringService);
    new TSound;
    new TScreenParams;
    new TBTThread(AppParams, Seams.MakeBackend);
    new TUSBThread(AppParams, MakePort);
    new TDvcParamsModel;

    // Every connection into or out of a link thread is queued.
    QObject::connect(DvcParamsModel, &TDvcParamsModel::SignSendCmd, BTThread, &TBTThread::OnSendCmd,
                     Qt::QueuedConnection);
    QObject::connect(DvcParamsModel, &TDvcParamsModel::SignSendCmd, USBThread, &TUSBThread::OnSendCmd,
                     Qt::QueuedConnection);
    QObject::connect(BTThread, &TBTThread::SignCmdResult, DvcParamsModel, &TDvcParamsModel::OnCmdResult,
                     Qt::QueuedConnection);
    QObject::connect(USBThread, &TUSBThread::SignCmdResult, DvcParamsModel, &TDvcParamsModel::OnCmdResult,
                     Qt::QueuedConnection);

    App->setStyleSheet(AppStyleSheet(*ScreenParams));
    auto *Font = new QFont(AppFont(*ScreenParams, QApplication::font()));
    QApplication::setFont(*Font);
    // Return presses the focused button, on every screen; the application owns it.
    new TKeyboardUse(App);

    BTThread->start();
    USBThread->start();

    auto *Win = new TMainWin;
    Win->show();

    // Pairing PINs the system asks the Bluetooth link to confirm are compared by the user.
    auto *Pairing = new TPairingPrompt(Win);
    Pairing->Attach(BTThread);

    if (Seams.OnStarted)
        Seams.OnStarted();

    // SIGINT and SIGTERM end the event loop as closing the window does.
    auto *QuitSignals = new TQuitSignals;
    const int ExitCode = App->exec();
    delete QuitSignals;

    // Each link sends its closing commands to a connected device before its thread ends.
    delete BTThread;
    delete USBThread;
    delete Pairing;

    // What the links reported while closing (the "D", flushed writes) is still owed to the
    // model; nothing runs the event loop any more, so hand it over before the application goes.
    delete Win;
    QCoreApplication::sendPostedEvents(DvcParamsModel, QEvent::MetaCall);

    delete Font;
    delete App;

    // These outlive the window and the links, so late results and destructors find them.
    delete DvcParamsModel;
    delete Sound;
    delete AppParams;
    delete ScreenParams;
    return ExitCode;
}
