#include "model/ParamNames.h"
#include "model/SchemaLoader.h"

#include <QSet>
#include <QtTest>

namespace {

QString fixture(const char *Name)
{
    return QFINDTESTDATA(QStringLiteral("fixtures/") + QLatin1String(Name));
}

/// The node at a path of names below the root, or null.
const TParamNode *nodeAt(const TParamNode &Root, const QStringList &Path)
{
    const TParamNode *Node = &Root;
    for (const QString &Name : Path) {
        const TParamNode *Next = nullptr;
        for (const TParamNode *Child : Node->Children) {
            if (Child->Name == Name) {
                Next = Child;
                break;
            }
        }
        if (!Next)
            return nullptr;
        Node = Next;
    }
    return Node;
}

/// The first node, depth-first, with the given command name, or null.
const TParamNode *nodeByCmd(const TParamNode &Node, const QString &Cmd)
{
    if (CommandName(Node) == Cmd)
        return &Node;
    for (const TParamNode *Child : Node.Children) {
        if (const TParamNode *Found = nodeByCmd(*Child, Cmd))
            return Found;
    }
    return nullptr;
}

void collectCmds(const TParamNode &Node, QStringList &Out)
{
    const QString Cmd = CommandName(Node);
    if (!Cmd.isEmpty())
        Out << Cmd;
    for (const TParamNode *Child : Node.Children)
        collectCmds(*Child, Out);
}

QStringList childNames(const TParamNode &Node)
{
    QStringList Names;
    for (const TParamNode *Child : Node.Children)
        Names << Child->Name;
    return Names;
}

void checkParents(const TParamNode &Node)
{
    for (const TParamNode *Child : Node.Children) {
        QCOMPARE(Child->Parent, &Node);
        checkParents(*Child);
    }
}

} // namespace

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
    void withoutBomCyrillicIsGarbled();
    void missingFileAndReload();
    void defaultsFromFixture();
};

void TSchemaLoaderTest::fileNames_data()
{
    QTest::addColumn<int>("DvcType");
    QTest::addColumn<QString>("File");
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
    QCOMPARE(SchemaResourcePath(DvcType),
             File.isEmpty() ? QString() : QStringLiteral(":/Resource/Ini/") + File);
}

void TSchemaLoaderTest::repeatedLevels()
{
    TParamNode Root;
    QCOMPARE(LoadSchemaFile(Root, fixture("loader-repeat.ini")), 16);
    checkParents(Root);
    QCOMPARE(childNames(Root),
             QStringList({"1Zones", "2Single#0", "3Relay#0", "3Relay#1", "3Relay#2", "3Relay#3",
                          "3Relay#4", "3Relay#5", "3Relay#6", "3Relay#7", "3Relay#8", "5Outer#1",
                          "5Outer#2", "6Server#1", "6Server#2", "7Name"}));
    const TParamNode *Zones = nodeAt(Root, {"1Zones"});
    QVERIFY(Zones);
    QCOMPARE(childNames(*Zones), QStringList({"Zone#1", "Zone#2", "Zone#3"}));
    for (const TParamNode *Zone : Zones->Children) {
        QCOMPARE(Zone->Type, int(GroupVal));
        QCOMPARE(Zone->Text, QStringLiteral("Зона"));
        QCOMPARE(childNames(*Zone), QStringList({"1Border"}));
        QCOMPARE(Zone->Children.first()->Items, QStringList({"Выключена", "Периметр"}));
    }
    // Nested repeated levels: every outer instance gets every inner instance.
    const TParamNode *Outer2 = nodeAt(Root, {"5Outer#2"});
    QVERIFY(Outer2);
    QCOMPARE(childNames(*Outer2), QStringList({"Inner#7", "Inner#8"}));
    // The inverted range gives nothing, neither the level nor what is below it; an absurd
    // range is refused the same way rather than filling memory.
    QVERIFY(!nodeByCmd(Root, QStringLiteral("INV")));
    QVERIFY(!nodeByCmd(Root, QStringLiteral("HUG")));
    QCOMPARE(CountNodes(Root), 1 + 3 + 3 + 2 + 9 * 2 + 2 * (1 + 2 * 2) + 2 + 1);
    // A repeated leaf: each instance is a parameter.
    const TParamNode *Server2 = nodeAt(Root, {"6Server#2"});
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
    QTest::addRow("zone row") << QStringList({"1Zones", "Zone#2"}) << "2" << "" << "Зона 2";
    QTest::addRow("zone leaf") << QStringList({"1Zones", "Zone#3", "1Border"}) << "3" << "ZBR-3"
                               << "Рубеж 3";
    QTest::addRow("folder") << QStringList({"1Zones"}) << "" << "" << "Зоны охраны";
    QTest::addRow("no range") << QStringList({"2Single#0", "Value"}) << "0" << "SGL-0" << "0";
    QTest::addRow("from zero") << QStringList({"3Relay#0", "Mode"}) << "0" << "RMB-0" << "0";
    QTest::addRow("to eight") << QStringList({"3Relay#8", "Mode"}) << "8" << "RMB-8" << "8";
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
    const TParamNode *Node = nodeAt(Root, Path);
    QVERIFY(Node);
    QCOMPARE(InstanceNumber(*Node), Number);
    QCOMPARE(CommandName(*Node), Cmd);
    QCOMPARE(DisplayCaption(*Node), Caption);
}

