/*
 * Checks how a schema file becomes a tree of parameter nodes, an index from command names to those
 * nodes and a table of factory values. Some tests load a fixture or a schema written on the spot,
 * find a node by its path and compare its fields; others load the built-in files and compare them
 * with tables of expected rows. The helpers walk the finished tree on their own, so the index is
 * checked against a result it did not produce. No tree or index is shared between tests: a test
 * that needs one builds it itself.
 */
#include "model/ParamNames.h"
#include "model/SchemaLoader.h"
#include "model/SipHash.h"
#include "tests/support/HostileSchemas.h"
#include "tests/support/ParamTree.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// QFINDTESTDATA looks in several places, the source directory among them, so the tests do not
// depend on the working directory. A fixture that is not found gives an empty path.
QString fixture(const char *Name)
{
    return QFINDTESTDATA(QStringLiteral("fixtures/") + QLatin1String(Name));
}

/// The first node, depth-first, with the given command name, or null.
const TParamNode *nodeByCmd(const TParamNode &Node, const QString &Cmd)
{
    // The slow but plain search that the index is measured against: the node itself is tried
    // before its children, so of several nodes with one name the one met first wins.
    if (CommandName(Node) == Cmd)
        return &Node;
    for (const TParamNode *Child : Node.Children) {
        if (const TParamNode *Found = nodeByCmd(*Child, Cmd))
            return Found;
    }
    return nullptr;
}

// Keeps repeated names and follows the same parent-first order as nodeByCmd. Callers rely on the
// repeats: comparing the list's length with that of a set is how a duplicate command name is
// found.
void collectCmds(const TParamNode &Node, QStringList &Out)
{
    const QString Cmd = CommandName(Node);
    if (!Cmd.isEmpty())
        Out << Cmd;
    for (const TParamNode *Child : Node.Children)
        collectCmds(*Child, Out);
}

// A failed QCOMPARE returns from this call only; the failure is recorded for the running test, but
// the caller goes on. What is checked is the link from a child back to the node that lists it,
// through which a leaf gets its instance number.
void checkParents(const TParamNode &Node)
{
    for (const TParamNode *Child : Node.Children) {
        QCOMPARE(Child->Parent, &Node);
        checkParents(*Child);
    }
}

// Parent first, and without Node itself, so for a loaded schema the list holds its rows and not
// the root.
void collectNodes(const TParamNode &Node, QList<const TParamNode *> &Out)
{
    for (const TParamNode *Child : Node.Children) {
        Out << Child;
        collectNodes(*Child, Out);
    }
}

/// A schema file written for one test.
QString writeSchema(const QTemporaryDir &Dir, const QString &Text)
{
    // The file name is fixed, so a second schema written into the same directory replaces the
    // first.
    const QString Path = Dir.filePath(QStringLiteral("schema.ini"));
    QFile File(Path);
    if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    // Written as UTF-8 without a byte-order mark. The file is closed, and its buffer flushed, when
    // File goes out of scope at the return, before the caller loads the path.
    File.write(Text.toUtf8());
    return Path;
}

/// `Instances` instances of one level, each with `Children` parameters.
QString wideSchema(int Instances, int Children)
{
    // The tree planned by this text has Instances * (1 + Children) nodes: 10,000 instances with 9
    // parameters each give 100,000. The # marks the repeated level, and Range holds its first and
    // last number.
    QString Text = QStringLiteral("[A#]\nRange=1|%1\n").arg(Instances);
    // One arg(C) fills both %1 marks, so section name and code agree: C = 8 gives [A#-C8] with
    // USBName=C8.
    for (int C = 0; C < Children; ++C)
        Text += QStringLiteral("[A#-C%1]\nType=Int\nUSBName=C%1\n").arg(C);
    return Text;
}

/// Names a reply might carry that no node has, or that only a full search would settle:
/// near misses of every name (cut, extended, renumbered), bare codes and stray dashes.
QStringList missNames(const QStringList &Names)
{
    // Some of these turn out to be real names: ZBR-1 with a 0 added is ZBR-10. That does no harm,
    // because the caller compares each lookup with a full search and does not simply expect a
    // miss.
    QStringList Out = {QString(), QStringLiteral("-"), QStringLiteral("--"), QStringLiteral("ZSN-999"),
                       QStringLiteral("ZSN-"), QStringLiteral("zbr-5"), QStringLiteral("ZBR-05")};
    for (const QString &Name : Names) {
        Out << Name + QStringLiteral("-1") << Name + QStringLiteral("0") << Name.left(Name.size() - 1)
            << Name.section(QLatin1Char('-'), 0, 0) << Name + QStringLiteral("-") << QStringLiteral("-") + Name;
    }
    return Out;
}

/// Decimal numbers joined by ",", each within [0, Max].
bool isNumberList(const QString &Text, int Count, uint Max)
{
    // An empty text splits into one empty part, so it fails the count for the lengths asked for
    // here, 3 and 4.
    const QStringList Parts = Text.split(QLatin1Char(','));
    if (Parts.size() != Count)
        return false;
    for (const QString &Part : Parts) {
        bool Ok = false;
        // The conversion has to stand to the left of !Ok, since it is what sets Ok. A part that is
        // no number converts to 0, passes the limit and is caught by the second half.
        if (Part.toUInt(&Ok, 10) > Max || !Ok)
            return false;
    }
    return true;
}

/// Why a factory value does not fit the device form of its node; empty when it does.
QString defaultProblem(const TParamNode &Node, const QString &Value)
{
    bool Ok = false;
    // Tested ahead of the type, because such a node can be an Int in the schema, as I01 of
    // Tivor-II is, while its value is four hex digits sent as numbers from 0 to 15.
    if (Node.HasFlag(SpecHexFmt))
        return isNumberList(Value, 4, 15) ? QString() : QStringLiteral("not four nibbles");
    switch (Node.Type) {
    case Select:
        // With SelAsValue the value is the item's text; without it, the item's index counted from
        // 0, so four items allow 0 to 3.
        if (Node.HasFlag(SelAsValue))
            return Node.Items.contains(Value) ? QString() : QStringLiteral("not an item");
        return Value.toUInt(&Ok) < uint(Node.Items.size()) && Ok ? QString()
                                                               : QStringLiteral("no such item");
    case Int: {
        const qint64 V = Value.toLongLong(&Ok);
        if (!Ok)
            return QStringLiteral("not a number");
        // Limits apply only when the lower is below the upper. A node without limits has 0 and 0,
        // and its value only has to be a number.
        if (Node.MinVal < Node.MaxVal && (V < Node.MinVal || V > Node.MaxVal))
            return QStringLiteral("out of limits");
        return QString();
    }
    case IP:
        return isNumberList(Value, 4, 255) ? QString() : QStringLiteral("not a device address");
    case MAC:
        return isNumberList(Value, 3, 255) ? QString() : QStringLiteral("not three octets");
    case BitFields:
    case ListByBits: {
        // Each element owns one bit, so the mask must stay below 2 to the power of their number:
        // six parts allow 0 to 63. The shift needs fewer than 64 elements.
        const quint64 V = Value.toULongLong(&Ok);
        return Ok && V < (quint64(1) << Node.ListElements.size()) ? QString()
                                                                   : QStringLiteral("bad mask");
    }
    case List:
        // A list whose elements are not named, such as TSN, has no fixed length, and its count is
        // not checked.
        if (!Node.ListElements.isEmpty()
            && Value.split(QLatin1Char(',')).size() != Node.ListElements.size())
            return QStringLiteral("element count");
        return QString();
    case String:
    case Phone:
        // MaxLen 0 stands for no limit. An empty phone number passes, as a number that has not
        // been set.
        if (Node.MaxLen > 0 && Value.size() > Node.MaxLen)
            return QStringLiteral("too long");
        if (Node.Type == Phone && !Value.isEmpty()) {
            for (const QChar Ch : Value) {
                if (!QStringLiteral("0123456789W*#").contains(Ch))
                    return QStringLiteral("not a phone number");
            }
        }
        return QString();
    // Reached when a node of another type, such as a group or a button, carries a command name.
    // Such a node holds no value, so a factory value for it is reported as a problem.
    default:
        return QStringLiteral("a node of this type holds no value");
    }
}

} // namespace

// Tests that run over a table have a partner slot ending in _data, which Qt Test calls first to
// fill the rows; the slots without a partner run once.
class TSchemaLoaderTest : public QObject {
    Q_OBJECT

private slots:
    void fileNames_data();
    void fileNames();
    void repeatedLevels();
    void commandNames_data();
    void commandNames();
    void partsExample();
    void keyReading_data();
    void keyReading();
    void duplicateHeaderMerges();
    void misspeltTypeStaysGroup();
    void uuidAndCharId();
    void withoutBomCyrillicReadsAsUtf8();
    void missingFileAndReload();
    void indexMatchesFullSearch_data();
    void indexMatchesFullSearch();
    void indexKeepsFirstDepthFirst();
    void nestedRangesAreRefused();
    void emptyParentRangesAreRefused();
    void hostileNamesSpreadOut_data();
    void hostileNamesSpreadOut();
    void sipHashKnownAnswers();
    void nodeCap_data();
    void nodeCap();
    void depthCap_data();
    void depthCap();
    void defaultsFromFixture();

