// The program as an installer meets it on an X11 desktop (run by scripts/bench.sh on Xvfb
// with a session bus and an unlocked keyring): each figure comes from the real binaries
// started with exec, beside a minimal Qt Widgets program with one label (floor_label, built
// with the same flags) measured in the same run.
//   - start-up: exec to the window mapped and to its first drawing, from the X server's own
//     events (a MapNotify seen on the root window, a DamageNotify on the window), no polling;
//   - idle CPU with the selection screen searching (its animation turning), and connected
//     to devsim on a pseudo-terminal with the parameters page shown (devsim's CPU is its own
//     process's, not counted);
//   - resident memory after 5 s on the selection screen, and in the demo connected to its
//     Pelkan with every top-level group of the tree opened;
//   - wake-ups of the Bluetooth link thread in the demo, whose simulated adapter is present
//     (--bluetooth) with nothing on the air.
// Nothing is asserted; the figures are printed as "name value unit".
#include "bench/Figures.h"
#include "link/BTThread.h"
#include "tests/support/ThreadStats.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QThread>

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

using TClock = std::chrono::steady_clock;

constexpr int kStartRuns = 11;
constexpr int kShowTimeoutMs = 20000;
constexpr int kSettleMs = 3000;
constexpr int kIdleMs = 20000;
constexpr int kRssAfterMs = 5000;
constexpr int kWakeUpMs = 20000;
constexpr int kStopMs = 5000;
const char kGlVariable[] = "QT_XCB_GL_INTEGRATION";
// The selection screen's waiting animation: 120 pixels on the 540-pixel window, 80 ms a frame.
constexpr int kAnimationSide = 120;
constexpr int kAnimationMs = 80;

double msSince(TClock::time_point T0)
{
    return std::chrono::duration<double, std::milli>(TClock::now() - T0).count();
}

void sleepMs(int Ms)
{
    QThread::msleep(static_cast<unsigned long>(Ms));
}

/// A program started apart, in a process group of its own, stopped with SIGTERM.
class TChild {
public:
    TChild() = default;
    TChild(const TChild &) = delete;
    TChild &operator=(const TChild &) = delete;
    ~TChild() { Stop(); }

    /// Starts Argv with the environment changed by Set (NAME=VALUE) and Unset (NAME); output
    /// goes to Log (or nowhere).
    bool Start(const QStringList &Argv, const QStringList &Set = {}, const QStringList &Unset = {},
               const QString &Log = QString())
    {
        std::vector<QByteArray> Env;
        for (char **E = environ; *E; ++E) {
            const QByteArray Entry(*E);
            const QByteArray Name = Entry.left(Entry.indexOf('='));
            bool Dropped = false;
            for (const QString &N : Set + Unset)
                Dropped |= Name == N.section(QLatin1Char('='), 0, 0).toLocal8Bit();
            if (!Dropped)
                Env.push_back(Entry);
        }
        for (const QString &S : Set)
            Env.push_back(S.toLocal8Bit());
        std::vector<QByteArray> Args;
        for (const QString &A : Argv)
            Args.push_back(A.toLocal8Bit());
        std::vector<char *> ArgP, EnvP;
        for (QByteArray &A : Args)
            ArgP.push_back(A.data());
        ArgP.push_back(nullptr);
        for (QByteArray &E : Env)
            EnvP.push_back(E.data());
        EnvP.push_back(nullptr);
        const QByteArray LogPath = Log.isEmpty() ? QByteArray("/dev/null") : Log.toLocal8Bit();

        Started = TClock::now();
        Pid = fork();
        if (Pid == 0) {
            setpgid(0, 0);
            const int Out = open(LogPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int In = open("/dev/null", O_RDONLY);
            if (Out >= 0) {
                dup2(Out, STDOUT_FILENO);
                dup2(Out, STDERR_FILENO);
            }
            if (In >= 0)
                dup2(In, STDIN_FILENO);
            execve(ArgP[0], ArgP.data(), EnvP.data());
            _exit(127);
        }
        return Pid > 0;
    }

    void Stop()
    {
        if (Pid <= 0)
            return;
        kill(Pid, SIGTERM);
        const TClock::time_point T0 = TClock::now();
        int Status = 0;
        while (waitpid(Pid, &Status, WNOHANG) == 0) {
            if (msSince(T0) > kStopMs) {
                kill(Pid, SIGKILL);
                waitpid(Pid, &Status, 0);
                break;
            }
            sleepMs(10);
        }
        Pid = -1;
    }

    pid_t Pid = -1;
    TClock::time_point Started;
};

/// The X server's view: windows created, mapped and drawn into, as events on the root window
/// (SubstructureNotify) and on each new top-level window (Damage).
class TXWatch {
public:
    TXWatch()
    {
        Conn = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(Conn))
            return;
        Root = xcb_setup_roots_iterator(xcb_get_setup(Conn)).data->root;
        const uint32_t Mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(Conn, Root, XCB_CW_EVENT_MASK, &Mask);
        const xcb_query_extension_reply_t *Damage = xcb_get_extension_data(Conn, &xcb_damage_id);
        if (!Damage || !Damage->present)
            return;
        DamageEvent = Damage->first_event + XCB_DAMAGE_NOTIFY;
        free(xcb_damage_query_version_reply(Conn, xcb_damage_query_version(Conn, 1, 1), nullptr));
        xcb_flush(Conn);
        Usable = true;
    }
    ~TXWatch()
    {
        if (Conn)
            xcb_disconnect(Conn);
    }

