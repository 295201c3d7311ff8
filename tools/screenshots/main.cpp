// screenshots OUTDIR: the demo program offscreen (or on any display), driven through every
// screen as an installer goes, each saved as a PNG of the program window. A Pelkan session
// shows the device list, the password, the panel, the tree, an editor of each input kind,
// the selection dialog, reading all, the search, the history, the binding, sensor, thermo,
// WiFi and polling screens, a value waiting for the device and the password asked again; a
// Tivor-II session its editors, the panel's menu, the journal and the module state. Prints "saved NAME" for each file and, at the end, "screens N";
// exits 1 when a screen could not be reached.
//   screenshots OUTDIR --hidpi: only hidpi.png, the parameter tree on the screen the tour runs
//   on (a screen of twice the density: scripts/screenshots.sh runs it on one).
#include "app/MainWin.h"
#include "tools/demo/Demo.h"
#include "tools/demo/DemoEvents.h"
#include "tools/screenshots/Shots.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

/// One demo session with a device of the type; Drive gets its device and parameters screen.
bool session(int DvcType, const QString &Dir, const std::function<bool(TSimDevice &, TParamsWidget &)> &Drive)
{
    QDir().mkpath(Dir);
    static char Name[] = "screenshots";
    static char *Argv[] = {Name, nullptr};
    int Argc = 1;
    const std::shared_ptr<TSimDevice> Device = TDemoEvents::MakeDevice(DvcType);
    Shots::StageForms(*Device);
    bool Ok = false;
    RunDemo(Argc, Argv, Device, [&] {
        MainWin->show();
        if (TParamsWidget *Screen = Shots::Connect(TDemoEvents::kPassword, Dir))
            Ok = Drive(*Device, *Screen);
        else
            std::printf("could not connect\n");
        QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    });
    return Ok;
}

} // namespace

int main(int argc, char **argv)
{
    const QString Dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screens");
    const bool HiDpi = argc > 2 && QByteArray(argv[2]) == "--hidpi";
    // The settings and the history of changes of these sessions stay out of the developer's own,
    // in a home of their own laid out as a user's is, so "О программе" shows the usual places.
    QTemporaryDir Home;
    qputenv("HOME", Home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", QDir(Home.path()).filePath(QStringLiteral(".config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", QDir(Home.path()).filePath(QStringLiteral(".local/share")).toLocal8Bit());
    QDir(Home.path()).mkpath(QStringLiteral("Documents"));

    if (HiDpi) {
        // The way in and the tree go to a folder of their own; only the tree is kept.
        QTemporaryDir Scratch;
        const bool Ok = session(DvcModel::Pelkan, Scratch.path(), [&](TSimDevice &, TParamsWidget &Screen) {
            return Shots::Tree(Screen, Scratch.path()) && Shots::Save(Dir, QStringLiteral("hidpi.png"));
        });
        std::printf("screens %d\n", Ok ? 1 : 0);
        return Ok ? 0 : 1;
    }

    bool Ok = session(DvcModel::Pelkan, Dir, [&](TSimDevice &Device, TParamsWidget &Screen) {
        bool All = Shots::Tree(Screen, Dir);
        // The panel's menu over the tree: a Pelkan's fits the window (a Tivor-II's adds its
        // journal and state).
        All = Shots::Menu(Dir) && All;
        All = Shots::Editors(Device, Screen, Dir) && All;
        All = Shots::SelectDialog(Screen, Dir) && All;
        All = Shots::WholeDevice(Dir) && All;
        All = Shots::Forms(Device, Screen, Dir) && All;
        All = Shots::ConfigScreens(Device.Serial(), Dir) && All;
        // It leaves the device on another password.
        All = Shots::Pending(Device, Screen, Dir) && All;
        All = Shots::SiteCard() && All;
        // It leaves the device, for a file.
        All = Shots::Offline(Dir) && All;
        // Last: from the selection screen.
        return Shots::RegisterScreens(Dir) && All;
    });
    // The second session's connection shots are the Tivor-II's; the Pelkan's stay.
    const QString TivorDir = QDir(Dir).filePath(QStringLiteral("tivor"));
    Ok = session(DvcModel::TivorII, TivorDir, [&](TSimDevice &Device, TParamsWidget &Screen) {
        const bool All = Shots::Editors(Device, Screen, Dir);
        return Shots::TivorScreens(Dir) && All;
    }) && Ok;
    QDir(TivorDir).removeRecursively();
    int Kept = 0;
    for (const QString &Path : Shots::Written())
        Kept += QFileInfo(Path).absolutePath() == QDir(Dir).absolutePath() ? 1 : 0;
    std::printf("screens %d\n", Kept);
    return Ok ? 0 : 1;
}
