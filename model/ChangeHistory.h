#pragma once

#include "model/ParamChange.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

/// One confirmed write as the history file keeps it.
struct THistoryEntry {
    QDateTime Time;
    QString Cmd;
    QString OldValue;
    QString NewValue;
    bool OldKnown = false;
    bool Secret = false;
};

/// The writes of one connection, in the order the device confirmed them.
struct THistorySession {
    QString Id; ///< when the connection began (UTC, ISO 8601 with milliseconds)
    QList<THistoryEntry> Entries;

    QDateTime Start() const;
};

/// The change history of one device: a file per model and serial number under the user's
/// data location, in JSON lines: a header line with the format and its version, then one
/// line per confirmed write (session, time, command name with instance, old and new value;
/// a secret only as changed). Lines are only ever appended. A file this program cannot read
/// in full (a damaged line, an unfinished last line, a newer format) is reported and left
/// exactly as it is: nothing is written to it.
class TChangeHistory : public QObject {
    Q_OBJECT
public:
    static constexpr int kVersion = 1;
    /// A file larger than this is not read (some 50,000 writes): it is reported and kept.
    static constexpr qint64 kMaxFileBytes = 8 * 1024 * 1024;
    inline static const QString kFormat = QStringLiteral("korvisa-history");

    enum TFileState {
        NoFile,     ///< nothing recorded yet for this device
        Readable,   ///< read in full; new writes are appended
        Damaged,    ///< a line does not read; left untouched
        Newer,      ///< written by a newer program; left untouched
        TooLarge,   ///< beyond kMaxFileBytes; left untouched
        NotRegular, ///< a FIFO, a device or a link to one: neither read nor written
        Unwritable, ///< appending failed
    };

    explicit TChangeHistory(QObject *Parent = nullptr);

    /// The file of a device: its Latin model name and serial number, the serial number
    /// percent-encoded so that it can never leave the folder.
    static QString FileName(int DvcType, const QString &Serial);
    /// Where the files are: "history" under the user's data location.
    static QString Folder();

    /// A connection to the device begins: reads its file; the writes confirmed from now on
    /// form a new session.
    void Open(int DvcType, const QString &Serial);
    /// The connection is over.
    void Close();

    TFileState State() const { return FileState; }
    /// What is wrong with the file, for the installer; empty when nothing is.
    QString Problem() const;
    QString FilePath() const { return Path; }
    /// Sessions of the file and the current one, newest first.
    QList<THistorySession> Sessions() const;

public slots:
    /// Appends a confirmed write to the current session; ignored while no device is open.
    void OnWriteConfirmed(TParamChange Change);

private:
    void readFile();
    bool readLines(const QByteArray &Bytes);
    bool appendLine(const QByteArray &Line);

    bool Opened = false;
    int DvcType = 0;
    QString Serial;
    QString Path;
    TFileState FileState = NoFile;
    int BadLine = 0; ///< the first line that did not read (1-based)
    QList<THistorySession> Stored; ///< oldest first, the current one last once it has a write
    QString SessionId;
};