void TSchemaLoaderTest::partsExample()
{
    TParamNode Root;
    QCOMPARE(LoadSchemaFile(Root, fixture("loader-parts.ini")), 3);
    QCOMPARE(CountNodes(Root), 1 + 6 * 2);
    const TParamNode *Parts = nodeAt(Root, {"3Parts"});
    QVERIFY(Parts);
    QCOMPARE(Parts->Children.size(), 6);
    for (int I = 0; I < 6; ++I) {
        const TParamNode *Part = Parts->Children.at(I);
        QCOMPARE(Part->Name, QStringLiteral("Part#%1").arg(I + 1));
        QCOMPARE(DisplayCaption(*Part), QStringLiteral("Раздел %1").arg(I + 1));
        QCOMPARE(childNames(*Part), QStringList({"1Type"}));
        QCOMPARE(CommandName(*Part->Children.first()), QStringLiteral("PTP-%1").arg(I + 1));
    }
}

void TSchemaLoaderTest::keyReading_data()
{
    QTest::addColumn<QString>("Section");
    QTest::addColumn<int>("Type");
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
    QTest::addRow("wrong case") << "Flags3" << int(Int) << quint32(0) << "" << None << None << 0
                                << 0 << 0;
    QTest::addRow("no separators")
        << "Flags4" << int(Int)
        << quint32(ZeroAsNo | Multi10 | BtRSens | BtLink | BtTermo | OnlyRead) << "" << None
        << None << 0 << 0 << 0;
    QTest::addRow("quoted items, trailing comments")
        << "Quoted" << int(List) << quint32(0) << "Вкл" << QStringList({"Нет", "Вкл"})
        << QStringList({"a", "b", "", "c"}) << 0 << 0 << 0;
    QTest::addRow("empty lists") << "EmptyItems" << int(Select) << quint32(0) << "" << None
                                 << None << 0 << 0 << 0;
    QTest::addRow("commented-out text") << "NoText" << int(Int) << quint32(0) << "" << None
                                        << None << 0 << 0 << 0;
    QTest::addRow("numbers") << "Numbers" << int(Int) << quint32(0) << "" << None << None
                             << -20000 << 0 << 11;
    QTest::addRow("comma makes a list") << "Comma" << int(String) << quint32(0) << "" << None
                                        << None << 0 << 0 << 0;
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
    const TParamNode *Node = nodeAt(Root, {Section});
    QVERIFY(Node);
    QCOMPARE(Node->Type, Type);
    QCOMPARE(Node->Flags, Flags);
    QCOMPARE(Node->Text, Text);
    QCOMPARE(Node->Items, Items);
    QCOMPARE(Node->ListElements, Elements);
    QCOMPARE(Node->MinVal, MinVal);
    QCOMPARE(Node->MaxVal, MaxVal);
    QCOMPARE(Node->MaxLen, MaxLen);
    QVERIFY(Node->Value.isEmpty());
    QCOMPARE(Node->State, int(NotRead));
}

