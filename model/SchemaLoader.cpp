#include "model/SchemaLoader.h"

#include "link/DeviceText.h"
#include "link/QtCompat.h"
#include "model/ParamNames.h"

#include <QSet>
#include <QSettings>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <algorithm>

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
// Up to this many children a linear search finds a child sooner than a hash.
constexpr int kLinearChildren = 8;

struct TFlagKeyword {
    QLatin1String Keyword;
    quint32 Bit;
};

const TFlagKeyword kFlagKeywords[] = {
    {QLatin1String("SelAsValue"), SelAsValue}, {QLatin1String("ViewAsTemp"), ViewAsTemp},
    {QLatin1String("Expert"), Expert}, {QLatin1String("ShowTextLbl"), ShowTextLbl},
    {QLatin1String("Digits"), Digits}, {QLatin1String("PhoneSyms"), PhoneSyms},
    {QLatin1String("EmptyAsAuto"), EmptyAsAuto}, {QLatin1String("Pwd"), Pwd},
    {QLatin1String("ViewAsHex"), ViewAsHex}, {QLatin1String("SpecHexFmt"), SpecHexFmt},
    {QLatin1String("UseSwitch"), UseSwitch}, {QLatin1String("Multi10"), Multi10},
    {QLatin1String("UseSlider"), UseSlider}, {QLatin1String("ZeroAsNo"), ZeroAsNo},
    {QLatin1String("OnlyRead"), OnlyRead}, {QLatin1String("BtRSens"), BtRSens},
    {QLatin1String("BtLink"), BtLink}, {QLatin1String("BtTermo"), BtTermo},
};

// The keys the loader reads; any other key of a section is ignored.
enum TSectionKey : int {
    kType, kText, kUSBName, kUUID, kHint, kItems, kListElements, kFlags,
    kMinVal, kMaxVal, kMaxLen, kRange, kDefault,
};

const QLatin1String kKeyNames[] = {
    QLatin1String("Type"), QLatin1String("Text"), QLatin1String("USBName"),
    QLatin1String("UUID"), QLatin1String("Hint"), QLatin1String("Items"),
    QLatin1String("ListElements"), QLatin1String("Flags"), QLatin1String("MinVal"),
    QLatin1String("MaxVal"), QLatin1String("MaxLen"), QLatin1String("Range"),
    QLatin1String("Default"),
};

int keyOf(QStringView Name)
{
    // The length rules out most names without a call to compare them.
    for (int Key = kType; Key <= kDefault; ++Key) {
        if (Name.size() == kKeyNames[Key].size() && Name == kKeyNames[Key])
            return Key;
    }
    return -1;
}

/// The keys of one section, read once and shared by every node the section names.
struct TSectionKeys {
    int Type = -1; ///< -1 when `Type` names no node type
    QString Text;
    QString USBName;
    quint32 UUID = 0;
    QString Hint;
    QStringList Items;
    QStringList ListElements;
    quint32 Flags = 0;
    int MinVal = 0;
    int MaxVal = 0;
    int MaxLen = 0;
    QString Range;
    bool HasDefault = false;
    QString Default;
};

int intOf(const QString &Text)
{
    bool Ok = false;
    const int Value = Text.trimmed().toInt(&Ok, 10);
    return Ok ? Value : 0;
}

/// Hexadecimal, kept only when the whole text is hexadecimal digits that fit 32 bits.
quint32 hexOf(const QString &Text)
{
    if (!IsAsciiHexNumber(Text))
        return 0;
    bool Ok = false;
    const quint32 Value = Text.toUInt(&Ok, 16);
    return Ok ? Value : 0;
}

/// Trimmed and split at every "|"; empty items are kept and not trimmed.
QStringList listOf(const QString &Value)
{
    const QString Text = Value.trimmed();
    if (Text.isEmpty())
        return QStringList();
    return Text.split(QLatin1Char('|'));
}

/// Every flag keyword found anywhere in the text sets its bit; letter case matters.
quint32 flagsOf(const QString &Text)
{
    quint32 Bits = 0;
    for (const TFlagKeyword &Flag : kFlagKeywords) {
        if (Text.contains(Flag.Keyword, Qt::CaseSensitive))
            Bits |= Flag.Bit;
    }
    return Bits;
}

