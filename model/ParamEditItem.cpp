/*
 * Packs one editor input into a single string and reads it back, so that it can pass through the
 * model as plain text. ToText and FromText share one fixed field order and separator, and
 * ParseEditItems applies FromText to a list, keeping the records that parse in their order.
 */
#include "model/ParamEditItem.h"

#include <cstdint>

namespace {

constexpr int kFieldCount = 13;
const QChar kFieldSep = QLatin1Char('\r');
const QChar kListSep = QLatin1Char('|');

// A carriage return inside a field would shift every later field of the record.
QString field(const QString &Text)
{
    QString T = Text;
    T.replace(kFieldSep, QLatin1Char(' '));
    return T;
}

QString listField(const QStringList &List)
{
    return field(List.join(kListSep));
}

QStringList listFromField(const QString &Text)
{
    // Splitting an empty text would give a list with one empty entry, so that case is handled
    // apart.
    return Text.isEmpty() ? QStringList() : Text.split(kListSep);
}

bool readInt(const QString &Text, int &Out)
{
    bool Ok = false;
    const int V = Text.toInt(&Ok);
    if (Ok)
        Out = V;
    return Ok;
}

} // namespace

QString TParamEditItem::ToText() const
{
    // FromText picks fields by position, so a new or moved entry here needs its indexes and
    // kFieldCount changed too.
    const QStringList Fields = {
        QString::number(EditKind),
        field(Label),
        listField(Items),
        field(Hint),
        QString::number(qint32(Flags)),
        QString::number(MinVal),
        QString::number(MaxVal),
        QString::number(MaxLen),
        field(Value),
        listField(Elements),
        field(NodeKey),
        field(GroupKey),
        field(USBName),
    };
    return Fields.join(kFieldSep);
}

bool TParamEditItem::FromText(const QString &Text, TParamEditItem &Item)
{
    const QStringList F = Text.split(kFieldSep);
    if (F.size() != kFieldCount)
        return false;

    TParamEditItem R;
    bool FlagsOk = false;
    qint64 Flags = F.at(4).toLongLong(&FlagsOk);
    // Both signed and unsigned spellings of the 32 bits are accepted: -2147483648 and 2147483648
    // give the same Flags after the cast below.
    if (!FlagsOk || Flags < INT32_MIN || Flags > UINT32_MAX)
        return false;
    if (!readInt(F.at(0), R.EditKind) || !readInt(F.at(5), R.MinVal)
        || !readInt(F.at(6), R.MaxVal) || !readInt(F.at(7), R.MaxLen))
        return false;
    R.Flags = quint32(Flags);
    R.Label = F.at(1);
    R.Items = listFromField(F.at(2));
    R.Hint = F.at(3);
    R.Value = F.at(8);
    R.Elements = listFromField(F.at(9));
    R.NodeKey = F.at(10);
    R.GroupKey = F.at(11);
    R.USBName = F.at(12);
    Item = R;
    return true;
}

QList<TParamEditItem> ParseEditItems(const QStringList &Texts)
{
    QList<TParamEditItem> Items;
    for (const QString &T : Texts) {
        TParamEditItem I;
        if (TParamEditItem::FromText(T, I))
            Items.append(I);
    }
    return Items;
}
