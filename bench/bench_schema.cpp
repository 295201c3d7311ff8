// Loading a schema and finding nodes by command name, as every connection and every reply
// does. Each figure is printed beside its floor: the QSettings parse of the same file that
// reads every key once, and a plain hash lookup of the same name.
#include "bench/Figures.h"
#include "model/DvcParamsModel.h"
#include "model/ParamNames.h"
#include "model/ParamNode.h"
#include "model/SchemaLoader.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <cmath>

namespace {

constexpr int kPelkan = 4;

// Copies of the Pelkan file with every repeated level scaled, from a tenth to thirty times.
const double kScales[] = {0.1, 1.0, 10.0, 30.0};
constexpr int kScaleCount = int(sizeof(kScales) / sizeof(kScales[0]));

QTemporaryDir *ScaledDir = nullptr;
int ScaledNodes[kScaleCount] = {};

QString scaledPath(int Index)
{
    return ScaledDir->filePath(QStringLiteral("Pelkan-%1.ini").arg(Index));
}

QByteArray scaledText(const QByteArray &Text, double Scale)
{
    static const QRegularExpression RangeLine(QStringLiteral("^Range\\s*=\\s*(\\d+)\\s*\\|\\s*(\\d+)"),
                                              QRegularExpression::MultilineOption);
    QString Out = QString::fromUtf8(Text);
    QString Result;
    int At = 0;
    auto It = RangeLine.globalMatch(Out);
    while (It.hasNext()) {
        const QRegularExpressionMatch M = It.next();
        const int First = M.captured(1).toInt();
        const int Count = M.captured(2).toInt() - First + 1;
        const int Scaled = std::max(1, int(std::lround(Count * Scale)));
        Result += Out.mid(At, M.capturedStart() - At);
        Result += QStringLiteral("Range= %1 | %2").arg(First).arg(First + Scaled - 1);
        At = M.capturedEnd();
    }
    Result += Out.mid(At);
    return Result.toUtf8();
}

void writeScaledCopies()
{
    ScaledDir = new QTemporaryDir;
    QFile Resource(SchemaResourcePath(kPelkan));
    TParamNode Probe;
    LoadDeviceSchema(Probe, kPelkan); // makes the built-in resources reachable
    Resource.open(QIODevice::ReadOnly);
    const QByteArray Text = Resource.readAll();
    for (int I = 0; I < kScaleCount; ++I) {
        QFile Out(scaledPath(I));
        Out.open(QIODevice::WriteOnly);
        Out.write(scaledText(Text, kScales[I]));
        Out.close();
        TParamNode Root;
        LoadSchemaFile(Root, scaledPath(I));
        ScaledNodes[I] = CountNodes(Root);
    }
}

/// What any reader of the file must do at least: parse it and read every key once.
void parseEveryKey(const QString &Path)
{
    QSettings Ini(Path, QSettings::IniFormat);
    for (const QString &Key : Ini.allKeys())
        benchmark::DoNotOptimize(Ini.value(Key));
}

} // namespace

static void BM_ModelLoadPelkan(benchmark::State &State)
{
    TDvcParamsModel Model;
    for (auto _ : State)
        Model.LoadSchema(kPelkan);
    State.counters["nodes"] = CountNodes(Model.RootNode());
}
BENCHMARK(BM_ModelLoadPelkan)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

static void BM_ParsePelkanIni(benchmark::State &State)
{
    const QString Path = SchemaResourcePath(kPelkan);
    for (auto _ : State)
        parseEveryKey(Path);
}
BENCHMARK(BM_ParsePelkanIni)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

static void BM_LoadScaledPelkan(benchmark::State &State)
{
    const QString Path = scaledPath(int(State.range(0)));
    TParamNode Root;
    TCmdIndex Index;
    for (auto _ : State)
        LoadSchemaFile(Root, Path, &Index);
    State.counters["nodes"] = CountNodes(Root);
}
BENCHMARK(BM_LoadScaledPelkan)->DenseRange(0, kScaleCount - 1)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