    // The built-in schema files; one row per file.
    void builtInSizes_data();
    void builtInSizes();
    void tellingRows_data();
    void tellingRows();
    void listedCodes_data();
    void listedCodes();
    void uuids_data();
    void uuids();
    void defaultsCoverParameters_data();
    void defaultsCoverParameters();
};

void TSchemaLoaderTest::fileNames_data()
{
    QTest::addColumn<int>("DvcType");
    QTest::addColumn<QString>("File");
    // 0 here, and 5 and -1 below, stand around the known models 1 to 4 and have no file.
    QTest::addRow("none") << 0 << QString();
    QTest::addRow("Ramsel") << 1 << QStringLiteral("Ramsel.ini");
    QTest::addRow("Tivor-II") << 2 << QStringLiteral("TivorII.ini");
    QTest::addRow("Nemba-III") << 3 << QStringLiteral("NembaIII.ini");
    QTest::addRow("Pelkan") << 4 << QStringLiteral("Pelkan.ini");
    QTest::addRow("unknown") << 5 << QString();
    QTest::addRow("negative") << -1 << QString();
}

void TSchemaLoaderTest::fileNames()
{
    QFETCH(int, DvcType);
    QFETCH(QString, File);
    QCOMPARE(SchemaFileName(DvcType), File);
    // Without a file name the whole path is empty, not the bare folder, so a caller can recognise
    // an unknown model by isEmpty.
    QCOMPARE(SchemaResourcePath(DvcType),
             File.isEmpty() ? QString() : QStringLiteral(":/Resource/Ini/") + File);
}

void TSchemaLoaderTest::repeatedLevels()
{
    TParamNode Root;
    // The return value counts sections, not nodes: these 16 sections grow into the 40 nodes
    // counted below.
    QCOMPARE(LoadSchemaFile(Root, fixture("loader-repeat.ini")), 16);
    checkParents(Root);
    // Instances stand in the place of their level and in numeric order. 2Single#0 comes from a
    // level without a range, which gets the one instance 0.
    QCOMPARE(ChildNames(Root),
             QStringList({"1Zones", "2Single#0", "3Relay#0", "3Relay#1", "3Relay#2", "3Relay#3",
                          "3Relay#4", "3Relay#5", "3Relay#6", "3Relay#7", "3Relay#8", "5Outer#1",
                          "5Outer#2", "6Server#1", "6Server#2", "7Name"}));
    const TParamNode *Zones = NodeAt(Root, {"1Zones"});
    QVERIFY(Zones);
    QCOMPARE(ChildNames(*Zones), QStringList({"Zone#1", "Zone#2", "Zone#3"}));
    // Each instance has its own copy of the child with its items, not a shared node; the check of
    // parents above depends on that, since a node has one parent.
    for (const TParamNode *Zone : Zones->Children) {
        QCOMPARE(Zone->Type, int(GroupVal));
        QCOMPARE(Zone->Text, QStringLiteral("Зона"));
        QCOMPARE(ChildNames(*Zone), QStringList({"1Border"}));
        QCOMPARE(Zone->Children.first()->Items, QStringList({"Выключена", "Периметр"}));
    }
    // Nested repeated levels: every outer instance gets every inner instance.
    const TParamNode *Outer2 = NodeAt(Root, {"5Outer#2"});
    QVERIFY(Outer2);
    QCOMPARE(ChildNames(*Outer2), QStringList({"Inner#7", "Inner#8"}));
    // The inverted range gives nothing, neither the level nor what is below it; an absurd
    // range is refused the same way rather than filling memory.
    QVERIFY(!nodeByCmd(Root, QStringLiteral("INV")));
    QVERIFY(!nodeByCmd(Root, QStringLiteral("HUG")));
    // By top name: the zone folder, three zones and their three borders make 7; 2Single#0 with its
    // value 2; nine relays with a mode 18; two outer levels 10, each being 1 plus two inner ones
    // with a value; two servers 2; the name 1. Together that is 40.
    QCOMPARE(CountNodes(Root), 1 + 3 + 3 + 2 + 9 * 2 + 2 * (1 + 2 * 2) + 2 + 1);
    // A repeated leaf: each instance is a parameter.
    const TParamNode *Server2 = NodeAt(Root, {"6Server#2"});
    QVERIFY(Server2);
    QCOMPARE(Server2->Type, int(IP));
    QCOMPARE(CommandName(*Server2), QStringLiteral("SRE-2"));
    QCOMPARE(DisplayCaption(*Server2), QStringLiteral("Адрес сервера 2"));
}

void TSchemaLoaderTest::commandNames_data()
{
    QTest::addColumn<QStringList>("Path");
    QTest::addColumn<QString>("Number");
    QTest::addColumn<QString>("Cmd");
    QTest::addColumn<QString>("Caption");
    // A row such as Zone#2 has a number but no code, and its command name stays empty; it must not
    // become "-2".
    QTest::addRow("zone row") << QStringList({"1Zones", "Zone#2"}) << "2" << "" << "Зона 2";
    QTest::addRow("zone leaf") << QStringList({"1Zones", "Zone#3", "1Border"}) << "3" << "ZBR-3"
                               << "Рубеж 3";
    QTest::addRow("folder") << QStringList({"1Zones"}) << "" << "" << "Зоны охраны";
    // Where the schema gives no text, the caption is the number alone.
    QTest::addRow("no range") << QStringList({"2Single#0", "Value"}) << "0" << "SGL-0" << "0";
    QTest::addRow("from zero") << QStringList({"3Relay#0", "Mode"}) << "0" << "RMB-0" << "0";
    QTest::addRow("to eight") << QStringList({"3Relay#8", "Mode"}) << "8" << "RMB-8" << "8";
    // Both levels above the value are numbered, 2 and 7. The nearest one counts, which gives
    // NST-7, so the two instances of the outer level share this name.
    QTest::addRow("innermost wins") << QStringList({"5Outer#2", "Inner#7", "Value"}) << "7"
                                    << "NST-7" << "7";
    QTest::addRow("plain") << QStringList({"7Name"}) << "" << "NAM" << "";
}

void TSchemaLoaderTest::commandNames()
{
    QFETCH(QStringList, Path);
    QFETCH(QString, Number);
    QFETCH(QString, Cmd);
    QFETCH(QString, Caption);
    TParamNode Root;
    LoadSchemaFile(Root, fixture("loader-repeat.ini"));
    const TParamNode *Node = NodeAt(Root, Path);
    QVERIFY(Node);
    QCOMPARE(InstanceNumber(*Node), Number);
    QCOMPARE(CommandName(*Node), Cmd);
    QCOMPARE(DisplayCaption(*Node), Caption);
}

void TSchemaLoaderTest::partsExample()
{
    TParamNode Root;
    QCOMPARE(LoadSchemaFile(Root, fixture("loader-parts.ini")), 3);
    // One folder and six parts of two nodes each, 13 in all, from three sections.
    QCOMPARE(CountNodes(Root), 1 + 6 * 2);
    const TParamNode *Parts = NodeAt(Root, {"3Parts"});
    QVERIFY(Parts);
    QCOMPARE(Parts->Children.size(), 6);
    for (int I = 0; I < 6; ++I) {
        const TParamNode *Part = Parts->Children.at(I);
        // Child positions start at 0 and the range at 1, hence I + 1.
        QCOMPARE(Part->Name, QStringLiteral("Part#%1").arg(I + 1));
        QCOMPARE(DisplayCaption(*Part), QStringLiteral("Раздел %1").arg(I + 1));
        QCOMPARE(ChildNames(*Part), QStringList({"1Type"}));
        QCOMPARE(CommandName(*Part->Children.first()), QStringLiteral("PTP-%1").arg(I + 1));
    }
}