/// The few distinct flag texts of a file repeat in many sections: each is searched once.
using TFlagTexts = QHash<QString, quint32>;

quint32 flagsOf(const QString &Text, TFlagTexts &Seen)
{
    auto It = Seen.constFind(Text);
    if (It == Seen.constEnd())
        It = Seen.insert(Text, flagsOf(Text));
    return It.value();
}

/// The default as the device sends it; a device-form list ("1,2,3,4") comes back from
/// QSettings as a list and is joined again.
QString defaultOf(const QVariant &Value)
{
    if (Value.userType() == QMetaType::QStringList)
        return Value.toStringList().join(QLatin1Char(','));
    return Value.toString();
}

/// Reads one key. A value with a comma outside quotes comes back from QSettings as a list
/// and reads as empty text, as QVariant converts it.
void readKey(TSectionKeys &Keys, int Key, const QVariant &Value, TFlagTexts &FlagTexts)
{
    if (Key == kDefault) {
        Keys.HasDefault = true;
        Keys.Default = defaultOf(Value);
        return;
    }
    const QString Text = Value.toString();
    switch (Key) {
    case kType: Keys.Type = ParamTypeFromKeyword(Text); break;
    case kText: Keys.Text = Text; break;
    case kUSBName: Keys.USBName = Text; break;
    case kUUID: Keys.UUID = hexOf(Text); break;
    case kHint: Keys.Hint = Text; break;
    case kItems: Keys.Items = listOf(Text); break;
    case kListElements: Keys.ListElements = listOf(Text); break;
    case kFlags: Keys.Flags = flagsOf(Text, FlagTexts); break;
    case kMinVal: Keys.MinVal = intOf(Text); break;
    case kMaxVal: Keys.MaxVal = intOf(Text); break;
    case kMaxLen: Keys.MaxLen = intOf(Text); break;
    case kRange: Keys.Range = Text; break;
    default: break;
    }
}

/// Sections are looked up by name while placing, and placed in the ascending order of
/// their names (sorted once, by placingOrder).
using TSections = QHash<QString, TSectionKeys>;

QStringList placingOrder(const TSections &Sections)
{
    QStringList Names = Sections.keys();
    std::sort(Names.begin(), Names.end());
    return Names;
}

/// Every section of the file with its keys, each key read once. A section is a top-level
/// group; its keys are the group's direct keys.
TSections readSections(QSettings &Ini, bool WantDefaults)
{
    TSections Sections;
    TFlagTexts FlagTexts;
    TSectionKeys *Current = nullptr;
    QString CurrentName;
    // The keys come sorted, so the keys of one section are next to each other.
    const QStringList Keys = Ini.allKeys();
    for (const QString &Key : Keys) {
        // This runs for every key of the file, so it works on the characters rather than
        // building references: the group ends at the first slash, and a second one, in
        // the short name after it, marks a deeper level.
        const int Slash = Key.indexOf(QLatin1Char('/'));
        if (Slash < 0)
            continue;
        const QChar *Text = Key.constData();
        const int Size = Key.size();
        const bool Nested = std::find(Text + Slash + 1, Text + Size, QLatin1Char('/')) != Text + Size;
        const bool SameGroup = Current && Slash == CurrentName.size()
            && std::equal(Text, Text + Slash, CurrentName.constData());
        if (!SameGroup) {
            CurrentName = Key.left(Slash);
            Current = &Sections[CurrentName];
        }
        // A key of a subgroup is no key of the section, though it makes the section.
        if (Nested)
            continue;
        const int Which = keyOf(QStringView(Key).mid(Slash + 1, Size - Slash - 1));
        if (Which < 0 || (Which == kDefault && !WantDefaults))
            continue;
        readKey(*Current, Which, Ini.value(Key), FlagTexts);
    }
    return Sections;
}

void applyKeys(const TSectionKeys &Keys, TParamNode &Node)
{
    if (Keys.Type >= 0)
        Node.Type = Keys.Type;
    Node.Text = Keys.Text;
    Node.USBName = Keys.USBName;
    Node.UUID = Keys.UUID;
    Node.Hint = Keys.Hint;
    Node.Items = Keys.Items;
    Node.ListElements = Keys.ListElements;
    Node.Flags |= Keys.Flags;
    Node.MinVal = Keys.MinVal;
    Node.MaxVal = Keys.MaxVal;
    Node.MaxLen = Keys.MaxLen;
}

