#include "journal/JrnCsv.h"

#include "link/FileAccess.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QStringList>
#include <QVariantList>

namespace {

// The six values of a journal row, in model order.
enum TRowField : int { FieldText, FieldTime, FieldMain, FieldAdd, FieldSms, FieldTag };

const QString kSeparator = QStringLiteral(";");
const QString kLineEnd = QStringLiteral("\r\n");
const char kBom[] = "\xEF\xBB\xBF";

/// A field quoted where it must be; a text that a spreadsheet would take for a formula
/// gets a leading apostrophe, since journal texts come from the device.
QString field(QString Text)
{
    if (!Text.isEmpty() && QStringLiteral("=+-@").contains(Text.front()))
        Text.prepend(QLatin1Char('\''));
    if (!Text.contains(kSeparator) && !Text.contains(QLatin1Char('"')) && !Text.contains(QLatin1Char('\n'))
        && !Text.contains(QLatin1Char('\r')))
        return Text;
    Text.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QLatin1Char('"') + Text + QLatin1Char('"');
}

QString timeText(const QDateTime &Time)
{
    return Time.isValid() ? Time.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) : QString();
}

} // namespace

QByteArray JournalCsv(const QAbstractItemModel &Journal)
{
    QStringList Lines{QStringList{QStringLiteral("Дата и время"), QStringLiteral("Код"), QStringLiteral("Событие"),
                                  QStringLiteral("Пульт"), QStringLiteral("Доп"), QStringLiteral("SMS")}
                          .join(kSeparator)};
    for (int Row = 0; Row < Journal.rowCount(); ++Row) {
        const QVariantList V = Journal.data(Journal.index(Row, 0)).toList();
        if (V.size() <= FieldTag)
            continue;
        QStringList Fields{timeText(V.at(FieldTime).toDateTime()), V.at(FieldTag).toString(), V.at(FieldText).toString(),
                           V.at(FieldMain).toString(), V.at(FieldAdd).toString(), V.at(FieldSms).toString()};
        for (QString &F : Fields)
            F = field(F);
        Lines << Fields.join(kSeparator);
    }
    return QByteArray(kBom) + (Lines.join(kLineEnd) + kLineEnd).toUtf8();
}

bool SaveJournalCsv(const QString &Path, const QAbstractItemModel &Journal, QString *Error)
{
    return SaveFileWhole(Path, JournalCsv(Journal), TFileSecrecy::Ordinary, Error);
}
