// Whole-device work of the panel on a Pelkan (2,367 rows): "Прочитать все" against the
// in-process simulator on the USB link with no device delay, beside the same reads queued
// to the link all at once; the same over a real pseudo-terminal against devsim (the real
// binary), each command beside devsim's own raw round trip of a read on that terminal; and
// the search over every row, per query, with all values read.
#include "bench/Figures.h"
#include "bench/SpinUntil.h"
#include "link/MetaTypes.h"
#include "link/ComPortWin.h"
#include "link/USBThread.h"
#include "model/DvcParamsModel.h"
#include "model/ParamSearch.h"
#include "model/ReadAllDriver.h"
#include "model/SchemaLoader.h"
#include "tools/devsim/SimDevice.h"
#include "tools/devsim/SimPorts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <vector>

#include <functional>
#include <memory>

namespace {

constexpr int kPelkan = DvcModel::Pelkan;
constexpr int kWaitMs = 300000;


/// The in-process USB ports with a simulated Pelkan on them.
TUSBThread::TPortFactory simulatedPorts()
{
    auto D = std::make_shared<TSimDevice>(kPelkan, QStringLiteral("42"), QStringLiteral("1234"));
    return [D] {
        auto Ports = std::make_unique<TSimPorts>();
        Ports->AddDevice(D);
        return Ports;
    };
}

/// A fresh Pelkan tree tied to a Pelkan behind the ports (the simulated one by default), selected.
struct TPelkanRig {
    TDvcParamsModel Model;
    std::unique_ptr<TUSBThread> Link;
    const QString Number;
    int Results = 0;
    bool Found = false;

