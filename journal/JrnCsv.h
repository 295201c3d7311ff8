#pragma once

#include <QByteArray>
#include <QString>

class QAbstractItemModel;

// The journal as a spreadsheet takes it: UTF-8 with a byte-order mark (so spreadsheet
// programs read the Cyrillic right), ";" between fields, one row per shown record.

/// The records of a journal model (rows as `TJrnModel` hands them) as CSV, header first.
QByteArray JournalCsv(const QAbstractItemModel &Journal);

/// Writes the CSV whole or not at all, only over a regular file; false with a message in Error.
bool SaveJournalCsv(const QString &Path, const QAbstractItemModel &Journal, QString *Error);
