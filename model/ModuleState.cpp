/*
 * Turns the comma-separated state replies of the GSM and Ethernet modules into the structs and
 * names the state screen shows. Both parsers read fields by position and report no failure, so a
 * short or garbled reply comes out as zeros and default texts.
 */
#include "model/ModuleState.h"

#include <QStringList>

namespace {

/// A field of a state reply as an unsigned number; 0 when missing or not a number.
unsigned number(const QStringList &F, int I)
{
    bool Ok = false;
    const unsigned V = F.value(I).trimmed().toUInt(&Ok, 10);
    return Ok ? V : 0;
}

// Only the first letter is tested for the two status replies; other non-empty text passes
// unchecked with the currency sign added, so "250.10" becomes "250.10р".
QString balanceText(const QString &Field)
{
    if (Field.startsWith(QLatin1Char('N')))
        return QStringLiteral("Не получен");
    if (Field.startsWith(QLatin1Char('E')))
        return QStringLiteral("Ошибка");
    if (Field.isEmpty())
        return QStringLiteral("Нет");
    return Field + QStringLiteral("р");
}

} // namespace

TGsmState ParseGsmState(const QString &Answer)
{
    const QStringList F = Answer.split(QLatin1Char(','));
    TGsmState S;
    S.State = number(F, 0);
    S.Error = number(F, 1);
    S.Level = number(F, 2);
    S.Balance = balanceText(F.value(3));
    return S;
}

TEthState ParseEthState(const QString &Answer)
{
    const QStringList F = Answer.split(QLatin1Char(','));
    TEthState S;
    S.State = number(F, 0);
    S.Error = number(F, 1);
    S.IpAddress = F.mid(2, 4).join(QLatin1Char('.'));
    return S;
}

QString ModuleStateName(unsigned State)
{
    switch (State) {
    case 0:
        return QStringLiteral("Выключен");
    case 1:
        return QStringLiteral("Инициализирован");
    case 2:
        return QStringLiteral("Готов");
    case 3:
        return QStringLiteral("Ошибка");
    default:
        return QString();
    }
}
