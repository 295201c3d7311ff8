#pragma once

#include "model/HistorySession.h"

#include <QString>
#include <QStringList>

class TRegister;

// The change history as earlier versions kept it: a file per device in the user's data
// folder ("history/<model>-<serial>.jsonl"), in JSON lines, a header with the format, its
// version, the model and the serial number, then one line per confirmed write. The register
// takes these in once, the first time it is opened, and leaves the files as they are.

/// What reading one such file gave.
struct THistoryFile {
    int DvcType = 0;
    QString Serial;
    QList<THistorySession> Sessions; ///< oldest first
    int Entries = 0;
    QList<int> BadLines; ///< lines that did not read (1-based), skipped
    QString Refused;     ///< why nothing of the file is taken; empty when it was read
};

/// Where earlier versions kept the files: "history" in the user's data folder.
QString LegacyHistoryFolder();

/// Reads one file, at most kMaxLegacyHistoryBytes of it, never anything but a regular file.
THistoryFile ReadHistoryFile(const QString &Path);
constexpr qint64 kMaxLegacyHistoryBytes = 64 * 1024 * 1024;

/// Takes the files of the folder into the register, unless it has taken them in before;
/// the files stay as they are. Says what was taken and what was not, for the installer
/// (nothing when there was nothing to take).
QStringList ImportHistoryOnce(TRegister &Register, const QString &Folder);