/// One bound of a `Range`: a decimal integer, 0 when unreadable.
qint64 rangeBound(const QStringList &Parts, int Index)
{
    if (Index >= Parts.size())
        return 0;
    return intOf(Parts.at(Index));
}

struct TChildKey {
    const TParamNode *Parent;
    QString Name;
    bool operator==(const TChildKey &Other) const { return Parent == Other.Parent && Name == Other.Name; }
};

uint qHash(const TChildKey &Key, uint Seed)
{
    return ::qHash(Key.Name, Seed) ^ ::qHash(Key.Parent, Seed);
}

/// Places the sections of a file in the tree. The nodes each section name prefix stands for
/// are kept, so that every later section below it starts from them, and the children of a
/// node with many are found through a hash: the work stays in step with the nodes placed.
class TPlacer {
public:
    TPlacer(TParamNode &Root, const TSections &Sections, QHash<const TParamNode *, QString> *Defaults)
        : Sections(Sections), Defaults(Defaults), RootNodes{&Root}
    {
    }

    /// False when the file is to be refused; `Error` says why.
    bool Place(const QString &Section, const TSectionKeys &Keys)
    {
        if (Section.count(QLatin1Char('-')) >= kMaxSchemaDepth) {
            Error = QStringLiteral("section [%1] has more than %2 levels").arg(Section).arg(kMaxSchemaDepth);
            return false;
        }
        TNodes Nodes = RootNodes;
        for (int Start = 0; Start <= Section.size();) {
            int End = Section.indexOf(QLatin1Char('-'), Start);
            if (End < 0)
                End = Section.size();
            const QString Prefix = Section.left(End);
            auto Found = Placed.constFind(Prefix);
            if (Found == Placed.constEnd()) {
                TNodes Next;
                if (!expand(Prefix, Section.mid(Start, End - Start), Nodes, Next))
                    return false;
                Found = Placed.insert(Prefix, Next);
            }
            Nodes = Found.value();
            Start = End + 1;
        }
        for (TParamNode *Node : qAsConst(Nodes)) {
            applyKeys(Keys, *Node);
            if (Defaults && Keys.HasDefault)
                Defaults->insert(Node, Keys.Default);
        }
        return true;
    }

    QString Error;

private:
    using TNodes = QVector<TParamNode *>;

    /// The nodes of one more level: the child named `Component` of every parent, or for a
    /// repeated level its instances.
    bool expand(const QString &Prefix, const QString &Component, const TNodes &Parents, TNodes &Next)
    {
        if (!Prefix.endsWith(QLatin1Char('#'))) {
            if (!count(Parents.size()))
                return false;
            Next.reserve(Parents.size());
            for (TParamNode *Parent : Parents)
                Next << child(Parent, Component);
            return true;
        }
        const auto Section = Sections.constFind(Prefix);
        const QStringList Bounds = Section == Sections.constEnd() ? QStringList()
                                                                  : Section.value().Range.split(QLatin1Char('|'));
        const qint64 First = rangeBound(Bounds, 0);
        const qint64 Instances = rangeBound(Bounds, 1) - First + 1;
        if (Instances <= 0 || Instances > kMaxInstances)
            return true;
        // A range counts as if it had one parent even where it has none, or sections below
        // an empty level could name millions of instances at no cost to the cap.
        if (!count(qMax<qint64>(Parents.size(), 1) * Instances))
            return false;
        if (Parents.isEmpty())
            return true;
        // One name per number, shared by the instances below every parent.
        QStringList Names;
        Names.reserve(int(Instances));
        for (qint64 N = First; N < First + Instances; ++N)
            Names << Component + QString::number(N);
        Next.reserve(int(Parents.size() * Instances));
        for (TParamNode *Parent : Parents) {
            // The numbers of one range differ, so below a parent without children yet
            // every instance is new and none needs looking for.
            const bool Fresh = Parent->Children.isEmpty();
            Parent->Children.reserve(Parent->Children.size() + int(Instances));
            for (const QString &Name : qAsConst(Names))
                Next << (Fresh ? newChild(Parent, Name) : child(Parent, Name));
        }
        return true;
    }