namespace {
TDvcParamsModel *FindModel = nullptr;
QHash<QString, const TParamNode *> *FloorHash = nullptr;

void findBench(benchmark::State &State, const QString &Name)
{
    for (auto _ : State)
        benchmark::DoNotOptimize(FindModel->FindByCmd(Name));
}

void floorBench(benchmark::State &State, const QString &Name)
{
    for (auto _ : State)
        benchmark::DoNotOptimize(FloorHash->value(Name));
}

void collectNames(const TParamNode &Node, QHash<QString, const TParamNode *> &Out)
{
    const QString Cmd = CommandName(Node);
    if (!Cmd.isEmpty() && !Out.contains(Cmd))
        Out.insert(Cmd, &Node);
    for (const TParamNode *Child : Node.Children)
        collectNames(*Child, Out);
}
} // namespace

// The last zone's code, and a miss that shares its prefix: the worst cases of a tree walk.
BENCHMARK_CAPTURE(findBench, hit_ZSN_169, QStringLiteral("ZSN-169"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(findBench, miss_ZSN_999, QStringLiteral("ZSN-999"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(floorBench, hit_ZSN_169, QStringLiteral("ZSN-169"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(floorBench, miss_ZSN_999, QStringLiteral("ZSN-999"))->Unit(benchmark::kMicrosecond);

// For instruction counts under callgrind (scripts/bench.sh): a fixed number of loads or of
// peer parses in a function of their own, which the tool is told to count alone.
constexpr int kCountedRounds = 20;

[[gnu::noinline]] static void countedLoads()
{
    TDvcParamsModel Model;
    for (int I = 0; I < kCountedRounds; ++I)
        Model.LoadSchema(kPelkan);
}

[[gnu::noinline]] static void countedParses()
{
    for (int I = 0; I < kCountedRounds; ++I)
        parseEveryKey(SchemaResourcePath(kPelkan));
}

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    const QStringList Args = QCoreApplication::arguments();
    if (Args.contains(QStringLiteral("--counted-loads"))) {
        TParamNode Warm;
        LoadDeviceSchema(Warm, kPelkan);
        countedLoads();
        return 0;
    }
    if (Args.contains(QStringLiteral("--counted-parses"))) {
        TParamNode Warm;
        LoadDeviceSchema(Warm, kPelkan);
        countedParses();
        return 0;
    }
    writeScaledCopies();
    TDvcParamsModel Model;
    Model.LoadSchema(kPelkan);
    FindModel = &Model;
    QHash<QString, const TParamNode *> Floor;
    collectNames(Model.RootNode(), Floor);
    FloorHash = &Floor;

    benchmark::Initialize(&argc, argv);
    TFigureReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);

    std::printf("\n");
    const double Load = Reporter.SecondsOf("BM_ModelLoadPelkan");
    const double Parse = Reporter.SecondsOf("BM_ParsePelkanIni");
    PrintFigureWithPeer("schema_load_pelkan", Load * 1e3, "schema_load_pelkan_peer_qsettings_parse", Parse * 1e3, "ms");

    // The cost of each node added between one copy and the next; flat reads as a ratio
    // near 1 between the last step and the first.
    double Times[kScaleCount] = {};
    for (int I = 0; I < kScaleCount; ++I)
        Times[I] = Reporter.SecondsOf("BM_LoadScaledPelkan/" + std::to_string(I));
    double Added[kScaleCount] = {};
    for (int I = 1; I < kScaleCount; ++I) {
        Added[I] = (Times[I] - Times[I - 1]) * 1e6 / (ScaledNodes[I] - ScaledNodes[I - 1]);
        const std::string Name = "schema_load_per_added_node_" + std::to_string(ScaledNodes[I - 1]) + "_to_"
            + std::to_string(ScaledNodes[I]);
        PrintFigure(Name.c_str(), Added[I], "us");
    }
    PrintFigureWithPeer("schema_load_per_added_node_last_step", Added[kScaleCount - 1],
                        "schema_load_per_added_node_first_step", Added[1], "us");

    for (const char *Case : {"hit_ZSN_169", "miss_ZSN_999"}) {
        const std::string Suffix = Case;
        PrintFigureWithPeer("find_by_cmd_" + Suffix, Reporter.SecondsOf("findBench/" + Suffix) * 1e6,
                            "find_by_cmd_" + Suffix + "_peer_hash_lookup",
                            Reporter.SecondsOf("floorBench/" + Suffix) * 1e6, "us");
    }
    benchmark::Shutdown();
    delete ScaledDir;
    return 0;
}