    bool Usable = false;

    struct TShown {
        double MapMs = 0;
        double PaintMs = 0;
        xcb_window_t Window = 0;
    };

    /// Waits for the first top-level window mapped after Since and for the first drawing
    /// into it; false on time-out.
    bool WaitShown(TClock::time_point Since, TShown &Out)
    {
        Out = TShown();
        std::vector<xcb_window_t> Watched;
        while (msSince(Since) < kShowTimeoutMs) {
            xcb_generic_event_t *Ev = xcb_poll_for_event(Conn);
            if (!Ev) {
                pollfd P{xcb_get_file_descriptor(Conn), POLLIN, 0};
                poll(&P, 1, 100);
                continue;
            }
            const double At = msSince(Since);
            const uint8_t Type = Ev->response_type & 0x7f;
            if (Type == XCB_CREATE_NOTIFY) {
                const auto *C = reinterpret_cast<xcb_create_notify_event_t *>(Ev);
                // Every new top-level window is watched for drawing from its creation on,
                // well before it can be mapped and exposed.
                if (C->parent == Root && !C->override_redirect) {
                    xcb_damage_create(Conn, xcb_generate_id(Conn), C->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                    xcb_flush(Conn);
                    Watched.push_back(C->window);
                }
            } else if (Type == XCB_MAP_NOTIFY) {
                const auto *M = reinterpret_cast<xcb_map_notify_event_t *>(Ev);
                if (Out.Window == 0 && !M->override_redirect
                    && std::find(Watched.begin(), Watched.end(), M->window) != Watched.end()) {
                    Out.Window = M->window;
                    Out.MapMs = At;
                }
            } else if (Type == DamageEvent) {
                const auto *D = reinterpret_cast<xcb_damage_notify_event_t *>(Ev);
                if (Out.Window != 0 && D->drawable == Out.Window) {
                    Out.PaintMs = At;
                    free(Ev);
                    return true;
                }
            }
            free(Ev);
        }
        return false;
    }

private:
    xcb_connection_t *Conn = nullptr;
    xcb_window_t Root = 0;
    uint8_t DamageEvent = 0;
};

/// Scheduler run time of each thread of a process, in seconds, by thread name.
std::map<std::string, double> threadCpu(pid_t Pid)
{
    std::map<std::string, double> Out;
    const QString Tasks = QStringLiteral("/proc/%1/task/").arg(Pid);
    for (const QString &Tid : QDir(Tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile Sched(Tasks + Tid + QStringLiteral("/schedstat"));
        QFile Comm(Tasks + Tid + QStringLiteral("/comm"));
        if (!Sched.open(QIODevice::ReadOnly) || !Comm.open(QIODevice::ReadOnly))
            continue;
        const std::string Name = Tid == QString::number(Pid) ? "gui" : Comm.readAll().trimmed().replace(' ', '_').toStdString();
        Out[Name] += Sched.readAll().split(' ').first().toDouble() / 1e9;
    }
    return Out;
}

double sum(const std::map<std::string, double> &M)
{
    double S = 0;
    for (const auto &E : M)
        S += E.second;
    return S;
}

/// A field of /proc/PID/status: "VmRSS" in kB, "voluntary_ctxt_switches".
double statusField(const QString &Path, const char *Key)
{
    QFile F(Path);
    if (!F.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &Line : F.readAll().split('\n'))
        if (Line.startsWith(Key) && Line.at(int(qstrlen(Key))) == ':')
            return Line.mid(int(qstrlen(Key)) + 1).trimmed().split(' ').first().toDouble();
    return 0;
}

double rssMiB(pid_t Pid)
{
    return statusField(QStringLiteral("/proc/%1/status").arg(Pid), "VmRSS") / 1024.0;
}

/// Per cent of one core each process (and each thread of the first) spent over Ms.
struct TIdle {
    double Percent = 0;
    double FloorPercent = 0;
    std::map<std::string, double> Threads;
};

TIdle idleOver(pid_t Pid, pid_t Floor, int Ms)
{
    const auto Before = threadCpu(Pid);
    const auto FloorBefore = threadCpu(Floor);
    const TClock::time_point T0 = TClock::now();
    sleepMs(Ms);
    const auto After = threadCpu(Pid);
    const auto FloorAfter = threadCpu(Floor);
    const double Seconds = msSince(T0) / 1000.0;
    TIdle Out;
    for (const auto &T : After) {
        const auto Was = Before.find(T.first);
        Out.Threads[T.first] = (T.second - (Was == Before.end() ? 0.0 : Was->second)) / Seconds * 100.0;
    }
    Out.Percent = (sum(After) - sum(Before)) / Seconds * 100.0;
    Out.FloorPercent = (sum(FloorAfter) - sum(FloorBefore)) / Seconds * 100.0;
    return Out;
}

void xdotool(const QStringList &Args)
{
    TChild Tool;
    QStringList Argv{QStringLiteral("/usr/bin/xdotool")};
    Tool.Start(Argv + Args);
    int Status = 0;
    waitpid(Tool.Pid, &Status, 0);
    Tool.Pid = -1;
}

/// Where a window stands on the screen.
bool windowOrigin(xcb_window_t Window, int &X, int &Y)
{
    xcb_connection_t *C = xcb_connect(nullptr, nullptr);
    const xcb_window_t Root = xcb_setup_roots_iterator(xcb_get_setup(C)).data->root;
    xcb_translate_coordinates_reply_t *R =
        xcb_translate_coordinates_reply(C, xcb_translate_coordinates(C, Window, Root, 0, 0), nullptr);
    const bool Ok = R != nullptr;
    if (R) {
        X = R->dst_x;
        Y = R->dst_y;
        free(R);
    }
    xcb_disconnect(C);
    return Ok;
}

/// Clicks at a place of the 540 x 880 window, from its metrics, and lets the screen settle.
void clickAt(int WX, int WY, int X, int Y)
{
    xdotool({QStringLiteral("mousemove"), QString::number(WX + X), QString::number(WY + Y), QStringLiteral("click"),
             QStringLiteral("1")});
    sleepMs(800);
}

/// "Подключиться" on the selection screen, then the installer password and Return. The
/// button stands at a fixed height above the bottom, over "Объекты" and the two buttons of
/// work without a device.
void connectWithPassword(int WX, int WY)
{
    clickAt(WX, WY, 270, 645);
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"), QStringLiteral("1234")});
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    sleepMs(kSettleMs);
}

/// The pseudo-terminal devsim serves, from the first line of its log.
QString devsimPty(const QString &Log)
{
    for (int I = 0; I < 100; ++I) {
        QFile F(Log);
        if (F.open(QIODevice::ReadOnly)) {
            const QString First = QString::fromLocal8Bit(F.readLine()).trimmed();
            if (First.startsWith(QLatin1String("/dev/")))
                return First;
        }
        sleepMs(100);
    }
    return QString();
}

bool logHas(const QString &Log, const QByteArray &Text)
{
    QFile F(Log);
    return F.open(QIODevice::ReadOnly) && F.readAll().contains(Text);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    const QString Dir = QCoreApplication::applicationDirPath();
    const QString Program = Dir + QStringLiteral("/../app/korvisa-device");
    const QString Demo = Dir + QStringLiteral("/../tools/demo/korvisa-device-demo");
    const QString Devsim = Dir + QStringLiteral("/../tools/devsim/devsim");
    const QString Floor = Dir + QStringLiteral("/floor_label");
    const QString Work = QDir::tempPath() + QStringLiteral("/bench_desktop_%1").arg(getpid());
    QDir().mkpath(Work);

    TXWatch X;
    if (!X.Usable) {
        std::fprintf(stderr, "bench_desktop needs an X display with the DAMAGE extension\n");
        return 1;
    }
    // The program chooses its own OpenGL set-up; the floor is given the same one, and once
    // Qt's default, to show what that costs.
    const QStringList NoGl{QString::fromLatin1(kGlVariable) + QStringLiteral("=none")};
    const QStringList UserGl{QString::fromLatin1(kGlVariable)};
    std::vector<double> Map, Paint, FloorMap, FloorPaint, FloorGlPaint;
    for (int I = 0; I < kStartRuns; ++I) {
        TXWatch::TShown S;
        {
            TChild P;
            P.Start({Program}, {}, UserGl);
            if (X.WaitShown(P.Started, S)) {
                Map.push_back(S.MapMs);
                Paint.push_back(S.PaintMs);
            }
        }
        {
            TChild F;
            F.Start({Floor}, NoGl);
            if (X.WaitShown(F.Started, S)) {
                FloorMap.push_back(S.MapMs);
                FloorPaint.push_back(S.PaintMs);
            }
        }
        {
            TChild F;
            F.Start({Floor}, {}, UserGl);
            if (X.WaitShown(F.Started, S))
                FloorGlPaint.push_back(S.PaintMs);
        }
    }

    // The selection screen searching, nothing found: idle CPU and memory, beside the floor,
    // which redraws a square of the animation's size at its rate (120 pixels, 80 ms).
    TIdle Searching;
    double Rss = 0, FloorRss = 0;
    {
        TChild P, F;
        TXWatch::TShown S;
        P.Start({Program}, {}, UserGl);
        const bool Shown = X.WaitShown(P.Started, S);
        F.Start({Floor, QStringLiteral("--redraw"), QString::number(kAnimationMs), QString::number(kAnimationSide)}, NoGl);
        X.WaitShown(F.Started, S);
        if (Shown) {
            sleepMs(kRssAfterMs);
            Rss = rssMiB(P.Pid);
            FloorRss = rssMiB(F.Pid);
            Searching = idleOver(P.Pid, F.Pid, kIdleMs);
        }
    }

    // Connected to devsim on a pseudo-terminal, the parameters page shown.
    TIdle Linked;
    bool LinkedOk = false;
    {
        TChild Sim, P, F;
        const QString SimLog = Work + QStringLiteral("/devsim.log");
        Sim.Start({Devsim, QStringLiteral("--model"), QStringLiteral("Pelkan"), QStringLiteral("--serial"),
                   QStringLiteral("00042"), QStringLiteral("--password"), QStringLiteral("1234")},
                  {}, {}, SimLog);
        const QString Pty = devsimPty(SimLog);
        TXWatch::TShown S;
        F.Start({Floor}, NoGl);
        X.WaitShown(F.Started, S);
        P.Start({Program, QStringLiteral("--port"), Pty}, {}, UserGl);
        int WX = 0, WY = 0;
        if (!Pty.isEmpty() && X.WaitShown(P.Started, S) && windowOrigin(S.Window, WX, WY)) {
            for (int I = 0; I < 100 && !logHas(SimLog, "<- #FR"); ++I)
                sleepMs(100);
            sleepMs(1000);
            connectWithPassword(WX, WY);
            // The connection's own identification ("V" with a blank) follows the password.
            LinkedOk = logHas(SimLog, "<- #V \\r");
            sleepMs(kSettleMs);
            Linked = idleOver(P.Pid, F.Pid, kIdleMs);
        }
    }

    // The demo: its simulated Bluetooth adapter, then its Pelkan with every top-level group open.
    double BtWakeUps = 0, DemoIdleCpu = 0, RssConnected = 0, RssOpened = 0, DemoFloorRss = 0;
    int Groups = 0;
    {
        TChild P, F;
        TXWatch::TShown S;
        F.Start({Floor}, NoGl);
        X.WaitShown(F.Started, S);
        P.Start({Demo, QStringLiteral("--bluetooth")}, {}, UserGl);
        int WX = 0, WY = 0;
        if (X.WaitShown(P.Started, S) && windowOrigin(S.Window, WX, WY)) {
            sleepMs(kSettleMs);
            const double W0 = double(ThreadWakeUps(P.Pid, "TBTThread"));
            const auto Cpu0 = threadCpu(P.Pid);
            const TClock::time_point T0 = TClock::now();
            sleepMs(kWakeUpMs);
            const double Seconds = msSince(T0) / 1000.0;
            BtWakeUps = (double(ThreadWakeUps(P.Pid, "TBTThread")) - W0) / Seconds;
            DemoIdleCpu = (sum(threadCpu(P.Pid)) - sum(Cpu0)) / Seconds * 100.0;

            connectWithPassword(WX, WY);
            RssConnected = rssMiB(P.Pid);
            // The Pelkan's eight top-level rows, 45 pixels high under a 79-pixel header:
            // opened from the last up, so that no row moves before it is clicked.
            constexpr int kTopGroups = 8;
            for (int Row = kTopGroups - 1; Row >= 0; --Row)
                clickAt(WX, WY, 50, 79 + 45 * Row + 22);
            Groups = kTopGroups;
            sleepMs(kSettleMs);
            RssOpened = rssMiB(P.Pid);
            DemoFloorRss = rssMiB(F.Pid);
        }
    }
    QDir(Work).removeRecursively();

    const double Scheduled = 1000.0 / TBtTimings::kDiscoveryPauseMs;
    PrintFigureWithPeer("startup_exec_to_window_painted_median", Median(Paint),
                        "startup_exec_to_window_painted_median_floor_one_label", Median(FloorPaint), "ms");
    PrintFigureWithPeer("startup_exec_to_window_mapped_median", Median(Map),
                        "startup_exec_to_window_mapped_median_floor_one_label", Median(FloorMap), "ms");
    PrintFigure("startup_exec_to_window_painted_max", Paint.empty() ? 0.0 : *std::max_element(Paint.begin(), Paint.end()), "ms");
    PrintFigure("startup_floor_one_label_with_qt_default_opengl_painted_median", Median(FloorGlPaint), "ms");
    PrintFigure("startup_runs", double(Paint.size()), "runs");
    PrintFigureWithPeer("idle_cpu_selection_searching_20s", Searching.Percent,
                        "idle_cpu_selection_searching_20s_floor_one_label_redrawing_120px_every_80ms",
                        Searching.FloorPercent, "%");
    for (const auto &T : Searching.Threads)
        if (T.second >= 0.001 || T.first == "gui")
            PrintFigure(("idle_cpu_selection_searching_thread_" + T.first).c_str(), T.second, "%");
    PrintFigureWithPeer("idle_cpu_connected_devsim_parameters_page_20s", Linked.Percent,
                        "idle_cpu_connected_devsim_parameters_page_20s_floor_one_label", Linked.FloorPercent, "%");
    for (const auto &T : Linked.Threads)
        if (T.second >= 0.001 || T.first == "gui")
            PrintFigure(("idle_cpu_connected_devsim_thread_" + T.first).c_str(), T.second, "%");
    PrintFigure("idle_cpu_connected_devsim_connected", LinkedOk ? 1 : 0, "");
    PrintFigureWithPeer("rss_selection_screen_after_5s", Rss, "rss_selection_screen_after_5s_floor_one_label", FloorRss, "MiB");
    PrintFigureWithPeer("rss_demo_pelkan_connected", RssConnected, "rss_demo_pelkan_connected_floor_one_label", DemoFloorRss, "MiB");
    PrintFigureWithPeer("rss_demo_pelkan_all_top_groups_open", RssOpened,
                        "rss_demo_pelkan_all_top_groups_open_floor_one_label", DemoFloorRss, "MiB");
    PrintFigure("rss_demo_pelkan_top_groups_opened", Groups, "groups");
    PrintFigureWithPeer("bt_thread_wakeups_demo_adapter_idle", BtWakeUps,
                        "bt_thread_wakeups_demo_adapter_idle_floor_scheduled_discoveries", Scheduled, "1/s");
    PrintFigure("idle_cpu_demo_selection_device_listed", DemoIdleCpu, "%");
    return 0;
}
