// The whole program: start-up to the first shown main window, CPU of the running program
// with no device (both link threads, the real serial ports and Bluetooth of this machine),
// and resident memory after connecting to the demo's Pelkan and opening every top-level
// group of its tree. Each is measured in a program run of its own; nothing is asserted.
#include "bench/Figures.h"
#include "bench/ThreadCpu.h"
#include "app/MainWin.h"
#include "app/Program.h"
#include "params/ParamsWidget.h"
#include "params/ViewParamWidget.h"
#include "tests/support/ProgramDriver.h"
#include "tools/demo/Demo.h"
#include "tools/demo/DemoEvents.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeView>

#include <algorithm>
#include <map>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr int kStartRuns = 5;
constexpr int kIdleSettleMs = 2000;
constexpr int kIdleMeasureMs = 10000;
constexpr int kReadsSettleMs = 3000;
const QString kKeyring = QStringLiteral("KorvisaBench");

char Name[] = "korvisa-device";
char *Argv[] = {Name, nullptr};

/// Runs the program (the demo when a device is given) with Drive inside its event loop.
void run(const std::shared_ptr<TSimDevice> &Device, const std::function<void()> &Drive)
{
    int Argc = 1;
    const auto Quit = [Drive] {
        Drive();
        QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    };
    if (Device) {
        RunDemo(Argc, Argv, Device, Quit);
        return;
    }
    TProgramSeams Seams;
    Seams.KeyringService = kKeyring;
    Seams.OnStarted = Quit;
    RunProgram(Argc, Argv, Seams);
}

double processCpuSeconds()
{
    rusage U{};
    getrusage(RUSAGE_SELF, &U);
    return double(U.ru_utime.tv_sec + U.ru_stime.tv_sec) + double(U.ru_utime.tv_usec + U.ru_stime.tv_usec) / 1e6;
}

/// A line of /proc/self/status in kB ("VmRSS").
double statusKb(const char *Key)
{
    QFile F(QStringLiteral("/proc/self/status"));
    if (!F.open(QIODevice::ReadOnly))
        return 0.0;
    for (const QByteArray &Line : F.readAll().split('\n'))
        if (Line.startsWith(Key))
            return Line.mid(int(qstrlen(Key)) + 1).trimmed().split(' ').first().toDouble();
    return 0.0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The runs' settings stay out of the developer's own.
    QTemporaryDir Home;
    qputenv("XDG_CONFIG_HOME", Home.path().toLocal8Bit());
    (void)argc;
    (void)argv;

    // Start-up: from before the entry to the main window shown (exposed), each run anew.
    std::vector<double> Starts;
    for (int I = 0; I < kStartRuns; ++I) {
        QElapsedTimer Clock;
        Clock.start();
        double Shown = 0.0;
        run(nullptr, [&] {
            if (QTest::qWaitForWindowExposed(MainWin))
                Shown = double(Clock.nsecsElapsed()) / 1e6;
        });
        Starts.push_back(Shown);
    }

    // Idle: the program with nothing to find, after its first probes have settled.
    double IdleCpu = 0.0;
    std::map<std::string, double> IdleByThread;
    run(nullptr, [&] {
        QTest::qWait(kIdleSettleMs);
        const double Cpu0 = processCpuSeconds();
        const std::map<std::string, double> Threads0 = ThreadCpuSeconds();
        QElapsedTimer Wall;
        Wall.start();
        QTest::qWait(kIdleMeasureMs);
        const double Seconds = double(Wall.nsecsElapsed()) / 1e9;
        IdleCpu = (processCpuSeconds() - Cpu0) / Seconds * 100.0;
        IdleByThread = ThreadCpuShares(Threads0, ThreadCpuSeconds(), Seconds);
    });

    // Memory: connected to the demo's Pelkan, every top-level group of the tree opened and read.
    double RssConnected = 0.0;
    double RssOpened = 0.0;
    double Groups = 0.0;
    run(TDemoEvents::MakeDevice(DvcModel::Pelkan), [&] {
        MainWin->show();
        TParamsWidget *Screen = ConnectListedDevice(TDemoEvents::kPassword, ProgramRig::kWaitMs);
        if (!Screen)
            return;
        QTest::qWait(kReadsSettleMs);
        RssConnected = statusKb("VmRSS:");
        QTreeView *Tree = Screen->View()->Tree();
        const QAbstractItemModel *M = Tree->model();
        for (int r = 0; r < M->rowCount(); ++r) {
            Tree->expand(M->index(r, 0));
            Tree->setCurrentIndex(M->index(r, 0));
            QTest::qWait(kTreeAnimationMs);
        }
        Groups = M->rowCount();
        QTest::qWait(kReadsSettleMs);
        RssOpened = statusKb("VmRSS:");
    });

    PrintFigure("startup_to_main_window_shown_median", Median(Starts), "ms");
    PrintFigure("startup_to_main_window_shown_max", *std::max_element(Starts.begin(), Starts.end()), "ms");
    PrintFigure("program_idle_cpu_no_device", IdleCpu, "%");
    // Where it goes.
    for (const auto &T : IdleByThread)
        if (T.second > 0.0 || T.first == "gui" || T.first == "TUSBThread" || T.first == "TBTThread")
            PrintFigure(("program_idle_cpu_no_device_thread_" + T.first).c_str(), T.second, "%");
    PrintFigure("program_idle_cpu_no_device_link_threads", IdleByThread["TUSBThread"] + IdleByThread["TBTThread"], "%");
    PrintFigure("rss_connected_demo_pelkan", RssConnected / 1024.0, "MiB");
    PrintFigure("rss_demo_pelkan_all_top_groups_open", RssOpened / 1024.0, "MiB");
    PrintFigure("top_groups_opened", Groups, "groups");
    return 0;
}
