#include "model/SchemaLoader.h"

#include "link/DeviceText.h"
#include "model/ParamNames.h"

#include <QSettings>
#include <QStringList>
#include <QVariant>

// The resource file of the schemas sits in a static library; naming its initialiser makes
// the linker keep it in every program that loads a schema.
static void InitSchemaResources()
{
    static const bool Done = [] {
        Q_INIT_RESOURCE(ini);
        return true;
    }();
    Q_UNUSED(Done)
}

namespace {

// A range this long is a typing error in a file, not a device; it would only eat memory.
constexpr qint64 kMaxInstances = 10000;

struct TFlagKeyword {
    const char *Keyword;
    quint32 Bit;
};

const TFlagKeyword kFlagKeywords[] = {
    {"SelAsValue", SelAsValue}, {"ViewAsTemp", ViewAsTemp}, {"Expert", Expert},
    {"ShowTextLbl", ShowTextLbl}, {"Digits", Digits}, {"PhoneSyms", PhoneSyms},
    {"EmptyAsAuto", EmptyAsAuto}, {"Pwd", Pwd}, {"ViewAsHex", ViewAsHex},
    {"SpecHexFmt", SpecHexFmt}, {"UseSwitch", UseSwitch}, {"Multi10", Multi10},
    {"UseSlider", UseSlider}, {"ZeroAsNo", ZeroAsNo}, {"OnlyRead", OnlyRead},
    {"BtRSens", BtRSens}, {"BtLink", BtLink}, {"BtTermo", BtTermo},
};

/// A value as text. A value with a comma outside quotes comes back from QSettings as a
/// list and reads as empty text, as QVariant converts it.
QString textKey(const QSettings &Ini, const QString &Key)
{
    return Ini.value(Key).toString();
}

int intKey(const QSettings &Ini, const QString &Key)
{
    bool Ok = false;
    const int Value = textKey(Ini, Key).trimmed().toInt(&Ok, 10);
    return Ok ? Value : 0;
}

/// Hexadecimal, kept only when the whole text is hexadecimal digits that fit 32 bits.
quint32 hexKey(const QSettings &Ini, const QString &Key)
{
    const QString Text = textKey(Ini, Key);
    if (!IsAsciiHexNumber(Text))
        return 0;
    bool Ok = false;
    const quint32 Value = Text.toUInt(&Ok, 16);
    return Ok ? Value : 0;
}

/// Trimmed and split at every "|"; empty items are kept and not trimmed.
QStringList listKey(const QSettings &Ini, const QString &Key)
{
    const QString Text = textKey(Ini, Key).trimmed();
    if (Text.isEmpty())
        return QStringList();
    return Text.split(QLatin1Char('|'));
}

/// Every flag keyword found anywhere in the text sets its bit; letter case matters.
quint32 flagsKey(const QSettings &Ini, const QString &Key)
{
    const QString Text = textKey(Ini, Key);
    quint32 Bits = 0;
    for (const TFlagKeyword &Flag : kFlagKeywords) {
        if (Text.contains(QLatin1String(Flag.Keyword), Qt::CaseSensitive))
            Bits |= Flag.Bit;
    }
    return Bits;
}

/// One bound of a `Range`: a decimal integer, 0 when unreadable.
qint64 rangeBound(const QStringList &Parts, int Index)
{
    if (Index >= Parts.size())
        return 0;
    bool Ok = false;
    const int Value = Parts.at(Index).trimmed().toInt(&Ok, 10);
    return Ok ? Value : 0;
}

/// Reads the keys of the current group into a node.
void readSection(const QSettings &Ini, TParamNode &Node)
{
    const int Type = ParamTypeFromKeyword(textKey(Ini, QStringLiteral("Type")));
    if (Type >= 0)
        Node.Type = Type;
    Node.Text = textKey(Ini, QStringLiteral("Text"));
    Node.USBName = textKey(Ini, QStringLiteral("USBName"));
    Node.UUID = hexKey(Ini, QStringLiteral("UUID"));
    Node.Hint = textKey(Ini, QStringLiteral("Hint"));
    Node.Items = listKey(Ini, QStringLiteral("Items"));
    Node.ListElements = listKey(Ini, QStringLiteral("ListElements"));
    Node.Flags |= flagsKey(Ini, QStringLiteral("Flags"));
    Node.MinVal = intKey(Ini, QStringLiteral("MinVal"));
    Node.MaxVal = intKey(Ini, QStringLiteral("MaxVal"));
    Node.MaxLen = intKey(Ini, QStringLiteral("MaxLen"));
}

TParamNode *findOrAddChild(TParamNode &Parent, const QString &Name)
{
    for (TParamNode *Child : qAsConst(Parent.Children)) {
        if (Child->Name == Name)
            return Child;
    }
    auto *Child = new TParamNode;
    Child->Name = Name;
    Child->Parent = &Parent;
    Parent.Children.append(Child);
    return Child;
}

/// The default of a section as the loader sees it; a device-form list ("1,2,3,4") comes
/// back from QSettings as a list and is joined again.
QString defaultKey(const QSettings &Ini)
{
    const QVariant Value = Ini.value(QStringLiteral("Default"));
    if (!Value.isValid())
        return QString();
    if (Value.type() == QVariant::StringList)
        return Value.toStringList().join(QLatin1Char(','));
    return Value.toString();
}

/// What a loading pass collects besides the tree.
struct TLoadContext {
    QSettings *Ini = nullptr;
    QHash<const TParamNode *, QString> *Defaults = nullptr; ///< null when not wanted
};

void applySection(TLoadContext &Ctx, const QString &Section, TParamNode &Node)
{
    Ctx.Ini->beginGroup(Section);
    readSection(*Ctx.Ini, Node);
    if (Ctx.Defaults && Ctx.Ini->contains(QStringLiteral("Default")))
        Ctx.Defaults->insert(&Node, defaultKey(*Ctx.Ini));
    Ctx.Ini->endGroup();
}

/// Places section `Components` (already split at "-") below `Node`, from component `Depth` on.
void placeSection(TLoadContext &Ctx, const QStringList &Components, int Depth, TParamNode &Node)
{
    const QString Component = Components.at(Depth);
    const QString Prefix = QStringList(Components.mid(0, Depth + 1)).join(QLatin1Char('-'));
    const bool Last = Depth == Components.size() - 1;
    const QString Section = Components.join(QLatin1Char('-'));

    if (!Prefix.endsWith(QLatin1Char('#'))) {
        TParamNode *Child = findOrAddChild(Node, Component);
        if (Last)
            applySection(Ctx, Section, *Child);
        else
            placeSection(Ctx, Components, Depth + 1, *Child);
        return;
    }

    Ctx.Ini->beginGroup(Prefix);
    const QStringList Bounds = textKey(*Ctx.Ini, QStringLiteral("Range")).split(QLatin1Char('|'));
    Ctx.Ini->endGroup();
    const qint64 First = rangeBound(Bounds, 0);
    const qint64 LastNo = rangeBound(Bounds, 1);
    if (LastNo - First + 1 > kMaxInstances)
        return;
    for (qint64 N = First; N <= LastNo; ++N) {
        TParamNode *Instance = findOrAddChild(Node, Component + QString::number(N));
        if (Last)
            applySection(Ctx, Section, *Instance);
        else
            placeSection(Ctx, Components, Depth + 1, *Instance);
    }
}

int loadInto(TParamNode &Root, const QString &Path, QHash<const TParamNode *, QString> *Defaults)
{
    Root.Clear();
    if (Path.isEmpty())
        return 0;
    InitSchemaResources();
    QSettings Ini(Path, QSettings::IniFormat);
    TLoadContext Ctx;
    Ctx.Ini = &Ini;
    Ctx.Defaults = Defaults;
    const QStringList Sections = Ini.childGroups();
    for (const QString &Section : Sections)
        placeSection(Ctx, Section.split(QLatin1Char('-')), 0, Root);
    return Sections.size();
}

void collectDefaults(const TParamNode &Node, const QHash<const TParamNode *, QString> &Defaults,
                     QHash<QString, QString> &Out)
{
    const auto Found = Defaults.constFind(&Node);
    if (Found != Defaults.constEnd()) {
        const QString Cmd = CommandName(Node);
        if (!Cmd.isEmpty())
            Out.insert(Cmd, Found.value());
    }
    for (const TParamNode *Child : Node.Children)
        collectDefaults(*Child, Defaults, Out);
}

} // namespace

