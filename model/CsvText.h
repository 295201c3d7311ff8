#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Tables as a spreadsheet program takes them: UTF-8 with a byte-order mark (so the Cyrillic
// reads right), ";" between fields, CR LF after each row. Texts from devices and from the
// installer go in as data: one a spreadsheet would run as a formula gets a leading
// apostrophe.

/// One field, quoted where it must be.
QString CsvField(QString Text);

/// The rows, header first, as the bytes of a file.
QByteArray CsvBytes(const QList<QStringList> &Rows);

/// Writes the rows as a whole new file or not at all (SaveFileWhole); false with a message
/// in Error.
bool WriteCsvFile(const QString &Path, const QList<QStringList> &Rows, QString *Error);