void TSchemaLoaderTest::keyReading_data()
{
    QTest::addColumn<QString>("Section");
    QTest::addColumn<int>("Type");
    // Flags are compared as a whole number, so a flag recognised by mistake fails the row just as
    // a missed one does.
    QTest::addColumn<quint32>("Flags");
    QTest::addColumn<QString>("Text");
    QTest::addColumn<QStringList>("Items");
    QTest::addColumn<QStringList>("Elements");
    QTest::addColumn<int>("MinVal");
    QTest::addColumn<int>("MaxVal");
    QTest::addColumn<int>("MaxLen");
    const QStringList None;
    QTest::addRow("two flags") << "Flags1" << int(String) << quint32(0xC0) << "" << None << None
                               << 0 << 0 << 0;
    QTest::addRow("keyword in value") << "Flags2" << int(Int) << quint32(0x1000) << "" << None
                                      << None << 0 << 0 << 0;
    // Flag words are matched with their case: a word in the wrong case sets nothing, and the node
    // still loads.
    QTest::addRow("wrong case") << "Flags3" << int(Int) << quint32(0) << "" << None << None << 0
                                << 0 << 0;
    // Six flag words that run together are all found, so flags cannot be read by splitting the
    // text at separators.
    QTest::addRow("no separators")
        << "Flags4" << int(Int)
        << quint32(ZeroAsNo | Multi10 | BtRSens | BtLink | BtTermo | OnlyRead) << "" << None
        << None << 0 << 0 << 0;
    // The empty third element stays in the list: dropping it would move "c" from position 3 to 2,
    // and values kept by position would then belong to the wrong element.
    QTest::addRow("quoted items, trailing comments")
        << "Quoted" << int(List) << quint32(0) << "Вкл" << QStringList({"Нет", "Вкл"})
        << QStringList({"a", "b", "", "c"}) << 0 << 0 << 0;
    QTest::addRow("empty lists") << "EmptyItems" << int(Select) << quint32(0) << "" << None
                                 << None << 0 << 0 << 0;
    QTest::addRow("commented-out text") << "NoText" << int(Int) << quint32(0) << "" << None
                                        << None << 0 << 0 << 0;
    QTest::addRow("numbers") << "Numbers" << int(Int) << quint32(0) << "" << None << None
                             << -20000 << 0 << 11;
    // QSettings reads a value with an unquoted comma as a list, and a list of several parts turns
    // into an empty string, so the caption is lost. A text with a comma therefore needs quotes in
    // the schema.
    QTest::addRow("comma makes a list") << "Comma" << int(String) << quint32(0) << "" << None
                                        << None << 0 << 0 << 0;
    // A level that has no section of its own still needs a node to hold what is below it; it is
    // made with default fields, as a group.
    QTest::addRow("named only by a longer section") << "Orphan" << int(Group) << quint32(0) << ""
                                                    << None << None << 0 << 0 << 0;
    QTest::addRow("type keyword case") << "TypeCase" << int(Group) << quint32(0) << "" << None
                                       << None << 0 << 0 << 0;
}

void TSchemaLoaderTest::keyReading()
{
    QFETCH(QString, Section);
    QFETCH(int, Type);
    QFETCH(quint32, Flags);
    QFETCH(QString, Text);
    QFETCH(QStringList, Items);
    QFETCH(QStringList, Elements);
    QFETCH(int, MinVal);
    QFETCH(int, MaxVal);
    QFETCH(int, MaxLen);
    TParamNode Root;
    LoadSchemaFile(Root, fixture("loader-keys.ini"));
    const TParamNode *Node = NodeAt(Root, {Section});
    QVERIFY(Node);
    QCOMPARE(Node->Type, Type);
    QCOMPARE(Node->Flags, Flags);
    QCOMPARE(Node->Text, Text);
    QCOMPARE(Node->Items, Items);
    QCOMPARE(Node->ListElements, Elements);
    QCOMPARE(Node->MinVal, MinVal);
    QCOMPARE(Node->MaxVal, MaxVal);
    QCOMPARE(Node->MaxLen, MaxLen);
    // Loading a schema brings no values: a node starts empty and NotRead, and factory values are
    // asked for separately through SchemaDefaults.
    QVERIFY(Node->Value.isEmpty());
    QCOMPARE(Node->State, int(NotRead));
}

void TSchemaLoaderTest::duplicateHeaderMerges()
{
    TParamNode Root;
    LoadSchemaFile(Root, fixture("loader-keys.ini"));
    QCOMPARE(ChildNames(Root).count(QStringLiteral("Dup")), 1);
    const TParamNode *Dup = NodeAt(Root, {"Dup"});
    QVERIFY(Dup);
    // The text is from the second occurrence, while Type and MaxVal remain from the first: the two
    // sections are merged key by key, not replaced as a whole.
    QCOMPARE(Dup->USBName, QStringLiteral("KWM"));
    QCOMPARE(Dup->Text, QStringLiteral("Второй"));
    // Keys only in the first occurrence stay.
    QCOMPARE(Dup->Type, int(Int));
    QCOMPARE(Dup->MaxVal, 10);
}

void TSchemaLoaderTest::misspeltTypeStaysGroup()
{
    TParamNode Root;
    LoadSchemaFile(Root, fixture("loader-keys.ini"));
    const TParamNode *Node = NodeAt(Root, {"Misspelt"});
    QVERIFY(Node);
    // The type stays at its default when the key is not found, while the text next to it is read
    // as usual.
    QCOMPARE(Node->Type, int(Group));
    QCOMPARE(Node->Text, QStringLiteral("Счетчики воды"));
}

void TSchemaLoaderTest::uuidAndCharId()
{
    TParamNode Root;
    LoadSchemaFile(Root, fixture("loader-keys.ini"));
    QCOMPARE(NodeAt(Root, {"Uuid1"})->UUID, quint32(0x603A));
    // This row and the next two end as 0, which is also the value of a node that has no
    // identifier.
    QCOMPARE(NodeAt(Root, {"Uuid2"})->UUID, quint32(0));
    QCOMPARE(NodeAt(Root, {"Uuid3"})->UUID, quint32(0));
    QCOMPARE(NodeAt(Root, {"Uuid4"})->UUID, quint32(0));
    // The identifier is shifted left by 8 bits to leave room for the instance number, which is
    // absent here: 0x603A becomes 0x603A00.
    QCOMPARE(CharId(*NodeAt(Root, {"Uuid1"})), qint32(0x603A00));

    // The instance number is added to the shifted identifier.
    TParamNode Parent;
    Parent.Name = QStringLiteral("Phone#3");
    // The leaf's own name has no #, so the number 3 has to come from the parent's name through the
    // Parent pointer; setting that pointer matters as much as adding the leaf to Children.
    auto *Leaf = new TParamNode;
    Leaf->Name = QStringLiteral("1Number");
    Leaf->UUID = 0x6071;
    Leaf->Parent = &Parent;
    Parent.Children << Leaf;
    QCOMPARE(CharId(*Leaf), qint32(0x607103));
}

void TSchemaLoaderTest::withoutBomCyrillicReadsAsUtf8()
{
    // Without the mark a file reads as UTF-8 all the same, on either Qt (Qt 5 alone would
    // read it as Latin-1).
    TParamNode Root;
    LoadSchemaFile(Root, fixture("loader-nobom.ini"));
    const TParamNode *Zone = NodeAt(Root, {"Zone"});
    QVERIFY(Zone);
    // The type would come out right in Latin-1 too, since it is plain ASCII; the Cyrillic text is
    // what tells the encodings apart.
    QCOMPARE(Zone->Type, int(Int));
    QCOMPARE(Zone->Text, QStringLiteral("Зона"));
}

void TSchemaLoaderTest::missingFileAndReload()
{
    TParamNode Root;
    LoadSchemaFile(Root, fixture("loader-parts.ini"));
    QVERIFY(!Root.Children.isEmpty());
    // Puts a mark on the root itself, to show that a failed load resets the root's own fields and
    // not only its children.
    Root.Text = QStringLiteral("stale");
    QCOMPARE(LoadSchemaFile(Root, QStringLiteral("/nonexistent/none.ini")), 0);
    QVERIFY(Root.Children.isEmpty());
    QVERIFY(Root.Text.isEmpty());

    LoadSchemaFile(Root, fixture("loader-parts.ini"));
    // A model without a schema also empties the tree, so rows of the file loaded before cannot
    // stay on.
    QCOMPARE(LoadDeviceSchema(Root, 0), 0);
    QVERIFY(Root.Children.isEmpty());
    QVERIFY(SchemaDefaults(0).isEmpty());
    QVERIFY(SchemaDefaults(9).isEmpty());
}

void TSchemaLoaderTest::indexMatchesFullSearch_data()
{
    QTest::addColumn<QString>("Path");
    for (int DvcType = 1; DvcType <= 4; ++DvcType)
        QTest::addRow("%s", qPrintable(SchemaFileName(DvcType))) << SchemaResourcePath(DvcType);
    QTest::addRow("repeated levels") << fixture("loader-repeat.ini");
    QTest::addRow("shared names") << fixture("loader-shared-names.ini");
}

void TSchemaLoaderTest::indexMatchesFullSearch()
{
    QFETCH(QString, Path);
    TParamNode Root;
    TCmdIndex Index;
    QVERIFY(LoadSchemaFile(Root, Path, &Index) > 0);
    QStringList Names;
    collectCmds(Root, Names);
    QVERIFY(!Names.isEmpty());
    for (const QString &Name : Names) {
        const TParamNode *Found = Index.Find(Name);
        QVERIFY2(Found, qPrintable(Name));
        // Compares the pointer and not only that something was found: where several nodes share a
        // name, the index has to give the same one as the full search.
        QVERIFY2(Found == nodeByCmd(Root, Name), qPrintable(Name));
    }
    // A name shared by several nodes takes one entry, so the index is as large as the set of
    // different names.
    QCOMPARE(Index.Size(), QSet<QString>(Names.begin(), Names.end()).size());
    // For the near misses the full search is taken once for all: the first node of each
    // name in depth-first order (the order `collectCmds` walks).
    QList<const TParamNode *> Nodes;
    collectNodes(Root, Nodes);
    QHash<QString, const TParamNode *> FirstOfName;
    // qAsConst keeps the loop from detaching the Qt list, that is, from copying it if it is
    // shared.
    for (const TParamNode *Node : qAsConst(Nodes)) {
        const QString Name = CommandName(*Node);
        // Keeps the first node met and passes over later ones, which is the rule the index
        // follows. The empty name is left out, so a lookup of it must find nothing.
        if (!Name.isEmpty() && !FirstOfName.contains(Name))
            FirstOfName.insert(Name, Node);
    }
    // For a name that is not in the table, value gives a null pointer, and so must Find; hits and
    // misses go through one comparison.
    for (const QString &Name : missNames(Names))
        QVERIFY2(Index.Find(Name) == FirstOfName.value(Name), qPrintable(Name));
}