void TSchemaLoaderTest::duplicateHeaderMerges()
{
    TParamNode Root;
    LoadSchemaFile(Root, fixture("loader-keys.ini"));
    QCOMPARE(childNames(Root).count(QStringLiteral("Dup")), 1);
    const TParamNode *Dup = nodeAt(Root, {"Dup"});
    QVERIFY(Dup);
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
    const TParamNode *Node = nodeAt(Root, {"Misspelt"});
    QVERIFY(Node);
    QCOMPARE(Node->Type, int(Group));
    QCOMPARE(Node->Text, QStringLiteral("Счетчики воды"));
}

void TSchemaLoaderTest::uuidAndCharId()
{
    TParamNode Root;
    LoadSchemaFile(Root, fixture("loader-keys.ini"));
    QCOMPARE(nodeAt(Root, {"Uuid1"})->UUID, quint32(0x603A));
    QCOMPARE(nodeAt(Root, {"Uuid2"})->UUID, quint32(0));
    QCOMPARE(nodeAt(Root, {"Uuid3"})->UUID, quint32(0));
    QCOMPARE(nodeAt(Root, {"Uuid4"})->UUID, quint32(0));
    QCOMPARE(CharId(*nodeAt(Root, {"Uuid1"})), qint32(0x603A00));

    // The instance number is added to the shifted identifier.
    TParamNode Parent;
    Parent.Name = QStringLiteral("Phone#3");
    auto *Leaf = new TParamNode;
    Leaf->Name = QStringLiteral("1Number");
    Leaf->UUID = 0x6071;
    Leaf->Parent = &Parent;
    Parent.Children << Leaf;
    QCOMPARE(CharId(*Leaf), qint32(0x607103));
}

void TSchemaLoaderTest::withoutBomCyrillicIsGarbled()
{
    TParamNode Root;
    LoadSchemaFile(Root, fixture("loader-nobom.ini"));
    const TParamNode *Zone = nodeAt(Root, {"Zone"});
    QVERIFY(Zone);
    QCOMPARE(Zone->Type, int(Int));
    QVERIFY(Zone->Text != QStringLiteral("Зона"));
    QCOMPARE(Zone->Text, QString::fromLatin1(QStringLiteral("Зона").toUtf8()));
}

void TSchemaLoaderTest::missingFileAndReload()
{
    TParamNode Root;
    LoadSchemaFile(Root, fixture("loader-parts.ini"));
    QVERIFY(!Root.Children.isEmpty());
    Root.Text = QStringLiteral("stale");
    QCOMPARE(LoadSchemaFile(Root, QStringLiteral("/nonexistent/none.ini")), 0);
    QVERIFY(Root.Children.isEmpty());
    QVERIFY(Root.Text.isEmpty());

    LoadSchemaFile(Root, fixture("loader-parts.ini"));
    QCOMPARE(LoadDeviceSchema(Root, 0), 0);
    QVERIFY(Root.Children.isEmpty());
    QVERIFY(SchemaDefaults(0).isEmpty());
    QVERIFY(SchemaDefaults(9).isEmpty());
}

void TSchemaLoaderTest::defaultsFromFixture()
{
    const QHash<QString, QString> Defaults = SchemaDefaultsFromFile(fixture("loader-repeat.ini"));
    QHash<QString, QString> Expected;
    Expected.insert(QStringLiteral("ZBR-1"), QStringLiteral("1"));
    Expected.insert(QStringLiteral("ZBR-2"), QStringLiteral("1"));
    Expected.insert(QStringLiteral("ZBR-3"), QStringLiteral("1"));
    Expected.insert(QStringLiteral("SGL-0"), QStringLiteral("7"));
    Expected.insert(QStringLiteral("SRE-1"), QStringLiteral("192,168,0,10"));
    Expected.insert(QStringLiteral("SRE-2"), QStringLiteral("192,168,0,10"));
    Expected.insert(QStringLiteral("NAM"), QStringLiteral("Объект, склад"));
    QCOMPARE(Defaults, Expected);
}

QTEST_GUILESS_MAIN(TSchemaLoaderTest)
#include "tst_schemaloader.moc"
