/*
 * Derives from a node's place in the tree the names it goes by: the command name and numeric id
 * used with the device, and the captions and path shown to people. These build on InstanceNumber,
 * which climbs through the parents, so renaming a repeated level can change the names of the nodes
 * below it. The rest converts between node types and schema keywords.
 */
#include "model/ParamNames.h"

#include <QRegularExpression>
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
        // For Zone#5 Start is 5 and mid gives 5. A name ending in # gives an empty number and also
        // ends the climb.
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

QString PlainCaption(const QString &Text)
{
    static const QRegularExpression Tags(QStringLiteral("<[^>]*>"));
    QString T = Text;
    // Tags are removed before entities are decoded; otherwise an escaped less-than sign could
    // start a false tag and take text with it.
    T.remove(Tags);
    T.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    T.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    T.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    T.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    return T.simplified();
}

namespace {

/// A level's caption in a path: the number only where this level carries it, so a zone's
/// value reads "Зона 5 › Тип" and not "Зона 5 › Тип 5".
QString levelCaption(const TParamNode &Node)
{
    return PlainCaption(OwnNumberStart(Node.Name) >= 0 ? DisplayCaption(Node) : Node.Text);
}

} // namespace

QString ParamPath(const TParamNode &Node)
{
    QStringList Levels;
    // A node without a parent is the root and gets no level in the path.
    for (const TParamNode *N = &Node; N && N->Parent; N = N->Parent) {
        const QString Caption = levelCaption(*N);
        if (!Caption.isEmpty())
            Levels.prepend(Caption);
    }
    // A value without a caption of its own (a commented-out text) is named by its code.
    if (levelCaption(Node).isEmpty())
        Levels << CommandName(Node);
    return Levels.join(QStringLiteral(" › "));
}

qint32 CharId(const TParamNode &Node)
{
    bool Ok = false;
    quint32 Number = InstanceNumber(Node).toUInt(&Ok, 10);
    if (!Ok)
        Number = 0;
    // The shift leaves the low eight bits for the number: UUID 3 with instance 5 gives 3 * 256 + 5
    // = 773.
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