void TSchemaLoaderTest::indexKeepsFirstDepthFirst()
{
    TParamNode Root;
    TCmdIndex Index;
    LoadSchemaFile(Root, fixture("loader-shared-names.ini"), &Index);
    QCOMPARE(Index.Find(QStringLiteral("Q-1")), NodeAt(Root, {"0Top"}));
    // Zone#1 is walked to its end before Zone#2, so the deeper 0Y#2 below Zone#1 is met first and
    // keeps the name Q-2. The next line makes sure that the later node is in the tree as well.
    QCOMPARE(Index.Find(QStringLiteral("Q-2")), NodeAt(Root, {"2B", "Zone#1", "0Y#2"}));
    QVERIFY(NodeAt(Root, {"2B", "Zone#2", "1X"}));
    QVERIFY(!Index.Find(QStringLiteral("Q")));

    // Loading again, or a file without codes, leaves nothing of the old index behind.
    LoadSchemaFile(Root, fixture("loader-parts.ini"), &Index);
    QVERIFY(!Index.Find(QStringLiteral("Q-1")));
    QVERIFY(Index.Find(QStringLiteral("PTP-6")));
    LoadSchemaFile(Root, QStringLiteral("/nonexistent/none.ini"), &Index);
    QCOMPARE(Index.Size(), 0);
    QVERIFY(!Index.Find(QStringLiteral("PTP-6")));
}

void TSchemaLoaderTest::nestedRangesAreRefused()
{
    // 41 bytes that plan 10^8 nodes: each level is within its own bound, the product is not.
    const QString Path = fixture("loader-nested-ranges.ini");
    // Pins the size of the fixture, so a change to the file, even of its line endings, shows here.
    QCOMPARE(QFileInfo(Path).size(), qint64(41));
    TParamNode Root;
    // Fills the tree first, so that the empty root after the refused load shows that the old rows
    // were dropped.
    LoadSchemaFile(Root, fixture("loader-parts.ini"));
    TCmdIndex Index;
    QString Error;
    QCOMPARE(LoadSchemaFile(Root, Path, &Index, &Error), 0);
    QVERIFY(Root.Children.isEmpty());
    QCOMPARE(Index.Size(), 0);
    QVERIFY2(Error.contains(QStringLiteral("more than 100000 nodes")), qPrintable(Error));
    // The message begins with the path, so it tells which schema was refused.
    QVERIFY(Error.startsWith(Path));
}

void TSchemaLoaderTest::emptyParentRangesAreRefused()
{
    // Below a level without instances 4,000 ranges of 10,000 build nothing, yet each is
    // counted as one parent's: the cap is passed at the eleventh.
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("empty-parent.ini"));
    QFile File(Path);
    QVERIFY(File.open(QIODevice::WriteOnly));
    File.write(HostileSchemas::EmptyParentRangesSchema(4000, 10000));
    // Closing flushes the file; the loader opens it by its path and could otherwise find it short
    // or empty.
    File.close();
    TParamNode Root;
    TCmdIndex Index;
    QString Error;
    QCOMPARE(LoadSchemaFile(Root, Path, &Index, &Error), 0);
    QVERIFY(Root.Children.isEmpty());
    QVERIFY2(Error.contains(QStringLiteral("more than 100000 nodes")), qPrintable(Error));

    // Ten such ranges are within the cap and still build nothing.
    QVERIFY(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
    File.write(HostileSchemas::EmptyParentRangesSchema(10, 10000));
    File.close();
    // The second schema gets a path of its own, so this load does not meet a name that was already
    // read.
    const QString Again = Dir.filePath(QStringLiteral("ten.ini"));
    QVERIFY(File.rename(Again));
    // All 21 sections are counted although not one node comes out of them: the return value tells
    // what was read, CountNodes what was built.
    QCOMPARE(LoadSchemaFile(Root, Again, &Index, &Error), 21);
    QVERIFY2(Error.isEmpty(), qPrintable(Error));
    QCOMPARE(CountNodes(Root), 0);
    QCOMPARE(Index.Size(), 0);
}

void TSchemaLoaderTest::hostileNamesSpreadOut_data()
{
    QTest::addColumn<bool>("Colliding");
    QTest::addRow("names sharing one plain hash") << true;
    QTest::addRow("the same shape, nothing shared") << false;
}

void TSchemaLoaderTest::hostileNamesSpreadOut()
{
    QFETCH(bool, Colliding);
    // One below the limit of 100,000 nodes: the load is about as large as a schema may be, and it
    // still has to succeed.
    constexpr int kNames = 99999;
    const QStringList Names = Colliding ? HostileSchemas::FnvCollidingNames(kNames)
                                        : HostileSchemas::PlainNames(kNames, 68);
    // The input is checked before it is used: the right count, no name twice, and the first and
    // last with equal plain hashes exactly when the row says they collide.
    QCOMPARE(Names.size(), kNames);
    QCOMPARE(QSet<QString>(Names.begin(), Names.end()).size(), kNames);
    const uint First = HostileSchemas::Fnv1a(HostileSchemas::kFnvBasis, Names.first());
    const uint Last = HostileSchemas::Fnv1a(HostileSchemas::kFnvBasis, Names.last());
    QCOMPARE(First == Last, Colliding);

    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("names.ini"));
    QFile File(Path);
    QVERIFY(File.open(QIODevice::WriteOnly));
    File.write(HostileSchemas::NamesSchema(Names));
    File.close();
    TParamNode Root;
    TCmdIndex Index;
    QString Error;
    QCOMPARE(LoadSchemaFile(Root, Path, &Index, &Error), kNames);
    QVERIFY2(Error.isEmpty(), qPrintable(Error));
    QCOMPARE(Index.Size(), kNames);
    // However the names were chosen, none is found after more than a short run of slots
    // (all of one chain would mean 99,999).
    QVERIFY2(Index.LongestProbe() <= 64, qPrintable(QString::number(Index.LongestProbe())));
    // A second table built from the nodes' own codes, so the index's answers are compared with
    // something it did not produce.
    QHash<QString, const TParamNode *> ByName;
    for (const TParamNode *Node : Root.Children)
        ByName.insert(Node->USBName, Node);
    for (const QString &Name : Names)
        QVERIFY2(Index.Find(Name) == ByName.value(Name), qPrintable(Name));
    // Shares its first 64 characters with a real name and differs in the tail: a near miss that
    // must not be taken for the real one.
    QVERIFY(!Index.Find(Names.first().left(64) + QStringLiteral("ZZZZ")));
}

void TSchemaLoaderTest::sipHashKnownAnswers()
{
    // The reference vectors: key 00 01 .. 0f, messages 00 01 .. (n-1) bytes long.
    const quint64 Key0 = 0x0706050403020100ull;
    const quint64 Key1 = 0x0f0e0d0c0b0a0908ull;
    // The lengths cover an empty message, one byte, exactly one 8-byte word, one byte short of two
    // words, and two words, the places where the handling of the last word changes.
    const QList<QPair<int, quint64>> Cases = {
        {0, 0x726fdb47dd0e0e31ull}, {1, 0x74f839c593dc67fdull}, {8, 0x93f5f5799a932462ull},
        {15, 0xa129ca6149be45e5ull}, {16, 0x3f2acc7f57c29bdbull},
    };
    for (const auto &Case : Cases) {
        TSipHash Hash(Key0, Key1);
        for (int I = 0; I < Case.first; ++I)
            Hash.AddByte(uchar(I));
        QCOMPARE(Hash.Value(), Case.second);
    }
    // A name fed in pieces hashes as the name fed whole, low byte of each unit first.
    TSipHash Whole(Key0, Key1);
    Whole.AddUnits(QStringLiteral("ZBR-5").constData(), 5);
    TSipHash Pieces(Key0, Key1);
    Pieces.AddUnits(QStringLiteral("ZBR").constData(), 3);
    Pieces.AddUnit(QLatin1Char('-'));
    Pieces.AddUnit(QLatin1Char('5'));
    QCOMPARE(Pieces.Value(), Whole.Value());
    TSipHash Bytes(Key0, Key1);
    // The length 10 is given because the bytes hold zeros, at which a plain C string would end.
    // The literal is split before the 5, since \05 would be read as one octal character.
    for (const char C : QByteArray("Z\0B\0R\0-\0" "5\0", 10))
        Bytes.AddByte(uchar(C));
    QCOMPARE(Bytes.Value(), Whole.Value());
}

void TSchemaLoaderTest::nodeCap_data()
{
    QTest::addColumn<int>("Children");
    QTest::addColumn<bool>("Loads");
    // 10,000 instances, each with its parameters: 10,000 * (1 + children) nodes.
    QTest::addRow("at the cap") << 9 << true;
    // With 10 parameters the tree would have 110,000 nodes, one whole set of 10,000 past the
    // limit.
    QTest::addRow("one level past it") << 10 << false;
}

