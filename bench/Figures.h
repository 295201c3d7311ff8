#pragma once

// The figures of a benchmark program: every run's CPU time is collected while the usual
// console table is printed, and main then prints each figure as "name value unit" beside
// its peer measured in the same run, with the ratio, so that a change reads as one number.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <map>
#include <string>
#include <vector>

/// The middle of the figures (the upper one of an even count); 0 for none.
inline double Median(std::vector<double> V)
{
    std::sort(V.begin(), V.end());
    return V.empty() ? 0.0 : V[V.size() / 2];
}

class TFigureReporter : public benchmark::ConsoleReporter {
public:
    TFigureReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run> &Runs) override
    {
        for (const Run &R : Runs) {
            if (R.error_occurred)
                continue;
            const bool Median = R.run_type == Run::RT_Aggregate && R.aggregate_name == "median";
            if (R.run_type == Run::RT_Iteration || Median)
                Seconds[baseName(R.run_name.str())] =
                    R.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(R.time_unit);
        }
        ConsoleReporter::ReportRuns(Runs);
    }

    /// CPU seconds per iteration of a benchmark (its median when repeated); 0 when it did not run.
    double SecondsOf(const std::string &Name) const
    {
        const auto It = Seconds.find(Name);
        return It == Seconds.end() ? 0.0 : It->second;
    }

private:
    /// The name without what its run's settings add ("/iterations:N", "/repeats:N", ...).
    static std::string baseName(const std::string &Name)
    {
        size_t Cut = Name.size();
        for (const char *Setting : {"/iterations:", "/repeats:", "/real_time", "/min_time:"})
            Cut = std::min(Cut, Name.find(Setting));
        return Name.substr(0, Cut);
    }

    std::map<std::string, double> Seconds;
};

inline void PrintFigure(const char *Name, double Value, const char *Unit)
{
    std::printf("%s %.4g %s\n", Name, Value, Unit);
}

/// A figure, its peer and how many times the peer it is.
inline void PrintFigureWithPeer(const std::string &Name, double Value, const std::string &PeerName,
                                double Peer, const char *Unit)
{
    PrintFigure(Name.c_str(), Value, Unit);
    PrintFigure(PeerName.c_str(), Peer, Unit);
    PrintFigure((Name + "_ratio").c_str(), Peer > 0 ? Value / Peer : 0.0, "x");
}
