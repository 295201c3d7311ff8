// Loading the largest schema and finding nodes by command name, as every connection and
// every reply does.
#include "model/DvcParamsModel.h"
#include "model/ParamNode.h"
#include "model/SchemaLoader.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

static void BM_LoadPelkanSchema(benchmark::State &State)
{
    TParamNode Root;
    for (auto _ : State)
        benchmark::DoNotOptimize(LoadDeviceSchema(Root, 4));
    State.counters["nodes"] = CountNodes(Root);
}
BENCHMARK(BM_LoadPelkanSchema)->Unit(benchmark::kMillisecond);

static void BM_FindLastZoneByCmd(benchmark::State &State)
{
    TDvcParamsModel Model(TDvcParamsModel::kReReadPeriodMs);
    Model.LoadSchema(4);
    const QString Name = QStringLiteral("ZSN-169");
    for (auto _ : State)
        benchmark::DoNotOptimize(Model.FindByCmd(Name));
}
BENCHMARK(BM_FindLastZoneByCmd)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