void TSchemaLoaderTest::nodeCap()
{
    QFETCH(int, Children);
    QFETCH(bool, Loads);
    QTemporaryDir Dir;
    const QString Path = writeSchema(Dir, wideSchema(10000, Children));
    TParamNode Root;
    TCmdIndex Index;
    QString Error;
    const int Sections = LoadSchemaFile(Root, Path, &Index, &Error);
    // A schema past the limit is refused whole: no sections counted, no part of the tree kept, and
    // a message given.
    if (!Loads) {
        QCOMPARE(Sections, 0);
        QVERIFY(Root.Children.isEmpty());
        QVERIFY(!Error.isEmpty());
        return;
    }
    // One section for the level and one for each parameter, however many instances the range asks
    // for: 1 + 9 = 10.
    QCOMPARE(Sections, 1 + Children);
    QVERIFY2(Error.isEmpty(), qPrintable(Error));
    QCOMPARE(CountNodes(Root), kMaxSchemaNodes);
    // The instances A#1 to A#10000 have no code, so only their parameters are in the index: 90,000
    // entries for 100,000 nodes.
    QCOMPARE(Index.Size(), 10000 * Children);
    // Instances keep their numeric order, each with its children in section order.
    QCOMPARE(Root.Children.last()->Name, QStringLiteral("A#10000"));
    // Position 4999 is instance A#5000, a sample from the middle of the level.
    QCOMPARE(ChildNames(*Root.Children.at(4999)).first(), QStringLiteral("C0"));
    QCOMPARE(Index.Find(QStringLiteral("C8-10000")), Root.Children.last()->Children.last());
    QCOMPARE(Index.Find(QStringLiteral("C0-1")), Root.Children.first()->Children.first());
}

void TSchemaLoaderTest::depthCap_data()
{
    QTest::addColumn<int>("Levels");
    QTest::addColumn<bool>("Loads");
    // The limit itself has to load and one more has to fail, so a check that is off by one in
    // either direction is caught.
    QTest::addRow("deepest allowed") << kMaxSchemaDepth << true;
    QTest::addRow("one deeper") << kMaxSchemaDepth + 1 << false;
}

void TSchemaLoaderTest::depthCap()
{
    QFETCH(int, Levels);
    QFETCH(bool, Loads);
    QStringList Parts;
    // Builds one header with as many parts as levels: L0-L1-L2 for three. The parts before the
    // last have no section of their own, so the loader has to make those nodes itself.
    for (int L = 0; L < Levels; ++L)
        Parts << QStringLiteral("L%1").arg(L);
    QTemporaryDir Dir;
    const QString Path = writeSchema(Dir, QStringLiteral("[%1]\nType=Int\nUSBName=DEP\n").arg(Parts.join(QLatin1Char('-'))));
    TParamNode Root;
    TCmdIndex Index;
    QString Error;
    QCOMPARE(LoadSchemaFile(Root, Path, &Index, &Error), Loads ? 1 : 0);
    // One section makes a chain of Levels nodes. A path that is too deep leaves none of them, not
    // a chain cut off at the limit.
    QCOMPARE(CountNodes(Root), Loads ? Levels : 0);
    QCOMPARE(Index.Find(QStringLiteral("DEP")) != nullptr, Loads);
    QCOMPARE(Error.isEmpty(), Loads);
}

void TSchemaLoaderTest::defaultsFromFixture()
{
    // The whole table is compared, so missing entries count too: the relay codes RMB-0 to RMB-8 of
    // this file are in the tree but not in the table.
    const QHash<QString, QString> Defaults = SchemaDefaultsFromFile(fixture("loader-repeat.ini"));
    QHash<QString, QString> Expected;
    // The three instances of the level carry the same value, each under its own number.
    Expected.insert(QStringLiteral("ZBR-1"), QStringLiteral("1"));
    Expected.insert(QStringLiteral("ZBR-2"), QStringLiteral("1"));
    Expected.insert(QStringLiteral("ZBR-3"), QStringLiteral("1"));
    Expected.insert(QStringLiteral("SGL-0"), QStringLiteral("7"));
    Expected.insert(QStringLiteral("SRE-1"), QStringLiteral("192,168,0,10"));
    Expected.insert(QStringLiteral("SRE-2"), QStringLiteral("192,168,0,10"));
    Expected.insert(QStringLiteral("NAM"), QStringLiteral("Объект, склад"));
    QCOMPARE(Defaults, Expected);
}

void TSchemaLoaderTest::builtInSizes_data()
{
    QTest::addColumn<int>("DvcType");
    QTest::addColumn<int>("Sections");
    QTest::addColumn<int>("Nodes");
    QTest::addColumn<QStringList>("TopNames");
    QTest::addColumn<QStringList>("TopCaptions");
    QTest::addColumn<QList<int>>("TopTypes");
    // As many nodes as sections, since no level of this model repeats. In Nemba-III the three
    // phones turn three sections into nine nodes, and 67 becomes 73.
    QTest::addRow("Tivor-II")
        << 2 << 62 << 62
        << QStringList({"0BasseParam", "1Connections", "2Object", "3SMS", "4AlarmInput"})
        << QStringList({"Основные параметры", "Связь", "Прием от УОО", "SMS", "Вход тревоги"})
        << QList<int>({Group, Group, GroupVal, Group, GroupVal});
    QTest::addRow("Nemba-III")
        << 3 << 67 << 73
        << QStringList({"0Base", "1Position", "2Link", "3SMS", "4Alarm", "5Sleep", "6Events",
                        "7Service", "8Ring"})
        << QStringList({"Основное", "Местоположение", "Связь", "SMS", "Охрана", "Режим закладки",
                        "Сообщения", "Сервис", "Голосовой вызов"})
        << QList<int>({GroupVal, GroupVal, Group, Group, Group, GroupVal, GroupVal, GroupVal,
                       GroupVal});
    // The two object models share the section names and types at the top and differ in the caption
    // of 7Guard, so only the captions are written out for each.
    const QStringList ObjectTop({"1Sensors", "2Link", "3Parts", "4Users", "5Radio", "6Relays",
                                 "7Guard", "8Other"});
    const QList<int> ObjectTypes({Group, Group, Group, Group, Group, Group, Group, Group});
    QTest::addRow("Ramsel") << 1 << 155 << 1293 << ObjectTop
                            << QStringList({"Датчики", "Связь", "Разделы", "Пользователи", "Радио",
                                            "Реле", "Охрана", "Прочее"})
                            << ObjectTypes;
    // One header of this file is repeated; it counts once.
    QTest::addRow("Pelkan") << 4 << 184 << 2367 << ObjectTop
                            << QStringList({"Датчики", "Связь", "Разделы", "Пользователи", "Радио",
                                            "Реле", "Режим работы", "Прочее"})
                            << ObjectTypes;
}

void TSchemaLoaderTest::builtInSizes()
{
    QFETCH(int, DvcType);
    QFETCH(int, Sections);
    QFETCH(int, Nodes);
    QFETCH(QStringList, TopNames);
    QFETCH(QStringList, TopCaptions);
    QFETCH(QList<int>, TopTypes);

    // The byte-order mark is what makes the reader take the file as UTF-8.
    QFile File(SchemaResourcePath(DvcType));
    QVERIFY2(File.open(QIODevice::ReadOnly), qPrintable(File.fileName()));
    QVERIFY(File.read(3) == QByteArray("\xEF\xBB\xBF"));

    TParamNode Root;
    QCOMPARE(LoadDeviceSchema(Root, DvcType), Sections);
    QCOMPARE(CountNodes(Root), Nodes);
    checkParents(Root);
    QCOMPARE(ChildNames(Root), TopNames);
    // Indexing TopCaptions and TopTypes stays within bounds because the comparison of names above
    // has already fixed the number of children.
    for (int I = 0; I < Root.Children.size(); ++I) {
        QCOMPARE(Root.Children.at(I)->Text, TopCaptions.at(I));
        QCOMPARE(Root.Children.at(I)->Type, TopTypes.at(I));
    }
    // Loading again starts from an empty tree.
    QCOMPARE(LoadDeviceSchema(Root, DvcType), Sections);
    QCOMPARE(CountNodes(Root), Nodes);

    // Every hint is rich text that starts with a non-breaking indent.
    QList<const TParamNode *> All;
    collectNodes(Root, All);
    for (const TParamNode *Node : qAsConst(All)) {
        // A row without a hint passes here, as this test also covers Tivor-II and Nemba-III;
        // tst_schemafiles asks for a hint on each row of Ramsel and Pelkan.
        if (!Node->Hint.isEmpty())
            QVERIFY2(Node->Hint.startsWith(QStringLiteral("&nbsp; ")), qPrintable(Node->Name));
    }
}

