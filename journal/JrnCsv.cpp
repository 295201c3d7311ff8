#include "journal/JrnCsv.h"

#include "model/CsvText.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QStringList>
#include <QVariantList>

namespace {

// The six values of a journal row, in model order.
enum TRowField : int { FieldText, FieldTime, FieldMain, FieldAdd, FieldSms, FieldTag };

QString timeText(const QDateTime &Time)
{
    // Record times are UTC, so the text depends on this computer's time zone; an invalid time
    // leaves the field empty.
    return Time.isValid() ? Time.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) : QString();
}

/// The rows of the file, header first. Journal texts come from the device: taken as data,
/// never as formulas.
QList<QStringList> journalRows(const QAbstractItemModel &Journal)
{
    QList<QStringList> Rows{{QStringLiteral("Дата и время"), QStringLiteral("Код"), QStringLiteral("Событие"),
                             QStringLiteral("Пульт"), QStringLiteral("Доп"), QStringLiteral("SMS")}};
    for (int Row = 0; Row < Journal.rowCount(); ++Row) {
        const QVariantList V = Journal.data(Journal.index(Row, 0)).toList();
        if (V.size() <= FieldTag)
            continue;
        Rows << QStringList{timeText(V.at(FieldTime).toDateTime()), V.at(FieldTag).toString(), V.at(FieldText).toString(),
                            V.at(FieldMain).toString(), V.at(FieldAdd).toString(), V.at(FieldSms).toString()};
    }
    return Rows;
}

} // namespace

QByteArray JournalCsv(const QAbstractItemModel &Journal)
{
    return CsvBytes(journalRows(Journal));
}

bool SaveJournalCsv(const QString &Path, const QAbstractItemModel &Journal, QString *Error)
{
    return WriteCsvFile(Path, journalRows(Journal), Error);
}
