#pragma once

#include <QString>

// What the device reports about WiFi while the networks and polling screens are open.
// Pure functions: a reply that does not read is refused as a whole, never half taken.

/// One access point of a network line ("N" + blank + "name",security,level,state).
struct TWiFiNetwork {
    QString Name;
    qint32 Security = 0; ///< 0: an open network
    qint32 Level = 0;    ///< dB, negative
    bool Connected = false;
};

/// Reads a network line. False (and `Net` untouched) for anything else: another reply, a
/// cut line, a security type or level that is not a number, an empty name. The name is
/// what stands before the last three fields, so a comma inside a quoted name stays in it.
bool ParseNetworkLine(const QString &Answer, TWiFiNetwork &Net);

/// The WiFi connection of a "BW" reply: state 0 not connected, 1 connecting, 2 connected.
struct TWiFiState {
    uint State = 0; ///< 0 when it does not read
    QString Name;   ///< network name, quotes removed
};

TWiFiState ParseWiFiState(const QString &Answer);
