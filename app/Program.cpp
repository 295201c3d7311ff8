#include "app/Program.h"

#include "app/MainWin.h"
#include "app/QuitSignals.h"
#include "batch/BatchRun.h"
#include "batch/CommandLine.h"
#include "connect/PairingPrompt.h"
#include "link/BTThread.h"
#include "link/ComPortWin.h"
#include "link/LinkHub.h"
#include "link/MetaTypes.h"
#include "link/USBThread.h"
#include "model/DvcParamsModel.h"
#include "register/Register.h"
#include "settings/AppParams.h"
#include "ui/AppStyle.h"
#include "ui/ScreenParams.h"
#include "ui/Sound.h"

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
    // These name the settings store and the data folder, the register's, of both kinds of run.
    QCoreApplication::setOrganizationName(QStringLiteral("Korvisa"));
    QCoreApplication::setApplicationName(QStringLiteral("KorvisaDevice"));

    // Saving, loading and comparing from a script run without a window or a display.
    if (TCommandLine::IsBatch(TCommandLine::Arguments(argc, argv)))
        return RunBatch(argc, argv, Seams.MakePort);

    // Every cross-thread connection carries one of these, so they come first.
    RegisterMetaTypes();

    // Must be set before the application object exists.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);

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
    // read the user's filters from the application parameters; the hub owns them, and the
    // model and every screen talk to devices through it.
    new TAppParams(Seams.KeyringService);
    // The register opens before any screen: the selection screen tells what it found.
    auto *Reg = new TRegister;
    OpenRunRegister(*Reg, Seams.RegisterPath.isEmpty() ? Args.RegisterFile : Seams.RegisterPath, [](const QString &) {});
    new TSound;
    new TScreenParams;
    auto *Hub = new TLinkHub;
    Hub->AddLink(std::make_unique<TBTThread>(AppParams, Seams.MakeBackend));
    Hub->AddLink(std::make_unique<TUSBThread>(AppParams, MakePort));
    new TDvcParamsModel;
    Hub->Tie(DvcParamsModel, &TDvcParamsModel::SignSendCmd, DvcParamsModel, &TDvcParamsModel::OnCmdResult);

    App->setStyleSheet(AppStyleSheet(*ScreenParams));
    auto *Font = new QFont(AppFont(*ScreenParams, QApplication::font()));
    QApplication::setFont(*Font);

    Hub->Start();

    auto *Win = new TMainWin(*Hub);
    Win->show();

    // Pairing PINs the system asks the Bluetooth link to confirm are compared by the user.
    auto *Pairing = new TPairingPrompt(Win);
    Pairing->Attach(*Hub);

    if (Seams.OnStarted)
        Seams.OnStarted();

    // SIGINT and SIGTERM end the event loop as closing the window does.
    auto *QuitSignals = new TQuitSignals;
    const int ExitCode = App->exec();
    delete QuitSignals;

    // Each link sends its closing commands to a connected device before its thread ends.
    Hub->EndLinks();
    delete Pairing;

    // What the links reported while closing (the "D", flushed writes) is still owed to the
    // model; nothing runs the event loop any more, so the hub hands it over before the
    // application goes.
    delete Win;
    QCoreApplication::sendPostedEvents(Hub, QEvent::MetaCall);
    delete Hub;

    delete Font;
    delete App;

    // These outlive the window and the links, so late results and destructors find them.
    delete DvcParamsModel;
    delete Reg;
    delete Sound;
    delete AppParams;
    delete ScreenParams;
    return ExitCode;
}
