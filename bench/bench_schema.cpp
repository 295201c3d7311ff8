// Loading a schema and finding nodes by command name, as every connection and every reply
// does. Each figure is printed beside its floor: the QSettings parse of the same file that
// reads every key once, and a plain hash lookup of the same name.
//
// QSettings keeps what it parsed by file name, so a second load of one file never parses it
// again: every load here (and every floor parse) reads a copy of its own, each the first
// load of that file in a fresh reader, as a connection meets a schema.
#include "bench/Figures.h"
#include "model/CmdIndex.h"
#include "model/DvcParamsModel.h"
#include "model/ParamNames.h"
#include "model/ParamNode.h"
#include "model/SchemaLoader.h"
#include "tests/support/HostileSchemas.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

namespace {

constexpr int kPelkan = 4;
struct TModel {
    int Type;
    const char *Name;
};
const TModel kModels[] = {{1, "ramsel"}, {2, "tivor_ii"}, {3, "nemba_iii"}, {4, "pelkan"}};

// Copies of the Pelkan file with every repeated level scaled, from a tenth to thirty times.
const double kScales[] = {0.1, 1.0, 10.0, 30.0};
constexpr int kScaleCount = int(sizeof(kScales) / sizeof(kScales[0]));
// Fresh copies of each file: as many as the loads of it that are timed.
constexpr int kLoads = 200;
constexpr int kScaledLoads = 10;
constexpr int kHostileLoads = 3;
constexpr int kHostileNames = 99999;

QTemporaryDir *Dir = nullptr;
int ScaledNodes[kScaleCount] = {};

/// Numbered copies of one text, each a file its reader has never seen.
class TCopies {
public:
    TCopies() = default;
    TCopies(const QString &Stem, const QByteArray &Text, int Count)
    {
        for (int I = 0; I < Count; ++I) {
            const QString Path = Dir->filePath(QStringLiteral("%1-%2.ini").arg(Stem).arg(I));
            QFile F(Path);
            F.open(QIODevice::WriteOnly);
            F.write(Text);
            Paths << Path;
        }
    }
    /// The next copy not read yet (the last one again once all are).
    QString Next() { return Paths.at(qMin(Used++, Paths.size() - 1)); }
    int Count() const { return Paths.size(); }

private:
    QStringList Paths;
    int Used = 0;
};

std::map<std::string, TCopies> Copies;

QByteArray resourceText(int Type)
{
    TParamNode Probe;
    LoadDeviceSchema(Probe, Type); // makes the built-in resources reachable
    QFile Resource(SchemaResourcePath(Type));
    Resource.open(QIODevice::ReadOnly);
    return Resource.readAll();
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

/// The copies every figure reads; with All false only those the instruction counts need.
void writeCopies(bool All)
{
    Dir = new QTemporaryDir;
    for (const TModel &M : kModels) {
        const QByteArray Text = resourceText(M.Type);
        Copies[std::string("load_") + M.Name] = TCopies(QStringLiteral("load-%1").arg(M.Type), Text, kLoads);
        Copies[std::string("parse_") + M.Name] = TCopies(QStringLiteral("parse-%1").arg(M.Type), Text, kLoads);
    }
    if (!All)
        return;
    const QByteArray Pelkan = resourceText(kPelkan);
    for (int I = 0; I < kScaleCount; ++I) {
        const QByteArray Text = scaledText(Pelkan, kScales[I]);
        Copies["scaled_" + std::to_string(I)] = TCopies(QStringLiteral("scaled-%1").arg(I), Text, kScaledLoads);
        TParamNode Root;
        LoadSchemaFile(Root, Copies["scaled_" + std::to_string(I)].Next());
        ScaledNodes[I] = CountNodes(Root);
    }
    Copies["colliding"] = TCopies(QStringLiteral("colliding"),
                                  HostileSchemas::NamesSchema(HostileSchemas::FnvCollidingNames(kHostileNames)),
                                  kHostileLoads);
    Copies["plain"] = TCopies(QStringLiteral("plain"),
                              HostileSchemas::NamesSchema(HostileSchemas::PlainNames(kHostileNames, 68)), kHostileLoads);
    const QByteArray Empty = HostileSchemas::EmptyParentRangesSchema(4000, 10000);
    Copies["empty_parent"] = TCopies(QStringLiteral("empty-parent"), Empty, kHostileLoads);
    Copies["empty_parent_parse"] = TCopies(QStringLiteral("empty-parent-parse"), Empty, kHostileLoads);
}

/// What any reader of the file must do at least: parse it and read every key once.
void parseEveryKey(const QString &Path)
{
    QSettings Ini(Path, QSettings::IniFormat);
    for (const QString &Key : Ini.allKeys())
        benchmark::DoNotOptimize(Ini.value(Key));
}

void loadBench(benchmark::State &State, const char *Model)
{
    TCopies &Files = Copies[std::string("load_") + Model];
    TParamNode Root;
    TCmdIndex Index;
    for (auto _ : State)
        LoadSchemaFile(Root, Files.Next(), &Index);
    State.counters["nodes"] = CountNodes(Root);
}

void parseBench(benchmark::State &State, const char *Model)
{
    TCopies &Files = Copies[std::string("parse_") + Model];
    for (auto _ : State)
        parseEveryKey(Files.Next());
}

void scaledBench(benchmark::State &State)
{
    TCopies &Files = Copies["scaled_" + std::to_string(State.range(0))];
    TParamNode Root;
    TCmdIndex Index;
    for (auto _ : State)
        LoadSchemaFile(Root, Files.Next(), &Index);
    State.counters["nodes"] = CountNodes(Root);
}

void hostileBench(benchmark::State &State, const char *Which)
{
    TCopies &Files = Copies[Which];
    TParamNode Root;
    TCmdIndex Index;
    for (auto _ : State)
        LoadSchemaFile(Root, Files.Next(), &Index);
    State.counters["nodes"] = CountNodes(Root);
    State.counters["longest_probe"] = Index.LongestProbe();
}

void hostileParseBench(benchmark::State &State, const char *Which)
{
    TCopies &Files = Copies[Which];
    for (auto _ : State)
        parseEveryKey(Files.Next());
}

std::vector<std::unique_ptr<TDvcParamsModel>> Models;
QHash<QString, const TParamNode *> FloorHash;
QString WorstName;
const TDvcParamsModel *WorstModel = nullptr;

void collectNames(const TParamNode &Node, QHash<QString, const TParamNode *> &Out)
{
    const QString Cmd = CommandName(Node);
    if (!Cmd.isEmpty() && !Out.contains(Cmd))
        Out.insert(Cmd, &Node);
    for (const TParamNode *Child : Node.Children)
        collectNames(*Child, Out);
}

/// The name of all four schemas that takes its index longest to find: each timed over a run
/// of lookups, the best of three runs kept, the worst name of all taken.
void findWorstName()
{
    constexpr int kRun = 200;
    double Worst = -1;
    for (const auto &M : Models) {
        QHash<QString, const TParamNode *> Names;
        collectNames(M->RootNode(), Names);
        for (auto It = Names.constBegin(); It != Names.constEnd(); ++It) {
            double Best = 1e30;
            for (int Pass = 0; Pass < 3; ++Pass) {
                QElapsedTimer Clock;
                Clock.start();
                for (int I = 0; I < kRun; ++I)
                    benchmark::DoNotOptimize(M->FindByCmd(It.key()));
                Best = std::min(Best, double(Clock.nsecsElapsed()) / kRun);
            }
            if (Best > Worst) {
                Worst = Best;
                WorstName = It.key();
                WorstModel = M.get();
            }
        }
    }
    collectNames(WorstModel->RootNode(), FloorHash);
}

void findBench(benchmark::State &State, const TDvcParamsModel *Model, const QString &Name)
{
    for (auto _ : State)
        benchmark::DoNotOptimize(Model->FindByCmd(Name));
}

void floorBench(benchmark::State &State, const QString &Name)
{
    for (auto _ : State)
        benchmark::DoNotOptimize(FloorHash.value(Name));
}

// For instruction counts under callgrind (scripts/bench.sh): a fixed number of first loads
// or of peer parses in a function of their own, which the tool is told to count alone.
constexpr int kCountedRounds = 20;

[[gnu::noinline]] void countedLoads()
{
    TParamNode Root;
    for (int I = 0; I < kCountedRounds; ++I)
        LoadSchemaFile(Root, Copies["load_pelkan"].Next());
}

[[gnu::noinline]] void countedParses()
{
    for (int I = 0; I < kCountedRounds; ++I)
        parseEveryKey(Copies["parse_pelkan"].Next());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    const QStringList Args = QCoreApplication::arguments();
    const bool CountLoads = Args.contains(QStringLiteral("--counted-loads"));
    const bool CountParses = Args.contains(QStringLiteral("--counted-parses"));
    writeCopies(!CountLoads && !CountParses);
    if (CountLoads || CountParses) {
        // The code paths warmed once on a file of their own.
        TParamNode Warm;
        LoadSchemaFile(Warm, Copies["load_ramsel"].Next());
        parseEveryKey(Copies["parse_ramsel"].Next());
        if (CountLoads)
            countedLoads();
        else
            countedParses();
        delete Dir;
        return 0;
    }
    for (const TModel &M : kModels) {
        Models.push_back(std::make_unique<TDvcParamsModel>());
        Models.back()->LoadSchema(M.Type);
    }
    findWorstName();
    const TDvcParamsModel *PelkanModel = Models.back().get();

    for (const TModel &M : kModels) {
        benchmark::RegisterBenchmark((std::string("load/") + M.Name).c_str(), loadBench, M.Name)
            ->Iterations(kLoads)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("parse/") + M.Name).c_str(), parseBench, M.Name)
            ->Iterations(kLoads)->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("scaled", scaledBench)->DenseRange(0, kScaleCount - 1)
        ->Iterations(kScaledLoads)->Unit(benchmark::kMillisecond);
    for (const char *Which : {"colliding", "plain", "empty_parent"})
        benchmark::RegisterBenchmark((std::string("hostile/") + Which).c_str(), hostileBench, Which)
            ->Iterations(kHostileLoads)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("hostile_parse/empty_parent", hostileParseBench, "empty_parent_parse")
        ->Iterations(kHostileLoads)->Unit(benchmark::kMillisecond);
    // The last zone's code and a miss sharing its prefix, and the slowest name of all.
    const QString Hit = QStringLiteral("ZSN-169");
    const QString Miss = QStringLiteral("ZSN-999");
    benchmark::RegisterBenchmark("find/hit_ZSN_169", findBench, PelkanModel, Hit)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("find/miss_ZSN_999", findBench, PelkanModel, Miss)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("find/worst", findBench, WorstModel, WorstName)->Unit(benchmark::kMicrosecond);
    QHash<QString, const TParamNode *> PelkanNames;
    collectNames(PelkanModel->RootNode(), PelkanNames);
    benchmark::RegisterBenchmark("floor/hit_ZSN_169", [&PelkanNames, Hit](benchmark::State &State) {
        for (auto _ : State)
            benchmark::DoNotOptimize(PelkanNames.value(Hit));
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("floor/miss_ZSN_999", [&PelkanNames, Miss](benchmark::State &State) {
        for (auto _ : State)
            benchmark::DoNotOptimize(PelkanNames.value(Miss));
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("floor/worst", floorBench, WorstName)->Unit(benchmark::kMicrosecond);

    benchmark::Initialize(&argc, argv);
    TFigureReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);

    std::printf("\n");
    for (const TModel &M : kModels)
        PrintFigureWithPeer(std::string("schema_first_load_") + M.Name,
                            Reporter.SecondsOf(std::string("load/") + M.Name) * 1e3,
                            std::string("schema_first_load_") + M.Name + "_floor_qsettings_parse",
                            Reporter.SecondsOf(std::string("parse/") + M.Name) * 1e3, "ms");

    // The cost of each node added between one copy and the next; flat reads as a ratio
    // near 1 between the last step and the first.
    double Times[kScaleCount] = {};
    for (int I = 0; I < kScaleCount; ++I)
        Times[I] = Reporter.SecondsOf("scaled/" + std::to_string(I));
    double Added[kScaleCount] = {};
    for (int I = 1; I < kScaleCount; ++I) {
        Added[I] = (Times[I] - Times[I - 1]) * 1e6 / (ScaledNodes[I] - ScaledNodes[I - 1]);
        const std::string Name = "schema_load_per_added_node_" + std::to_string(ScaledNodes[I - 1]) + "_to_"
            + std::to_string(ScaledNodes[I]);
        PrintFigure(Name.c_str(), Added[I], "us");
    }
    PrintFigureWithPeer("schema_load_per_added_node_last_step", Added[kScaleCount - 1],
                        "schema_load_per_added_node_first_step", Added[1], "us");

    PrintFigureWithPeer("schema_load_99999_names_sharing_one_fnv_hash", Reporter.SecondsOf("hostile/colliding") * 1e3,
                        "schema_load_99999_names_sharing_one_fnv_hash_floor_same_shape_unshared",
                        Reporter.SecondsOf("hostile/plain") * 1e3, "ms");
    PrintFigureWithPeer("schema_refuse_4000_ranges_below_empty_level", Reporter.SecondsOf("hostile/empty_parent") * 1e3,
                        "schema_refuse_4000_ranges_below_empty_level_floor_qsettings_parse",
                        Reporter.SecondsOf("hostile_parse/empty_parent") * 1e3, "ms");

    for (const char *Case : {"hit_ZSN_169", "miss_ZSN_999"}) {
        const std::string Suffix = Case;
        PrintFigureWithPeer("find_by_cmd_" + Suffix, Reporter.SecondsOf("find/" + Suffix) * 1e6,
                            "find_by_cmd_" + Suffix + "_floor_hash_lookup", Reporter.SecondsOf("floor/" + Suffix) * 1e6,
                            "us");
    }
    std::printf("# the slowest name of all four schemas to find: %s\n", qPrintable(WorstName));
    PrintFigureWithPeer("find_by_cmd_worst_name_of_all_schemas", Reporter.SecondsOf("find/worst") * 1e6,
                        "find_by_cmd_worst_name_of_all_schemas_floor_hash_lookup",
                        Reporter.SecondsOf("floor/worst") * 1e6, "us");
    benchmark::Shutdown();
    Models.clear();
    delete Dir;
    return 0;
}
