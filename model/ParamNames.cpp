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

int OwnNumberStart(const QString &Name)
{
    const int Hash = Name.indexOf(QLatin1Char('#'));
    return Hash < 0 ? -1 : Hash + 1;
}

QString InstanceNumber(const TParamNode &Node)
{
    for (const TParamNode *N = &Node; N; N = N->Parent) {
        const int Start = OwnNumberStart(N->Name);
        if (Start >= 0)
            return N->Name.mid(Start);
    }
    return QString();
}

QString CommandNameOf(const QString &USBName, const QString &Number)
{
    if (Number.isEmpty())
        return USBName;
    return USBName + QLatin1Char('-') + Number;
}

QString CommandName(const TParamNode &Node)
{
    if (Node.USBName.isEmpty())
        return QString();
    return CommandNameOf(Node.USBName, InstanceNumber(Node));
}

QString DisplayCaption(const TParamNode &Node)
{
    return (Node.Text + QLatin1Char(' ') + InstanceNumber(Node)).trimmed();
}

QString ParamPath(const TParamNode &Node)
{
    QStringList Parts;
    for (const TParamNode *N = &Node; N && N->Parent; N = N->Parent) {
        const bool IsRow = !N->Parent->Parent || N->Parent->Type == Group;
        const QString Caption = IsRow ? DisplayCaption(*N) : N->Text.trimmed();
        if (!Caption.isEmpty())
            Parts.prepend(Caption);
    }
    return Parts.join(QStringLiteral(" › "));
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
