// The size of every model's schema (their first loads beside the parse are bench_schema's),
// the lookup of the very last node of "Pelkan.ini", and the summary texts of every zone row
// as the tree draws them.
#include "bench/Figures.h"
#include "link/LinkTypes.h"
#include "model/DvcParamsModel.h"
#include "model/ParamNames.h"
#include "model/ParamNode.h"
#include "model/SchemaLoader.h"
#include "model/ValueCodecs.h"

#include <QCoreApplication>

#include <string>
#include <vector>

namespace {

struct TModel {
    int Type;
    const char *Name;
};
const TModel kModels[] = {{DvcModel::Ramsel, "ramsel"}, {DvcModel::TivorII, "tivor_ii"},
                          {DvcModel::NembaIII, "nemba_iii"}, {DvcModel::Pelkan, "pelkan"}};

// Benchmark functions receive only the State, so main hands them their input through these
// globals. Pelkan points at main's local model and Zones holds pointers to nodes that model
// returned, so the model must stay alive and loaded until the benchmarks have run.
TDvcParamsModel *Pelkan = nullptr;
QString LastCmd;
std::vector<const TParamNode *> Zones;

/// The command name of the last node, in file order, that has one.
void lastCommand(const TParamNode &Node, QString &Out)
{
    const QString Cmd = CommandName(Node);
    if (!Cmd.isEmpty())
        Out = Cmd;
    // The node's own command is stored before its children are visited, so a later one in the walk
    // overwrites it; a tree without commands leaves Out as it was.
    for (const TParamNode *Child : Node.Children)
        lastCommand(*Child, Out);
}

/// The rows under "Датчики" / "Зоны охраны".
void collectZones(const TDvcParamsModel &M)
{
    // An invalid index stands for the root, so the first caption is sought among the top-level
    // rows.
    QModelIndex Parent;
    for (const QString &Caption : {QStringLiteral("Датчики"), QStringLiteral("Зоны охраны")}) {
        QModelIndex Found;
        for (int r = 0; r < M.rowCount(Parent) && !Found.isValid(); ++r)
            if (M.index(r, 0, Parent).data(Qt::DisplayRole).toString() == Caption)
                Found = M.index(r, 0, Parent);
        // The row just found is the parent for the next caption, so the captions must be listed
        // from the outer group inwards.
        Parent = Found;
    }
    for (int r = 0; r < M.rowCount(Parent); ++r)
        Zones.push_back(M.NodeOf(M.index(r, 0, Parent)));
}

void findLastBench(benchmark::State &State)
{
    for (auto _ : State)
        benchmark::DoNotOptimize(Pelkan->FindByCmd(LastCmd));
}

void zoneTextsBench(benchmark::State &State)
{
    // One iteration covers all the zones, so the reported time is for the whole set, not for one
    // row.
    for (auto _ : State)
        for (const TParamNode *Zone : Zones)
            benchmark::DoNotOptimize(DisplayTexts(*Zone));
}

} // namespace

BENCHMARK(findLastBench)->Unit(benchmark::kMicrosecond);
BENCHMARK(zoneTextsBench)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    TDvcParamsModel Model;
    Model.LoadSchema(DvcModel::Pelkan);
    Pelkan = &Model;
    // Both inputs are gathered before the run, which keeps the tree walks out of the timings.
    lastCommand(Model.RootNode(), LastCmd);
    collectZones(Model);

    benchmark::Initialize(&argc, argv);
    TFigureReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);

    std::printf("\n");
    for (const TModel &M : kModels) {
        // A new root for each model keeps the counts apart.
        TParamNode Root;
        LoadDeviceSchema(Root, M.Type);
        PrintFigure(("schema_nodes_" + std::string(M.Name)).c_str(), CountNodes(Root), "nodes");
    }
    std::printf("# the last node of Pelkan.ini: %s\n", qPrintable(LastCmd));
    PrintFigure("find_by_cmd_last_node_pelkan", Reporter.SecondsOf("findLastBench") * 1e6, "us");
    const double Texts = Reporter.SecondsOf("zoneTextsBench");
    PrintFigure("display_texts_all_zones_pelkan", Texts * 1e6, "us");
    PrintFigure("display_texts_zone_rows_pelkan", double(Zones.size()), "rows");
    // For example, 0.0005 s over 100 zones prints 5 us; with no zones the division is skipped and
    // 0 is printed.
    PrintFigure("display_texts_per_zone_pelkan", Zones.empty() ? 0.0 : Texts * 1e6 / double(Zones.size()), "us");
    return 0;
}