    bool count(qint64 Nodes)
    {
        Placements += Nodes;
        if (Placements <= kMaxSchemaNodes)
            return true;
        Error = QStringLiteral("the file would build more than %1 nodes").arg(kMaxSchemaNodes);
        return false;
    }

    /// The child of that name, made when there is none.
    TParamNode *child(TParamNode *Parent, const QString &Name)
    {
        if (Parent->Children.size() <= kLinearChildren) {
            for (TParamNode *Child : qAsConst(Parent->Children))
                if (Child->Name == Name)
                    return Child;
            return newChild(Parent, Name);
        }
        // Most parents with many children (the instances of a range) are never searched:
        // their children are hashed only when one is.
        if (!Indexed.contains(Parent)) {
            Indexed.insert(Parent);
            for (TParamNode *Sibling : qAsConst(Parent->Children))
                ChildIndex.insert(TChildKey{Parent, Sibling->Name}, Sibling);
        }
        if (TParamNode *Found = ChildIndex.value(TChildKey{Parent, Name}))
            return Found;
        return newChild(Parent, Name);
    }

    /// A new last child; the caller knows there is none of that name.
    TParamNode *newChild(TParamNode *Parent, const QString &Name)
    {
        auto *Child = new TParamNode;
        Child->Name = Name;
        Child->Parent = Parent;
        Parent->Children.append(Child);
        if (Parent->Children.size() > kLinearChildren + 1 && Indexed.contains(Parent))
            ChildIndex.insert(TChildKey{Parent, Name}, Child);
        return Child;
    }

    const TSections &Sections;
    QHash<const TParamNode *, QString> *Defaults;
    const TNodes RootNodes;
    QHash<QString, TNodes> Placed;
    QHash<TChildKey, TParamNode *> ChildIndex;
    QSet<const TParamNode *> Indexed; ///< parents whose children are in ChildIndex
    qint64 Placements = 0;
};

/// What a loading pass hands back besides the tree; null fields are not wanted.
struct TLoadOut {
    TCmdIndex *Index = nullptr;
    QString *Error = nullptr;
    QHash<const TParamNode *, QString> *Defaults = nullptr;
};

int loadInto(TParamNode &Root, const QString &Path, const TLoadOut &Out)
{
    Root.Clear();
    if (Out.Index)
        Out.Index->Clear();
    if (Out.Error)
        Out.Error->clear();
    if (Path.isEmpty())
        return 0;
    InitSchemaResources();
    QSettings Ini(Path, QSettings::IniFormat);
    SetIniUtf8(Ini);
    const TSections Sections = readSections(Ini, Out.Defaults != nullptr);
    TPlacer Placer(Root, Sections, Out.Defaults);
    for (const QString &Name : placingOrder(Sections)) {
        if (Placer.Place(Name, Sections.constFind(Name).value()))
            continue;
        Root.Clear();
        if (Out.Defaults)
            Out.Defaults->clear();
        if (Out.Error)
            *Out.Error = Path + QStringLiteral(": ") + Placer.Error;
        return 0;
    }
    if (Out.Index)
        Out.Index->Build(Root);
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

int LoadSchemaFile(TParamNode &Root, const QString &Path, TCmdIndex *Index, QString *Error)
{
    TLoadOut Out;
    Out.Index = Index;
    Out.Error = Error;
    return loadInto(Root, Path, Out);
}

int LoadDeviceSchema(TParamNode &Root, int DvcType, TCmdIndex *Index, QString *Error)
{
    return LoadSchemaFile(Root, SchemaResourcePath(DvcType), Index, Error);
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
    TLoadOut Load;
    Load.Defaults = &Defaults;
    loadInto(Root, Path, Load);
    QHash<QString, QString> Out;
    collectDefaults(Root, Defaults, Out);
    return Out;
}

QHash<QString, QString> SchemaDefaults(int DvcType)
{
    return SchemaDefaultsFromFile(SchemaResourcePath(DvcType));
}
