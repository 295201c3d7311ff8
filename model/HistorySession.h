#pragma once

#include "model/ParamChange.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>

/// One confirmed write as the change history keeps it.
struct THistoryEntry {
    QDateTime Time;
    QString Cmd;
    QString OldValue;
    QString NewValue;
    bool OldKnown = false;
    bool Secret = false;
    TWriteCheck Check = TWriteCheck::Confirmed;
    QString DeviceValue; ///< what the device held instead, for a mismatch
};

/// The writes of one connection, in the order the device confirmed them.
struct THistorySession {
    QString Id; ///< when the connection began (UTC, ISO 8601 with milliseconds)
    QList<THistoryEntry> Entries;

    QDateTime Start() const { return QDateTime::fromString(Id, Qt::ISODateWithMs); }
};

Q_DECLARE_METATYPE(THistorySession)
