// The USB link against a simulated Pelkan on a real pseudo-terminal: one "R" round trip
// through TUSBThread and TComPortWin beside the raw round trip of the same bytes on the same
// terminal, the same reads back to back, and the CPU the program spends while the link idles.
#include "bench/Figures.h"
#include "bench/SpinUntil.h"
#include "bench/ThreadCpu.h"
#include "link/BTThread.h"
#include "link/ComPortWin.h"
#include "link/MetaTypes.h"
#include "link/USBThread.h"
#include "tools/devsim/PtyServer.h"
#include "tools/devsim/SimDevice.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSerialPort>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRounds = 200;
constexpr int kIdleSeconds = 3;
const QString kFrame = QStringLiteral("#R TST\r");

double percentile(std::vector<double> V, double P)
{
    std::sort(V.begin(), V.end());
    return V.empty() ? 0.0 : V[std::min(V.size() - 1, size_t(P * double(V.size())))];
}

double processCpuSeconds()
{
    timespec T{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &T);
    return double(T.tv_sec) + double(T.tv_nsec) * 1e-9;
}


/// The same frame written and its reply read straight on the terminal, as the floor.
std::vector<double> rawRoundTrips(const QString &Port)
{
    std::vector<double> Ms;
    QSerialPort Serial(Port);
    if (!Serial.open(QIODevice::ReadWrite))
        return Ms;
    for (int I = 0; I < kRounds; ++I) {
        QElapsedTimer Clock;
        Clock.start();
        Serial.write(kFrame.toLatin1());
        Serial.waitForBytesWritten(1000);
        QByteArray Reply;
        while (!Reply.endsWith("\r\n") && Serial.waitForReadyRead(1000))
            Reply += Serial.readAll();
        Ms.push_back(double(Clock.nsecsElapsed()) / 1e6);
    }
    return Ms;
}

struct TLinkRig {
    std::unique_ptr<TUSBThread> Link;
    QObject Receiver;
    int Results = 0;
    int Found = 0;

    explicit TLinkRig(const QStringList &Ports)
    {
        Link = std::make_unique<TUSBThread>(nullptr, [Ports] { return std::unique_ptr<TComPort>(new TComPortWin(Ports)); });
        QObject::connect(Link.get(), &TUSBThread::SignCmdResult, &Receiver, [this](TCmdData) { ++Results; }, Qt::QueuedConnection);
        QObject::connect(Link.get(), &TUSBThread::SignAddDevice, &Receiver, [this](TDvcSelInfo DI) { Found = DI.State == 2 ? DI.DvcType : 0; }, Qt::QueuedConnection);
        Link->start();
    }