    explicit TPelkanRig(TUSBThread::TPortFactory MakePorts = simulatedPorts(), const QString &Serial = QStringLiteral("42"))
        : Number(Serial)
    {
        Model.LoadSchema(kPelkan);
        Link = std::make_unique<TUSBThread>(nullptr, std::move(MakePorts));
        QObject::connect(&Model, &TDvcParamsModel::SignSendCmd, Link.get(), &TUSBThread::OnSendCmd, Qt::QueuedConnection);
        QObject::connect(Link.get(), &TUSBThread::SignCmdResult, &Model, &TDvcParamsModel::OnCmdResult, Qt::QueuedConnection);
        QObject::connect(Link.get(), &TUSBThread::SignCmdResult, &Model, [this] { ++Results; }, Qt::QueuedConnection);
        QObject::connect(Link.get(), &TUSBThread::SignAddDevice, &Model, [this](TDvcSelInfo DI) { Found = DI.State == 2; },
                         Qt::QueuedConnection);
        Link->start();
    }
    bool Select()
    {
        if (!SpinUntil([this] { return Found; }))
            return false;
        TDvcSelInfo DI;
        DI.DvcType = kPelkan;
        DI.Link = DvcLinkUSB;
        DI.Number = Number;
        DI.Password = QStringLiteral("1234");
        QMetaObject::invokeMethod(Link.get(), "OnSetDvcConnect", Qt::QueuedConnection, Q_ARG(TDvcSelInfo, DI));
        return SpinUntil([this] { return Results >= 1; });
    }
};

/// A selected Pelkan rig for one timed run, or null (the benchmark is then skipped).
std::unique_ptr<TPelkanRig> readyRig(benchmark::State &State)
{
    auto Rig = std::make_unique<TPelkanRig>();
    if (Rig->Select())
        return Rig;
    State.SkipWithError("the simulated Pelkan did not answer");
    return nullptr;
}

int ReadCommands = 0;
// Wall-clock seconds of the last run of each: the link thread does the work, so the CPU
// time of this thread says nothing.
double ReadAllSeconds = 0;
double QueuedSeconds = 0;

void BM_ReadAllPelkan(benchmark::State &State)
{
    for (auto _ : State) {
        State.PauseTiming();
        const std::unique_ptr<TPelkanRig> Rig = readyRig(State);
        if (!Rig)
            return;
        TReadAllDriver Driver(&Rig->Model);
        bool Done = false;
        QObject::connect(&Driver, &TParamSweep::SignFinished, &Rig->Model, [&Done] { Done = true; });
        ReadCommands = Driver.Unread();
        State.ResumeTiming();
        QElapsedTimer Clock;
        Clock.start();
        Driver.Start();
        SpinUntil([&Done] { return Done; }, kWaitMs);
        ReadAllSeconds = double(Clock.nsecsElapsed()) / 1e9;
    }
    State.counters["commands_per_s"] = benchmark::Counter(double(ReadCommands), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadAllPelkan)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

/// The floor: the same reads handed to the link at once, so only the link paces them.
void BM_ReadsQueuedAtOncePelkan(benchmark::State &State)
{
    for (auto _ : State) {
        State.PauseTiming();
        const std::unique_ptr<TPelkanRig> Rig = readyRig(State);
        if (!Rig)
            return;
        const int N = TReadAllDriver(&Rig->Model).Unread();
        const int Before = Rig->Results;
        State.ResumeTiming();
        QElapsedTimer Clock;
        Clock.start();
        std::function<void(const TParamNode &)> Walk = [&](const TParamNode &Node) {
            for (const TParamNode *C : Node.Children) {
                Walk(*C);
                Rig->Model.RequestValue(C);
            }
        };
        Walk(Rig->Model.RootNode());
        SpinUntil([&] { return Rig->Results >= Before + N; }, kWaitMs);
        QueuedSeconds = double(Clock.nsecsElapsed()) / 1e9;
    }
}
BENCHMARK(BM_ReadsQueuedAtOncePelkan)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

/// "Прочитать все" on devsim over a pseudo-terminal, and devsim's raw round trip there.
struct TPtyReadAll {
    double PerCommandMs = 0;
    double RawMedianMs = 0;
    double Seconds = 0;
    int Commands = 0;
    int Done = 0; ///< read, of the commands
};

constexpr int kRawRounds = 300;

/// A read of a zone's value written and its reply read straight on the terminal.
double rawReadMedianMs(const QString &Port)
{
    std::vector<double> Ms;
    QSerialPort Serial(Port);
    if (!Serial.open(QIODevice::ReadWrite))
        return 0;
    const QByteArray Frame("#R ZBR-1\r");
    for (int I = 0; I < kRawRounds; ++I) {
        QElapsedTimer Clock;
        Clock.start();
        Serial.write(Frame);
        Serial.waitForBytesWritten(1000);
        QByteArray Reply;
        while (!Reply.endsWith("\r\n") && Serial.waitForReadyRead(1000))
            Reply += Serial.readAll();
        Ms.push_back(double(Clock.nsecsElapsed()) / 1e6);
    }
    std::sort(Ms.begin(), Ms.end());
    return Ms[Ms.size() / 2];
}

TPtyReadAll readAllOverPty()
{
    TPtyReadAll Out;
    QTemporaryDir Dir;
    const QString Log = Dir.filePath(QStringLiteral("devsim.log"));
    QProcess Sim;
    Sim.setStandardOutputFile(Log);
    Sim.setStandardInputFile(QProcess::nullDevice());
    Sim.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/devsim/devsim"),
              {QStringLiteral("--model"), QStringLiteral("Pelkan"), QStringLiteral("--serial"), QStringLiteral("00042"),
               QStringLiteral("--password"), QStringLiteral("1234")});
    QString Pty;
    for (int I = 0; I < 100 && Pty.isEmpty(); ++I) {
        QThread::msleep(100);
        QFile F(Log);
        if (F.open(QIODevice::ReadOnly)) {
            const QString First = QString::fromLocal8Bit(F.readLine()).trimmed();
            if (First.startsWith(QLatin1String("/dev/")))
                Pty = First;
        }
    }
    if (Pty.isEmpty())
        return Out;
    Out.RawMedianMs = rawReadMedianMs(Pty);

    TPelkanRig Rig([Pty] { return std::unique_ptr<TComPort>(new TComPortWin(QStringList{Pty})); },
                   QStringLiteral("00042"));
    if (!Rig.Select()) {
        Sim.terminate();
        Sim.waitForFinished();
        return Out;
    }
    TReadAllDriver Driver(&Rig.Model);
    bool Done = false;
    QObject::connect(&Driver, &TParamSweep::SignFinished, &Rig.Model, [&Done, &Out](TSweepResult R) {
        Done = true;
        Out.Done = R.Done;
    });
    Out.Commands = Driver.Unread();
    QElapsedTimer Clock;
    Clock.start();
    Driver.Start();
    SpinUntil([&Done] { return Done; }, kWaitMs);
    Out.Seconds = double(Clock.nsecsElapsed()) / 1e9;
    Out.PerCommandMs = Out.Commands > 0 ? Out.Seconds * 1e3 / Out.Commands : 0;
    Sim.terminate();
    Sim.waitForFinished();
    return Out;
}

TDvcParamsModel *ReadModel = nullptr;

/// Every value of the tree read, as after "Прочитать все": the simulator's store answers.
void readEverything(TDvcParamsModel &Model)
{
    const QHash<QString, QString> Store = TSimDevice(kPelkan, QStringLiteral("42"), QStringLiteral("1234")).Params();
    for (auto It = Store.constBegin(); It != Store.constEnd(); ++It) {
        TCmdData C(QStringLiteral("R"), It.key());
        C.Answer = It.value();
        Model.OnCmdResult(C);
    }
}

void BM_FindPelkan(benchmark::State &State, const char *Query)
{
    const QString Q = QString::fromUtf8(Query);
    int Hits = 0;
    for (auto _ : State)
        Hits = FindParams(ReadModel->RootNode(), Q).size();
    State.counters["hits"] = Hits;
}
BENCHMARK_CAPTURE(BM_FindPelkan, caption, "Зона 1")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindPelkan, other_case, "ПРИЕМНИКА")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindPelkan, value, "192.168")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindPelkan, nothing, "Эльбрус")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    RegisterMetaTypes();
    TDvcParamsModel Model;
    Model.LoadSchema(kPelkan);
    readEverything(Model);
    ReadModel = &Model;

    benchmark::Initialize(&argc, argv);
    TFigureReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    const TPtyReadAll Pty = readAllOverPty();

    std::printf("\n");
    const double ReadAll = ReadAllSeconds;
    PrintFigureWithPeer("read_all_pelkan", ReadAll, "read_all_pelkan_peer_queued_at_once", QueuedSeconds, "s");
    PrintFigure("read_all_pelkan_commands", ReadCommands, "");
    PrintFigure("read_all_pelkan_commands_per_second", ReadAll > 0 ? ReadCommands / ReadAll : 0.0, "1/s");
    PrintFigureWithPeer("read_all_pelkan_devsim_pty_per_command", Pty.PerCommandMs,
                        "read_all_pelkan_devsim_pty_per_command_floor_raw_round_trip", Pty.RawMedianMs, "ms");
    PrintFigure("read_all_pelkan_devsim_pty", Pty.Seconds, "s");
    PrintFigure("read_all_pelkan_devsim_pty_commands", Pty.Commands, "");
    PrintFigure("read_all_pelkan_devsim_pty_commands_read", Pty.Done, "");
    for (const char *Name : {"caption", "other_case", "value", "nothing"})
        PrintFigure((std::string("find_pelkan_") + Name).c_str(),
                    Reporter.SecondsOf(std::string("BM_FindPelkan/") + Name) * 1000.0, "ms");
    return 0;
}