void TSchemaLoaderTest::tellingRows_data()
{
    // A row names one node by its section and gives the fields expected from the schema. Together
    // the rows cover numbered and plain codes, rows without a code, combined flags, limits, and
    // items with and without elements.
    QTest::addColumn<int>("DvcType");
    QTest::addColumn<QString>("Section");
    QTest::addColumn<QString>("Cmd");
    QTest::addColumn<QString>("Caption");
    QTest::addColumn<int>("Type");
    QTest::addColumn<quint32>("Flags");
    QTest::addColumn<int>("MinVal");
    QTest::addColumn<int>("MaxVal");
    QTest::addColumn<int>("MaxLen");
    QTest::addColumn<quint32>("UUID");
    QTest::addColumn<QStringList>("Items");
    QTest::addColumn<QStringList>("Elements");
    const QStringList None;
    QTest::addRow("Tivor-II I01")
        << 2 << "0BasseParam-1IDAdemco" << "I01" << "Номер объекта" << int(Int)
        << quint32(ViewAsHex | SpecHexFmt) << 0 << 65535 << 0 << 0u << None << None;
    // ListByBits uses both lists: the four elements own one bit each, and the two items name the
    // states a bit can have.
    QTest::addRow("Tivor-II M23")
        << 2 << "0BasseParam-3NoLinkFault" << "M23" << "Извещения об отказах" << int(ListByBits)
        << quint32(0) << 0 << 0 << 0 << 0u << QStringList({"Передавать", "Не передавать"})
        << QStringList({"Отказ тлф", "Отказ GPRS", "Отказ GSM", "Отказ Ethernet"});
    QTest::addRow("Tivor-II I03")
        << 2 << "0BasseParam-5Service-EthernetMAC" << "I03" << "MAC-адрес Ethernet" << int(MAC)
        << quint32(Expert) << 0 << 0 << 0 << 0u << None << None;
    QTest::addRow("Tivor-II M11")
        << 2 << "4AlarmInput-2InpEvent" << "M11" << "Событие" << int(Int) << quint32(0) << 100
        << 999 << 0 << 0u << None << None;
    QTest::addRow("Nemba-III G15")
        << 3 << "0Base-1UsePCM" << "G15" << "Передача на ПЦН" << int(Select)
        << quint32(UseSwitch) << 0 << 0 << 0 << 0x6081u << QStringList({"Нет", "Да"}) << None;
    QTest::addRow("Nemba-III B01")
        << 3 << "2Link-6Balance-2BalanceLimit" << "B01" << "Порог баланса" << int(Int)
        << quint32(ZeroAsNo | Multi10 | UseSlider) << 0 << 255 << 0 << 0x6022u << None << None;
    QTest::addRow("Nemba-III X01 of phone 2")
        << 3 << "3SMS-1Send-Phone#2-1Number" << "X01-2" << "Номер 2" << int(Phone)
        << quint32(PhoneSyms) << 0 << 0 << 20 << 0x6031u << None << None;
    // The row of a phone has a caption with its number but no code; it carries ShowTextLbl, as the
    // zone and relay rows do.
    QTest::addRow("Nemba-III phone row")
        << 3 << "3SMS-1Send-Phone#3" << "" << "Телефон 3" << int(GroupVal)
        << quint32(ShowTextLbl) << 0 << 0 << 0 << 0u << None << None;

    // Lists that several rows expect are kept in one place, so Ramsel and Pelkan rows that use the
    // same one are held to the same texts.
    const QStringList Border({"Выключена", "Периметр", "Внутренняя", "Круглосуточная"});
    const QStringList Anchor({"Проводная", "Радио (только осн.)", "Радио (только доп.)", "Радио",
                              "Датчик Хамир"});
    const QStringList OnOff({"Нет", "Вкл"});
    const QStringList NoYes({"Нет", "Да"});
    const QStringList Extenders({"Расширитель 1", "Расширитель 2", "Расширитель 3",
                                 "Расширитель 4"});
    const QStringList Channels({"Ethernet", "WiFi", "GPRS (SIM 1)", "GPRS (SIM 2)", "Голосовой"});
    const QStringList Periods({"Выкл", "1 мин", "5 мин", "10 мин", "30 мин", "1 час", "2 часа",
                               "6 часов", "12 часов", "24 часа", "48 часов"});
    const QStringList Siren({"Непрерывный", "Прерывистый"});
    const QStringList RelayModes({"Выключено", "Сирена", "Лампа «Охрана»", "Неисправность",
                                  "Пожар", "Управление пользователем"});
    QTest::addRow("Ramsel ZBR of zone 5")
        << 1 << "1Sensors-1Zones-Zone#5-1Border" << "ZBR-5" << "Рубеж 5" << int(Select)
        << quint32(0) << 0 << 0 << 0 << 0u << Border << None;
    QTest::addRow("Ramsel zone row")
        << 1 << "1Sensors-1Zones-Zone#5" << "" << "Зона 5" << int(GroupVal)
        << quint32(ShowTextLbl) << 0 << 0 << 0 << 0u << None << None;
    QTest::addRow("Ramsel ZAN")
        << 1 << "1Sensors-1Zones-Zone#99-5Anchor" << "ZAN-99" << "Подключение 99" << int(Select)
        << quint32(0) << 0 << 0 << 0 << 0u << Anchor << None;
    // Temperature sensors are numbered from 101 here and from 201 in Pelkan, so the number in a
    // code is the range's own and not a position.
    QTest::addRow("Ramsel TMA")
        << 1 << "1Sensors-2TermoSensors-TermoSensor#101-MaxTemp" << "TMA-101"
        << "Верхний порог, °C 101" << int(Int) << quint32(ViewAsTemp | ZeroAsNo) << 0 << 255 << 0
        << 0u << None << None;
    // No # stands in this section's path, so the -1 belongs to the code as written and is not an
    // instance number; the caption accordingly has no number.
    QTest::addRow("Ramsel WDT-1")
        << 1 << "1Sensors-3WaterCnt-1Cold" << "WDT-1" << "Холодная вода, л" << int(Int)
        << quint32(0) << 0 << 0 << 0 << 0u << None << None;
    QTest::addRow("Ramsel EXT")
        << 1 << "1Sensors-4ZoneExtender" << "EXT" << "Расширители зон" << int(List)
        << quint32(UseSwitch) << 0 << 0 << 0 << 0u << OnOff << Extenders;
    QTest::addRow("Ramsel SRE-2")
        << 1 << "2Link-02Servers-Externals-Server#2" << "SRE-2" << "Адрес сервера 2" << int(IP)
        << quint32(0) << 0 << 0 << 0 << 0u << None << None;
    QTest::addRow("Ramsel NAU-0")
        << 1 << "2Link-04Ethernet-1Dhcp" << "NAU-0" << "Получать адрес автоматически"
        << int(Select) << quint32(UseSwitch) << 0 << 0 << 0 << 0u << NoYes << None;
    // Ethernet and WiFi have the same kind of row under NAU-0 and NAU-1, again with the number
    // written into the code.
    QTest::addRow("Ramsel NAU-1")
        << 1 << "2Link-05WiFi-1Dhcp" << "NAU-1" << "Получать адрес автоматически" << int(Select)
        << quint32(UseSwitch) << 0 << 0 << 0 << 0u << NoYes << None;
    QTest::addRow("Ramsel CAW")
        << 1 << "2Link-08SIM-Params#1-6Pwd" << "CAW-1" << "Пароль 1" << int(String)
        << quint32(EmptyAsAuto | Pwd) << 0 << 0 << 11 << 0u << None << None;
    QTest::addRow("Ramsel AID")
        << 1 << "2Link-09Identy-Ademco" << "AID" << "Номер объекта (Contact ID)" << int(Int)
        << quint32(ViewAsHex) << 0 << 65535 << 0 << 0u << None << None;
    QTest::addRow("Ramsel KEY")
        << 1 << "2Link-10SIA-Key" << "KEY" << "Ключ шифрования" << int(String)
        << quint32(Pwd | ViewAsHex) << 0 << 0 << 32 << 0u << None << None;
    // Five channels, each with one of eleven periods: the elements give the length of the list,
    // the items the choices for each place in it.
    QTest::addRow("Ramsel TPR")
        << 1 << "2Link-14TestPeriod" << "TPR" << "Период тестов" << int(List) << quint32(0) << 0
        << 0 << 0 << 0u << Periods << Channels;
    // The bits are the model's parts, six in Ramsel and eight in Pelkan.
    QTest::addRow("Ramsel UPA")
        << 1 << "4Users-1List-User#40-2Parts" << "UPA-40" << "Разделы 40" << int(BitFields)
        << quint32(0) << 0 << 0 << 0 << 0u << None
        << QStringList({"1", "2", "3", "4", "5", "6"});
    QTest::addRow("Ramsel UNA-0")
        << 1 << "4Users-2Installer-1Name" << "UNA-0" << "Имя" << int(String) << quint32(0) << 0
        << 0 << 16 << 0u << None << None;
    QTest::addRow("Ramsel TSN")
        << 1 << "5Radio-TrustedSN" << "TSN" << "Доверенные датчики" << int(List)
        << quint32(ZeroAsNo) << 0 << 16777215 << 0 << 0u << None << None;
    QTest::addRow("Ramsel relay row")
        << 1 << "6Relays-1List-Relay#0" << "" << "Реле 0" << int(GroupVal) << quint32(ShowTextLbl)
        << 0 << 0 << 0 << 0u << None << None;
    QTest::addRow("Ramsel RMB-0")
        << 1 << "6Relays-1List-Relay#0-1Mode" << "RMB-0" << "Режим 0" << int(Select) << quint32(0)
        << 0 << 0 << 0 << 0u << RelayModes << None;
    QTest::addRow("Ramsel CSM")
        << 1 << "7Guard-4Siren" << "CSM" << "Режим сирены" << int(Select) << quint32(0) << 0 << 0 << 0 << 0u
        << Siren << None;
    // In Pelkan the same code sits in another section, 8Other-3Maker, so code and not section is
    // what the two models have in common here.
    QTest::addRow("Ramsel FCO")
        << 1 << "8Other-2Maker-4RadioFreqCorr" << "FCO" << "Коррекция частоты радио, Гц"
        << int(Int) << quint32(Expert) << -20000 << 20000 << 0 << 0u << None << None;
    QTest::addRow("Pelkan ZBR of zone 169")
        << 4 << "1Sensors-1Zones-Zone#169-1Border" << "ZBR-169" << "Рубеж 169" << int(Select)
        << quint32(0) << 0 << 0 << 0 << 0u << Border << None;
    QTest::addRow("Pelkan ZAN")
        << 4 << "1Sensors-1Zones-Zone#1-5Anchor" << "ZAN-1" << "Подключение 1" << int(Select)
        << quint32(0) << 0 << 0 << 0 << 0u << Anchor << None;
    QTest::addRow("Pelkan ZSN")
        << 4 << "1Sensors-1Zones-Zone#169-8Code" << "ZSN-169" << "Радиодатчик 169" << int(Int)
        << quint32(BtRSens) << 0 << 0 << 0 << 0u << None << None;
    QTest::addRow("Pelkan TMA")
        << 4 << "1Sensors-2TermoSensors-TermoSensor#204-MaxTemp" << "TMA-204"
        << "Верхний порог, °C 204" << int(Int) << quint32(ViewAsTemp | ZeroAsNo) << 0 << 255 << 0
        << 0u << None << None;
    QTest::addRow("Pelkan TMC")
        << 4 << "1Sensors-2TermoSensors-TermoSensor#201-TempCode" << "TMC-201" << "Датчик 201"
        << int(Int) << quint32(BtTermo) << 0 << 0 << 0 << 0u << None << None;
    QTest::addRow("Pelkan TMD")
        << 4 << "1Sensors-2TermoSensors-TermoSensor#202-TempValue" << "TMD-202"
        << "Температура 202" << int(String) << quint32(OnlyRead) << 0 << 0 << 0 << 0u << None
        << None;
    // The folder's type key is misspelt in the file, so the expected type is the default, Group.
    QTest::addRow("Pelkan misspelt type folder")
        << 4 << "1Sensors-3WaterCnt" << "" << "Счетчики воды" << int(Group) << quint32(0) << 0
        << 0 << 0 << 0u << None << None;
    QTest::addRow("Pelkan EXT")
        << 4 << "1Sensors-4ZoneExtender" << "EXT" << "Расширители зон" << int(List)
        << quint32(UseSwitch) << 0 << 0 << 0 << 0u << OnOff << Extenders;
    QTest::addRow("Pelkan NAU-1")
        << 4 << "2Link-05WiFi-1Dhcp" << "NAU-1" << "Получать адрес автоматически" << int(Select)
        << quint32(UseSwitch) << 0 << 0 << 0 << 0u << NoYes << None;
    // A button is a node without a code: it takes part in the tree but not in the index, the
    // factory values or the listed codes.
    QTest::addRow("Pelkan WiFi button")
        << 4 << "2Link-05WiFi-7Nets" << "" << "Сети WiFi" << int(ButtonWiFi) << quint32(0) << 0
        << 0 << 0 << 0u << None << None;
    QTest::addRow("Pelkan CAW")
        << 4 << "2Link-08SIM-Params#2-6Pwd" << "CAW-2" << "Пароль 2" << int(String)
        << quint32(EmptyAsAuto | Pwd) << 0 << 0 << 11 << 0u << None << None;
    QTest::addRow("Pelkan KEY")
        << 4 << "2Link-10SIA-Key" << "KEY" << "Ключ шифрования" << int(String)
        << quint32(Pwd | ViewAsHex) << 0 << 0 << 32 << 0u << None << None;
    QTest::addRow("Pelkan UPA")
        << 4 << "4Users-1List-User#1-2Parts" << "UPA-1" << "Разделы 1" << int(BitFields)
        << quint32(0) << 0 << 0 << 0 << 0u << None
        << QStringList({"1", "2", "3", "4", "5", "6", "7", "8"});
    QTest::addRow("Pelkan UKF")
        << 4 << "4Users-1List-User#60-5EKey" << "UKF-60" << "Ключ 60" << int(Int)
        << quint32(BtLink) << 0 << 0 << 0 << 0u << None << None;
    QTest::addRow("Pelkan UKF-0")
        << 4 << "4Users-2Installer-5EKey" << "UKF-0" << "Ключ" << int(Int) << quint32(BtLink) << 0
        << 0 << 0 << 0u << None << None;
    // The fob is bound under "UTS" by the binding screen, so it must be a bound code.
    QTest::addRow("Pelkan UTS")
        << 4 << "4Users-1List-User#7-8Fob" << "UTS-7" << "Брелок 7" << int(Int)
        << quint32(BtLink) << 0 << 0 << 0 << 0u << None << None;
    QTest::addRow("Pelkan UTS-0")
        << 4 << "4Users-2Installer-8Fob" << "UTS-0" << "Брелок" << int(Int) << quint32(BtLink) << 0
        << 0 << 0 << 0u << None << None;
    QTest::addRow("Pelkan TSN")
        << 4 << "5Radio-TrustedSN" << "TSN" << "Доверенные датчики" << int(List)
        << quint32(ZeroAsNo) << 0 << 16777215 << 0 << 0u << None << None;
    QTest::addRow("Pelkan relay row")
        << 4 << "6Relays-1List-Relay#16" << "" << "Реле 16" << int(GroupVal)
        << quint32(ShowTextLbl) << 0 << 0 << 0 << 0u << None << None;
    QTest::addRow("Pelkan CSM")
        << 4 << "7Guard-5Siren" << "CSM" << "Режим сирены" << int(Select) << quint32(0) << 0 << 0 << 0 << 0u
        << Siren << None;
    // Limits on both sides of zero: the sign of the lower one has to survive the reading.
    QTest::addRow("Pelkan TMZ")
        << 4 << "8Other-1Config-5TimeZone" << "TMZ" << "Часовой пояс" << int(Int) << quint32(0)
        << -48 << 48 << 0 << 0u << None << None;
    QTest::addRow("Pelkan KWM, repeated header")
        << 4 << "8Other-2Wiegand-4TimeClk" << "KWM" << "Период импульсов, мкс" << int(Int)
        << quint32(0) << 200 << 5000 << 0 << 0u << None << None;
    QTest::addRow("Pelkan FCO")
        << 4 << "8Other-3Maker-4RadioFreqCorr" << "FCO" << "Коррекция частоты радио, Гц"
        << int(Int) << quint32(Expert) << -20000 << 20000 << 0 << 0u << None << None;
}