QString SchemaFileName(int DvcType)
{
    switch (DvcType) {
    case 1:
        return QStringLiteral("Ramsel.ini");
    case 2:
        return QStringLiteral("TivorII.ini");
    case 3:
        return QStringLiteral("NembaIII.ini");
    case 4:
        return QStringLiteral("Pelkan.ini");
    default:
        return QString();
    }
}

QString SchemaResourcePath(int DvcType)
{
    const QString File = SchemaFileName(DvcType);
    if (File.isEmpty())
        return QString();
    return QStringLiteral(":/Resource/Ini/") + File;
}

int LoadSchemaFile(TParamNode &Root, const QString &Path)
{
    return loadInto(Root, Path, nullptr);
}

int LoadDeviceSchema(TParamNode &Root, int DvcType)
{
    return loadInto(Root, SchemaResourcePath(DvcType), nullptr);
}

int CountNodes(const TParamNode &Root)
{
    int Count = 0;
    for (const TParamNode *Child : Root.Children)
        Count += 1 + CountNodes(*Child);
    return Count;
}

QHash<QString, QString> SchemaDefaultsFromFile(const QString &Path)
{
    TParamNode Root;
    QHash<const TParamNode *, QString> Defaults;
    loadInto(Root, Path, &Defaults);
    QHash<QString, QString> Out;
    collectDefaults(Root, Defaults, Out);
    return Out;
}

QHash<QString, QString> SchemaDefaults(int DvcType)
{
    return SchemaDefaultsFromFile(SchemaResourcePath(DvcType));
}
