#pragma once

#include <QDateTime>
#include <QString>

// What the register hands out and takes in, apart from the change history's own records.

/// What the installer writes down about where a device is.
struct TSiteCard {
    QString Name;    ///< the object's name ("Магазин «Ромашка»")
    QString Address;
    QString Contact; ///< who to call there
    QString Notes;   ///< anything else, free text

    bool IsEmpty() const { return Name.isEmpty() && Address.isEmpty() && Contact.isEmpty() && Notes.isEmpty(); }
    bool operator==(const TSiteCard &O) const
    {
        return Name == O.Name && Address == O.Address && Contact == O.Contact && Notes == O.Notes;
    }
    bool operator!=(const TSiteCard &O) const { return !(*this == O); }
};

/// One device the register knows: a model and a serial number.
struct TRegisterDevice {
    qint64 Id = 0;
    int DvcType = 0;
    QString Serial;
    QDateTime FirstSeen; ///< first connection (UTC)
    QDateTime LastSeen;  ///< last connection (UTC)
    QString Firmware;    ///< as the last connection found it
    int Link = 0;        ///< TDvcLink of the last connection
    int Connections = 0;
    TSiteCard Card;
};

/// When a snapshot of the whole configuration was taken.
namespace SnapshotReason {
constexpr int ReadAll = 1;   ///< "Прочитать все" ran to its end
constexpr int SavedFile = 2; ///< saved to a configuration file
constexpr int Report = 3;    ///< the hand-over report
constexpr int BatchSave = 4; ///< --save from a script
} // namespace SnapshotReason

struct TSnapshotInfo {
    qint64 Id = 0;
    QDateTime Time;
    int Reason = 0;
    QString Firmware;
    int Values = 0;
};

/// What kind of file was written for a device.
namespace FileKind {
constexpr int Config = 1;  ///< a configuration file
constexpr int Report = 2;  ///< the hand-over report
constexpr int Journal = 3; ///< the journal as CSV
} // namespace FileKind

struct TRegisterFile {
    QDateTime Time;
    int Kind = 0;
    QString Path;
};

/// One record of a Tivor-II journal as the device sent it.
struct TJournalEntry {
    QDateTime Time; ///< the event's time (UTC); invalid when it did not read
    QString Record; ///< the record text as the device sent it
};
