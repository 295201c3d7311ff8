#pragma once

#include <QString>

class TRegister;

// A register of an installer's working years for the benchmarks: devices of every model
// with their site cards on a town's streets, a change history spread over their sessions
// and a snapshot of each device's whole configuration, all through the register itself.

struct TFillSize {
    int Devices = 10000;
    int HistoryRows = 1000000;
    int Snapshots = 10000;
};

/// Fills an empty register; progress goes to standard error. False with the reason in Why.
bool FillRegister(TRegister &Register, const TFillSize &Size, QString *Why);

/// The street names the generated addresses use (the benchmark types one of them).
QString FillStreet(int Index);