void TSchemaLoaderTest::tellingRows()
{
    QFETCH(int, DvcType);
    QFETCH(QString, Section);
    QFETCH(QString, Cmd);
    QFETCH(QString, Caption);
    QFETCH(int, Type);
    QFETCH(quint32, Flags);
    QFETCH(int, MinVal);
    QFETCH(int, MaxVal);
    QFETCH(int, MaxLen);
    QFETCH(quint32, UUID);
    QFETCH(QStringList, Items);
    QFETCH(QStringList, Elements);
    TParamNode Root;
    LoadDeviceSchema(Root, DvcType);
    const TParamNode *Node = NodeAtSection(Root, Section);
    // Stops the row here when the section is not found, since the comparisons below read through
    // the pointer.
    QVERIFY2(Node, qPrintable(Section));
    QCOMPARE(CommandName(*Node), Cmd);
    QCOMPARE(DisplayCaption(*Node), Caption);
    QCOMPARE(Node->Type, Type);
    QCOMPARE(Node->Flags, Flags);
    QCOMPARE(Node->MinVal, MinVal);
    QCOMPARE(Node->MaxVal, MaxVal);
    QCOMPARE(Node->MaxLen, MaxLen);
    QCOMPARE(Node->UUID, UUID);
    QCOMPARE(Node->Items, Items);
    QCOMPARE(Node->ListElements, Elements);
}