    void send(const TCmdData &C)
    {
        QMetaObject::invokeMethod(Link.get(), "OnSendCmd", Qt::QueuedConnection, Q_ARG(TCmdData, C));
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    RegisterMetaTypes();

    // Nothing plugged in: the link probes an empty port list.
    double IdleNone = 0;
    {
        TLinkRig Empty(QStringList{});
        QThread::sleep(1);
        const double Cpu = processCpuSeconds();
        QThread::sleep(kIdleSeconds);
        IdleNone = (processCpuSeconds() - Cpu) / kIdleSeconds * 100.0;
    }

    // Both links as the program runs them with nothing plugged in: the system's ports and
    // the Bluetooth adapter (none here), the same idle figure the whole program shows.
    double IdleBoth = 0;
    std::map<std::string, double> IdleBothThreads;
    {
        auto Usb = std::make_unique<TUSBThread>();
        auto Bt = std::make_unique<TBTThread>();
        Usb->start();
        Bt->start();
        QThread::sleep(1);
        const double Cpu = processCpuSeconds();
        const auto Threads = ThreadCpuSeconds();
        QThread::sleep(kIdleSeconds);
        IdleBoth = (processCpuSeconds() - Cpu) / kIdleSeconds * 100.0;
        IdleBothThreads = ThreadCpuShares(Threads, ThreadCpuSeconds(), kIdleSeconds);
    }

    // The simulated device comes only now: its server's thread is no part of the idle figures.
    auto Device = std::make_shared<TSimDevice>(DvcModel::Pelkan, QStringLiteral("42"), QStringLiteral("1234"));
    Device->SetParam(QStringLiteral("TST"), QStringLiteral("5"));
    TPtyServer Server(Device);
    if (!Server.Start())
        return 1;
    const std::vector<double> Raw = rawRoundTrips(Server.PortName());

    TLinkRig Rig(QStringList{Server.PortName()});
    if (!SpinUntil([&] { return Rig.Found == DvcModel::Pelkan; }))
        return 1;
    TDvcSelInfo DI;
    DI.DvcType = DvcModel::Pelkan;
    DI.Link = DvcLinkUSB;
    DI.Number = QStringLiteral("42");
    DI.Password = QStringLiteral("1234");
    QMetaObject::invokeMethod(Rig.Link.get(), "OnSetDvcConnect", Qt::QueuedConnection, Q_ARG(TDvcSelInfo, DI));
    if (!SpinUntil([&] { return Rig.Results >= 1; }))
        return 1;

    std::vector<double> One;
    const TCmdData Read(QStringLiteral("R"), QStringLiteral("TST"));
    for (int I = 0; I < kRounds; ++I) {
        const int Before = Rig.Results;
        QElapsedTimer Clock;
        Clock.start();
        Rig.send(Read);
        SpinUntil([&] { return Rig.Results > Before; });
        One.push_back(double(Clock.nsecsElapsed()) / 1e6);
        QThread::msleep(3);
    }

    const int Before = Rig.Results;
    QElapsedTimer Clock;
    Clock.start();
    for (int I = 0; I < kRounds; ++I)
        Rig.send(Read);
    SpinUntil([&] { return Rig.Results >= Before + kRounds; }, 60000);
    const double BackToBack = double(Clock.nsecsElapsed()) / 1e6 / kRounds;

    // The link's side only: this thread and the link thread, not the simulator's server
    // thread, whose answers to the keep-alive probes are the device's work.
    const auto LinkedThreads0 = ThreadCpuSeconds();
    QElapsedTimer LinkedClock;
    LinkedClock.start();
    QThread::sleep(kIdleSeconds);
    const auto LinkedShares = ThreadCpuShares(LinkedThreads0, ThreadCpuSeconds(), double(LinkedClock.nsecsElapsed()) / 1e9);
    const double IdleLinked = LinkedShares.at("gui") + LinkedShares.at("TUSBThread");
    double IdleSimulator = 0;
    for (const auto &T : LinkedShares)
        if (T.first != "gui" && T.first != "TUSBThread")
            IdleSimulator += T.second;

    const double RawMedian = percentile(Raw, 0.5);
    PrintFigureWithPeer("usb_read_round_trip_median", percentile(One, 0.5), "usb_read_round_trip_median_peer_raw_pty", RawMedian, "ms");
    PrintFigure("usb_read_overhead_median", percentile(One, 0.5) - RawMedian, "ms");
    PrintFigure("usb_read_overhead_p90", percentile(One, 0.9) - percentile(Raw, 0.9), "ms");
    PrintFigureWithPeer("usb_read_back_to_back_per_command", BackToBack, "usb_read_back_to_back_peer_raw_pty", RawMedian, "ms");
    PrintFigure("usb_link_idle_cpu_no_device", IdleNone, "%");
    PrintFigure("both_links_idle_cpu_system_ports_no_device", IdleBoth, "%");
    for (const char *Thread : {"TUSBThread", "TBTThread"})
        PrintFigure((std::string("both_links_idle_cpu_system_ports_no_device_thread_") + Thread).c_str(),
                    IdleBothThreads[Thread], "%");
    PrintFigure("usb_link_idle_cpu_linked_pelkan_link_threads", IdleLinked, "%");
    PrintFigure("usb_link_idle_cpu_linked_pelkan_simulator_apart", IdleSimulator, "%");
    return 0;
}
