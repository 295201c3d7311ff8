/*
 * Builds the whole table in memory, escaping field by field, before SaveFileWhole gets the bytes
 * and its result goes back to the caller.
 */
#include "model/CsvText.h"

#include "link/FileAccess.h"

namespace {

const QString kSeparator = QStringLiteral(";");
const QString kLineEnd = QStringLiteral("\r\n");
const char kBom[] = "\xEF\xBB\xBF";

} // namespace

QString CsvField(QString Text)
{
    // Goes before the quoting, so the apostrophe lands inside the quotes: =1;2 becomes "'=1;2".
    // Negative numbers get it too.
    if (!Text.isEmpty() && QStringLiteral("=+-@").contains(Text.front()))
        Text.prepend(QLatin1Char('\''));
    if (!Text.contains(kSeparator) && !Text.contains(QLatin1Char('"')) && !Text.contains(QLatin1Char('\n'))
        && !Text.contains(QLatin1Char('\r')))
        return Text;
    // Inner quotes double before the outer pair is added, or that pair would double too: a"b
    // becomes "a""b".
    Text.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QLatin1Char('"') + Text + QLatin1Char('"');
}

QByteArray CsvBytes(const QList<QStringList> &Rows)
{
    QString Text;
    for (const QStringList &Row : Rows) {
        QStringList Fields;
        Fields.reserve(Row.size());
        for (const QString &F : Row)
            Fields << CsvField(F);
        Text += Fields.join(kSeparator) + kLineEnd;
    }
    return QByteArray(kBom) + Text.toUtf8();
}

bool WriteCsvFile(const QString &Path, const QList<QStringList> &Rows, QString *Error)
{
    return SaveFileWhole(Path, CsvBytes(Rows), TFileSecrecy::Ordinary, Error);
}