void TSchemaLoaderTest::listedCodes_data()
{
    QTest::addColumn<int>("DvcType");
    QTest::addColumn<QStringList>("Cmds");
    QTest::addRow("Tivor-II") << 2
                              << QStringList({"M06", "I01", "M20", "M21", "M22", "M23", "G04",
                                              "I03", "N06", "I02", "N04", "N01", "N02", "N03",
                                              "N05", "S01", "S02", "M05", "G03", "G01", "G02",
                                              "S03", "S04", "M01", "M07", "M02", "P20", "P21",
                                              "P10", "P11", "B03", "B04", "M03", "M04", "M08",
                                              "M09", "E01", "P01", "P02", "P03", "M10", "M11",
                                              "M12"});
    QTest::addRow("Nemba-III")
        << 3
        << QStringList({"G15", "Q01", "M02", "G05", "M07", "M04", "M08", "S01", "S02", "S03",
                        "G14", "G13", "G11", "G12", "B03", "G04", "G03", "G01", "G02", "B13",
                        "Q02", "Q03", "Q04", "B02", "B01", "X01-1", "X01-2", "X01-3", "X02-1",
                        "X02-2", "X02-3", "M06", "M12", "M13", "M10", "M14", "M15", "M22", "M11",
                        "M03", "M19", "M20", "M21", "M09", "M18", "C01", "L00", "M05", "R01",
                        "R02", "R03"});

    // The object devices: codes of a repeated level are listed once per instance.
    const auto Codes = [](const char *Plain) {
        // A code list is one string split at spaces; empty parts are dropped, so a doubled space
        // between two pieces of a literal does not add an empty code.
        return QString::fromUtf8(Plain).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    };
    // Goes code by code, each through the whole range: Each("TMA TMI", 101, 104) makes eight
    // names, TMA-101 to TMA-104 and then TMI-101 to TMI-104.
    const auto Each = [&Codes](const char *Repeated, int First, int Last) {
        QStringList Out;
        for (const QString &Code : Codes(Repeated)) {
            for (int N = First; N <= Last; ++N)
                Out << Code + QLatin1Char('-') + QString::number(N);
        }
        return Out;
    };
    // These codes are expected in both object models. NAU-0 and the like are written out, since
    // their number is part of the code.
    const QStringList LinkCodes =
        Codes("CHN LM0 LM1 LM2 NAU-0 NIN-0 NAD-0 NMA-0 NGA-0 NDS-0 NAU-1 NIN-1 NAD-1 NMA-1 "
              "NGA-1 NDS-1 LP1 LP0 LPX SIM GPX MBL AID NM0 NM1 SIP KEY VFM CFT TPR VPR MQS MQP "
              "MQW MQE")
        + Each("SRE SRI PPH", 1, 3) + Each("CAP CAB CAT CAS CAL CAW", 1, 2);
    // Relays run from 0 to 8 here and from 1 to 16 in Pelkan. The installer's codes ending in -0
    // are listed plainly, as that row is outside the repeated user level.
    QTest::addRow("Ramsel")
        << 1
        << Each("ZBR ZIO ZMD ZAC ZAN ZPR ZNM", 1, 99) + Each("TMA TMI", 101, 104)
               + Codes("WDT-1 WDT-2 WZN WDS WSC EXT DMA TPA") + LinkCodes
               + Each("PTP PNA PCD POD POZ PSN", 1, 6) + Each("UNA UPA UPW UPH USM UFL", 1, 40)
               + Codes("UNA-0 UPA-0 UPW-0 UPH-0 USM-0 UFL-0 PLE IFC RMD RCS IPC LAD TSN")
               + Each("RMB RTO", 0, 8)
               + Codes("SOM KF0 KF1 EB0 EB1 EB2 CSM SM0 SM1 SM2 KEM SLF LOS SEV GPE HEV CRT "
                       "LOF LAC FCO PIT");
    // Compared with Ramsel, zones gain ZSN and users gain UKF and UTS, which agrees with the child
    // counts in tst_schemafiles: 7 against 8 for a zone, 6 against 8 for a user.
    QTest::addRow("Pelkan")
        << 4
        << Each("ZBR ZIO ZMD ZAC ZAN ZPR ZNM ZSN", 1, 169) + Each("TMA TMI TMC TMD", 201, 204)
               + Each("WZN WCU WCC WCW WSC", 1, 4) + Codes("EXT DMA TPA") + LinkCodes
               + Codes("FTS FTD FTU FTP FTT") + Each("PTP PNA PCD POD POZ PSN", 1, 8)
               + Each("UNA UPA UPW UPH USM UKF UFL UTS", 1, 60)
               + Codes("UNA-0 UPA-0 UPW-0 UPH-0 USM-0 UKF-0 UFL-0 UTS-0 GMC IFC PLE RMD RCS IPC "
                       "TSN")
               + Each("RMB RTO", 1, 16)
               + Codes("SOM GMD GME KF0 KF1 GMR EB0 EB1 EB2 CSM SMU SMB SMF KEM SEV HEV TMZ KWO "
                       "KWD KWC KWM SLG SLR SLB SLP SLF SLI CRT LOF LAC FCO LCC");
}

void TSchemaLoaderTest::listedCodes()
{
    QFETCH(int, DvcType);
    QFETCH(QStringList, Cmds);
    TParamNode Root;
    LoadDeviceSchema(Root, DvcType);
    QStringList Found;
    collectCmds(Root, Found);
    // Each command name once: a duplicate would make two rows answer to one reply.
    QCOMPARE(QSet<QString>(Found.begin(), Found.end()).size(), Found.size());
    // Sorted on both sides, because the test is about which codes exist and not about their order
    // in the tree.
    Found.sort();
    Cmds.sort();
    QCOMPARE(Found, Cmds);
}

void TSchemaLoaderTest::uuids_data()
{
    QTest::addColumn<int>("DvcType");
    QTest::addColumn<quint32>("First");
    QTest::addColumn<quint32>("Last");
    // First and Last of 0 allow only the identifier 0, so such a model must have none at all.
    QTest::addRow("Tivor-II: none") << 2 << 0u << 0u;
    // Zero lies below this range, so each coded row of Nemba-III must have an identifier.
    QTest::addRow("Nemba-III") << 3 << 0x6011u << 0x6085u;
    QTest::addRow("Ramsel: none") << 1 << 0u << 0u;
    QTest::addRow("Pelkan: none") << 4 << 0u << 0u;
}

void TSchemaLoaderTest::uuids()
{
    QFETCH(int, DvcType);
    QFETCH(quint32, First);
    QFETCH(quint32, Last);
    TParamNode Root;
    LoadDeviceSchema(Root, DvcType);
    QList<const TParamNode *> All;
    collectNodes(Root, All);
    QHash<quint32, QString> CodeOf;
    for (const TParamNode *Node : qAsConst(All)) {
        if (Node->USBName.isEmpty()) {
            // An identifier belongs to a parameter, so a row without a code must not have one.
            QCOMPARE(Node->UUID, 0u);
            continue;
        }
        QVERIFY2(Node->UUID >= First && Node->UUID <= Last, qPrintable(Node->USBName));
        if (Node->UUID == 0)
            continue;
        // One identifier per parameter; instances share it and differ in the characteristic.
        const QString Known = CodeOf.value(Node->UUID, Node->USBName);
        // When the identifier is new, the lookup falls back to the node's own code and the check
        // passes; when it is known, it must belong to the same code, as it does for the three
        // instances of X01.
        QCOMPARE(Known, Node->USBName);
        CodeOf.insert(Node->UUID, Node->USBName);
        // Takes the characteristic apart again: the identifier above the low byte, the instance
        // number in it. For X01-2 with 0x6031 that is 0x603102; a row without a number has 0, as
        // an empty text converts to 0.
        QCOMPARE(quint32(CharId(*Node)) >> 8, Node->UUID);
        QCOMPARE(quint32(CharId(*Node)) & 0xFF, InstanceNumber(*Node).toUInt());
    }
}

void TSchemaLoaderTest::defaultsCoverParameters_data()
{
    QTest::addColumn<int>("DvcType");
    QTest::addRow("Tivor-II") << 2;
    QTest::addRow("Nemba-III") << 3;
    QTest::addRow("Ramsel") << 1;
    QTest::addRow("Pelkan") << 4;
}

void TSchemaLoaderTest::defaultsCoverParameters()
{
    QFETCH(int, DvcType);
    TParamNode Root;
    LoadDeviceSchema(Root, DvcType);
    const QHash<QString, QString> Defaults = SchemaDefaults(DvcType);
    QList<const TParamNode *> All;
    collectNodes(Root, All);
    int Parameters = 0;
    for (const TParamNode *Node : qAsConst(All)) {
        const QString Cmd = CommandName(*Node);
        if (Cmd.isEmpty())
            continue;
        ++Parameters;
        // Asked separately from the value, because a missing name would read as an empty string,
        // which is an acceptable value for a text or a phone.
        QVERIFY2(Defaults.contains(Cmd), qPrintable(Cmd));
        // The problem comes back as text, so the failure message can show code, value and reason
        // together.
        const QString Problem = defaultProblem(*Node, Defaults.value(Cmd));
        QVERIFY2(Problem.isEmpty(), qPrintable(Cmd + QStringLiteral(" = ")
                                               + Defaults.value(Cmd) + QStringLiteral(": ")
                                               + Problem));
    }
    // Each parameter has been found in the table, and codes do not repeat (see listedCodes), so
    // equal sizes mean that the table has no entry without a parameter.
    QCOMPARE(Defaults.size(), Parameters);
}

QTEST_GUILESS_MAIN(TSchemaLoaderTest)
#include "tst_schemaloader.moc"
