#include "model/ParamNames.h"

#include <QStringList>

namespace {

// Indexed by TParamType.
const char *const kTypeKeywords[] = {
    "Group", "GroupVal", "List", "Select", "Int", "String",
    "Phone", "IP", "BitFields", "ListByBits", "MAC", "ButtonWiFi",
};
constexpr int kTypeCount = int(sizeof(kTypeKeywords) / sizeof(kTypeKeywords[0]));

} // namespace

QString InstanceNumber(const TParamNode &Node)
{
    for (const TParamNode *N = &Node; N; N = N->Parent) {
        const int Hash = N->Name.indexOf(QLatin1Char('#'));
        if (Hash >= 0)
            return N->Name.mid(Hash + 1);
    }
    return QString();
}

QString CommandName(const TParamNode &Node)
{
    if (Node.USBName.isEmpty())
        return QString();
    const QString Number = InstanceNumber(Node);
    if (Number.isEmpty())
        return Node.USBName;
    return Node.USBName + QLatin1Char('-') + Number;
}

QString DisplayCaption(const TParamNode &Node)
{
    return (Node.Text + QLatin1Char(' ') + InstanceNumber(Node)).trimmed();
}

qint32 CharId(const TParamNode &Node)
{
    bool Ok = false;
    quint32 Number = InstanceNumber(Node).toUInt(&Ok, 10);
    if (!Ok)
        Number = 0;
    return static_cast<qint32>((Node.UUID << 8) + Number);
}

QString ParamTypeKeyword(int Type)
{
    if (Type < 0 || Type >= kTypeCount)
        return QString();
    return QLatin1String(kTypeKeywords[Type]);
}

int ParamTypeFromKeyword(const QString &Keyword)
{
    for (int Type = 0; Type < kTypeCount; ++Type) {
        if (Keyword == QLatin1String(kTypeKeywords[Type]))
            return Type;
    }
    return -1;
}
