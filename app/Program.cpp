#include "app/Program.h"

#include "app/MainWin.h"
#include "app/QuitSignals.h"
#include "batch/BatchRun.h"
#include "batch/CommandLine.h"
#include "connect/PairingPrompt.h"
#include "link/BTThread.h"
#include "link/ComPortWin.h"
#include "link/LinkHub.h"
#include "link/LinkLog.h"
#include "link/MetaTypes.h"
#include "link/Secrets.h"
#include "link/USBThread.h"
#include "model/DvcParamsModel.h"
#include "register/Register.h"
#include "model/ParamRows.h"
#include "settings/AppParams.h"
#include "ui/AppStyle.h"
#include "ui/DesktopIntegration.h"
#include "ui/KeyboardUse.h"
#include "ui/ScreenParams.h"
#include "ui/Sound.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QGuiApplication>

#include <cstdio>
#include <memory>

namespace {

/// Nothing here is drawn with OpenGL, yet Qt's X11 platform would load the system's OpenGL
/// all the same (with a software renderer, a compiler behind it: some 50 MiB and 40 ms
/// before the window shows). A choice the user's environment makes explicitly stands.
void skipUnusedOpenGl()
{
    const char *const Variable = "QT_XCB_GL_INTEGRATION";
    if (!qEnvironmentVariableIsSet(Variable))
        qputenv(Variable, "none");
}

const QString kApplicationName = QStringLiteral("KorvisaDevice");

/// The link log the command line asks for; false when it cannot be written (told on
/// standard error).
bool openLinkLog(const TCommandLine &Args, std::unique_ptr<TLinkLog> &Log)
{
    if (Args.LinkLog.isEmpty())
        return true;
    QString Error;
    // Read once: the names of every secret the built-in schemas mark.
    Log = TLinkLog::Open(Args.LinkLog, [Secrets = SecretParamNames()](const QString &Name) {
        return Secrets.contains(Name);
    }, &Error);
    if (Log)
        return true;
    std::fprintf(stderr, "%s: журнал связи: %s (--help: справка)\n", Args.Program.toLocal8Bit().constData(),
                 Error.toLocal8Bit().constData());
    return false;
}

} // namespace

int RunProgram(int &argc, char **argv, const TProgramSeams &Seams)
{
    // Taken out of the environment first thing, before any thread could look at it or any
    // child inherit it. Only a batch run uses it.
    QString EnvPassword = TBatchRun::TakePasswordVariable();
    // The whole command line is checked before anything needs a display.
    const TCommandLine Args = TCommandLine::Parse(TCommandLine::Arguments(argc, argv));
    if (Args.Exit || Args.Batch == TCommandLine::NoBatch)
        WipeText(EnvPassword);
    if (Args.Report())
        return Args.ExitCode;
    std::unique_ptr<TLinkLog> Log;
    if (!openLinkLog(Args, Log))
        return TCommandLine::kUsageError;

    // These name the settings store and the data folder (the register).
    const QString AppName = Seams.ApplicationName.isEmpty() ? kApplicationName : Seams.ApplicationName;
    QCoreApplication::setOrganizationName(QStringLiteral("Korvisa"));
    QCoreApplication::setApplicationName(AppName);

    // Saving, loading and comparing from a script run without a window or a display.
    if (Args.Batch != TCommandLine::NoBatch)
        return RunBatch(argc, argv, std::move(EnvPassword), Seams.MakePort);

    // Every cross-thread connection carries one of these, so they come first.
    RegisterMetaTypes();

    // Must be set before the application object exists: sizes are in logical pixels, and a
    // screen of twice the density draws everything (images too) at twice the pixels. Qt 6
    // always does so; Qt 5 when asked.
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
#endif
    skipUnusedOpenGl();
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);

    // Files the program writes say which version wrote them.
    QCoreApplication::setApplicationVersion(ProgramVersion());
    auto *App = new QApplication(argc, argv);
    InstallQtTranslations(App);
    SetDesktopIdentity();
    TUSBThread::TPortFactory MakePort = Seams.MakePort;
    if (!MakePort && !Args.Ports.isEmpty())
        MakePort = [Ports = Args.Ports] { return std::make_unique<TComPortWin>(Ports, true); };

    // The process-wide objects, in this order; each publishes its own pointer. The links
    // read the user's filters from the application parameters; the hub owns them, and the
    // model and every screen talk to devices through it.
    new TAppParams(Seams.KeyringService, nullptr, AppName + QStringLiteral("Settings"));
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
    // Return presses the focused button, on every screen; the application owns it.
    new TKeyboardUse(App);

    Hub->Start();

    auto *Win = new TMainWin(*Hub);
    Win->show();
    if (!Args.OpenFile.isEmpty())
        Win->OpenFileSoon(Args.OpenFile);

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
    Log.reset();
    return ExitCode;
}
