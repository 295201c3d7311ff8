// The built-in "Ramsel.ini" and "Pelkan.ini" schemas, beyond the rows they share with the other
// files in tst_schemaloader: section count against QSettings, order digits, the expansion of
// every repeated level, the repeated header and the misspelt key, quoting of the texts, and
// factory values that carry no secret.

#include "model/ParamNames.h"
#include "model/SchemaLoader.h"
#include "model/ValueCodecs.h"
#include "tests/support/ParamTree.h"

#include <QFile>
#include <QSettings>
#include <QtTest>

#include <functional>

namespace {

constexpr int kRamsel = 1;
constexpr int kPelkan = 4;

// Visits the nodes below Node, each parent before its children. Node itself is not passed to Fn,
// so the root of a tree, which is no row, is left out.
void forEachNode(const TParamNode &Node, const std::function<void(const TParamNode &)> &Fn)
{
    for (const TParamNode *Child : Node.Children) {
        Fn(*Child);
        forEachNode(*Child, Fn);
    }
}

// Both ends are included, so numbered("Counter#", 1, 4) gives four names in numeric order; with
// Last below First the list is empty.
QStringList numbered(const QString &Prefix, int First, int Last)
{
    QStringList Out;
    for (int N = First; N <= Last; ++N)
        Out << Prefix + QString::number(N);
    return Out;
}

} // namespace

class TSchemaFilesTest : public QObject {
    Q_OBJECT

private slots:
    void sections_data();
    void sections();
    void orderDigits_data();
    void orderDigits();
    void repeatedLevels_data();
    void repeatedLevels();
    void mergedHeader();
    void misspeltTypeFolder();
    void texts_data();
    void texts();
    void factoryValues_data();
    void factoryValues();
};

void TSchemaFilesTest::sections_data()
{
    QTest::addColumn<int>("DvcType");
    QTest::addColumn<int>("Sections");
    QTest::addRow("Ramsel") << kRamsel << 155;
    QTest::addRow("Pelkan") << kPelkan << 184;
}

void TSchemaFilesTest::sections()
{
    // The loader's count is the number of distinct headers, as QSettings lists them.
    QFETCH(int, DvcType);
    QFETCH(int, Sections);
    // QSettings splits groups at "/", and the section names join their levels with "-", so
    // childGroups lists the sections at one level whatever their depth in the tree. A header that
    // stands twice is one group.
    QSettings Ini(SchemaResourcePath(DvcType), QSettings::IniFormat);
    QCOMPARE(Ini.status(), QSettings::NoError);
    QCOMPARE(Ini.childGroups().size(), Sections);
    TParamNode Root;
    QCOMPARE(LoadDeviceSchema(Root, DvcType), Sections);
}

void TSchemaFilesTest::orderDigits_data()
{
    // Borrowed for its two model rows; orderDigits does not fetch the Sections column.
    sections_data();
}

void TSchemaFilesTest::orderDigits()
{
    // A level with ten or more siblings numbers all of them with two digits, so that the
    // ascending order of the section names is the order on screen.
    QFETCH(int, DvcType);
    TParamNode Root;
    LoadDeviceSchema(Root, DvcType);
    const TParamNode *Link = NodeAtSection(Root, QStringLiteral("2Link"));
    QVERIFY(Link);
    QVERIFY(Link->Children.size() >= 10);
    for (int I = 0; I < Link->Children.size(); ++I) {
        const QString Name = Link->Children.at(I)->Name;
        // The expected prefix is the child's index as two digits: index 2 gives "02", as in
        // 2Link-02Servers. Numbering therefore starts at 00 and leaves no gap.
        QVERIFY2(Name.startsWith(QStringLiteral("%1").arg(I, 2, 10, QLatin1Char('0'))),
                 qPrintable(Name));
    }
}

void TSchemaFilesTest::repeatedLevels_data()
{
    QTest::addColumn<int>("DvcType");
    QTest::addColumn<QString>("Parent");
    QTest::addColumn<QString>("Level");
    QTest::addColumn<int>("First");
    QTest::addColumn<int>("Last");
    QTest::addColumn<int>("Type");
    QTest::addColumn<QString>("Caption");
    QTest::addColumn<int>("Children");

    // One line describes a level in both models: the R bounds and child count are for Ramsel, the
    // P ones for Pelkan. A first bound above the last, as 1 and 0 for Counter#, marks a level
    // Ramsel does not repeat, and its row is skipped below.
    const struct {
        const char *Parent, *Level;
        int RFirst, RLast, PFirst, PLast, Type;
        const char *Caption;
        int RChildren, PChildren;
    } Levels[] = {
        {"1Sensors-1Zones", "Zone#", 1, 99, 1, 169, GroupVal, "Зона", 7, 8},
        {"1Sensors-2TermoSensors", "TermoSensor#", 101, 104, 201, 204, GroupVal, "Термодатчик", 2, 4},
        {"1Sensors-3WaterCnt", "Counter#", 1, 0, 1, 4, GroupVal, "Счетчик", 0, 5},
        {"2Link-02Servers-Externals", "Server#", 1, 3, 1, 3, IP, "Адрес сервера", 0, 0},
        {"2Link-02Servers-Internals", "Server#", 1, 3, 1, 3, IP, "Адрес сервера", 0, 0},
        {"2Link-03Phones", "Phone#", 1, 3, 1, 3, Phone, "Телефон ПЦО", 0, 0},
        {"2Link-08SIM", "Params#", 1, 2, 1, 2, GroupVal, "Параметры SIM", 6, 6},
        {"3Parts", "Part#", 1, 6, 1, 8, GroupVal, "Раздел", 6, 6},
        {"4Users-1List", "User#", 1, 40, 1, 60, GroupVal, "Пользователь", 6, 8},
        {"6Relays-1List", "Relay#", 0, 8, 1, 16, GroupVal, "Реле", 2, 2},
    };
    for (const auto &L : Levels) {
        if (L.RFirst <= L.RLast) {
            QTest::addRow("Ramsel %s-%s", L.Parent, L.Level)
                << kRamsel << L.Parent << L.Level << L.RFirst << L.RLast << L.Type
                << QString::fromUtf8(L.Caption) << L.RChildren;
        }
        QTest::addRow("Pelkan %s-%s", L.Parent, L.Level)
            << kPelkan << L.Parent << L.Level << L.PFirst << L.PLast << L.Type
            << QString::fromUtf8(L.Caption) << L.PChildren;
    }
}

void TSchemaFilesTest::repeatedLevels()
{
    QFETCH(int, DvcType);
    QFETCH(QString, Parent);
    QFETCH(QString, Level);
    QFETCH(int, First);
    QFETCH(int, Last);
    QFETCH(int, Type);
    QFETCH(QString, Caption);
    QFETCH(int, Children);
    TParamNode Root;
    LoadDeviceSchema(Root, DvcType);
    const TParamNode *Folder = NodeAtSection(Root, Parent);
    QVERIFY(Folder);
    QStringList Instances;
    // A folder may hold other children beside the instances, so they are picked out by the level's
    // name.
    for (const TParamNode *Child : Folder->Children) {
        if (Child->Name.startsWith(Level))
            Instances << Child->Name;
    }
    // The lists are compared in order: Zone#10 has to follow Zone#9, although a sort by text would
    // put it right after Zone#1.
    QCOMPARE(Instances, numbered(Level, First, Last));

    QStringList FirstChildren;
    for (int N = First; N <= Last; ++N) {
        // The section path is put together with the instance number in it, for example
        // 1Sensors-1Zones-Zone#5.
        const TParamNode *Node = NodeAtSection(Root, Parent + QLatin1Char('-') + Level + QString::number(N));
        QVERIFY(Node);
        QCOMPARE(Node->Type, Type);
        QCOMPARE(DisplayCaption(*Node), Caption + QLatin1Char(' ') + QString::number(N));
        QCOMPARE(Node->Children.size(), Children);
        // The first instance sets the pattern, and the others must have the same children in the
        // same order, since all stand for one level of the schema.
        if (N == First)
            FirstChildren = ChildNames(*Node);
        QCOMPARE(ChildNames(*Node), FirstChildren);
        // The leaves take their number from the instance above them: the border row of Zone#5
        // answers to ZBR-5.
        for (const TParamNode *Leaf : Node->Children) {
            QCOMPARE(InstanceNumber(*Leaf), QString::number(N));
            QCOMPARE(CommandName(*Leaf), Leaf->USBName + QLatin1Char('-') + QString::number(N));
        }
        // A repeated level that is not a group is a parameter itself, so its own command name
        // carries the number, as SRE-2 does for the second server.
        if (Type != GroupVal)
            QCOMPARE(CommandName(*Node), Node->USBName + QLatin1Char('-') + QString::number(N));
    }
}

void TSchemaFilesTest::mergedHeader()
{
    // "Pelkan.ini" carries this header twice; the later section's keys win, one node remains.
    const QString Path = SchemaResourcePath(kPelkan);
    QFile File(Path);
    QVERIFY(File.open(QIODevice::ReadOnly));
    // Checks that the file really has the repetition this test is about; the newline in the
    // pattern counts only headers at the start of a line.
    QCOMPARE(File.readAll().count("\n[8Other-2Wiegand-4TimeClk]"), 2);

    TParamNode Root;
    LoadDeviceSchema(Root, kPelkan);
    const TParamNode *Wiegand = NodeAtSection(Root, QStringLiteral("8Other-2Wiegand"));
    QVERIFY(Wiegand);
    QCOMPARE(ChildNames(*Wiegand), QStringList({"1Output", "2Pulse", "3Format", "4TimeClk"}));
    const TParamNode *Clock = Wiegand->Children.last();
    QCOMPARE(Clock->Type, int(Int));
    QCOMPARE(Clock->USBName, QStringLiteral("KWM"));
    QCOMPARE(Clock->Text, QStringLiteral("Период импульсов, мкс"));
    QCOMPARE(Clock->MinVal, 200);
    QCOMPARE(Clock->MaxVal, 5000);
    // The neighbour before the merged node is checked too, so a key of the repeated header that
    // landed in the wrong node would show.
    QCOMPARE(Wiegand->Children.at(2)->USBName, QStringLiteral("KWC"));
}

void TSchemaFilesTest::misspeltTypeFolder()
{
    // The water meters' folder misspells its type key, so it stays a plain folder.
    QSettings Ini(SchemaResourcePath(kPelkan), QSettings::IniFormat);
    // Both facts are checked in the file first: if the key's spelling changes, the test fails here
    // and not at the node type, which is Group only because Type is absent.
    QVERIFY(Ini.contains(QStringLiteral("1Sensors-3WaterCnt/TType")));
    QVERIFY(!Ini.contains(QStringLiteral("1Sensors-3WaterCnt/Type")));

    TParamNode Root;
    LoadDeviceSchema(Root, kPelkan);
    const TParamNode *Folder = NodeAtSection(Root, QStringLiteral("1Sensors-3WaterCnt"));
    QVERIFY(Folder);
    QCOMPARE(Folder->Type, int(Group));
    QCOMPARE(Folder->Text, QStringLiteral("Счетчики воды"));
    QCOMPARE(ChildNames(*Folder), numbered(QStringLiteral("Counter#"), 1, 4));
    // The misspelling touches the folder alone: the repeated level below it is built and numbered,
    // so the first row of the third meter is WZN-3.
    QCOMPARE(CommandName(*Folder->Children.at(2)->Children.first()), QStringLiteral("WZN-3"));
}

void TSchemaFilesTest::texts_data()
{
    QTest::addColumn<int>("DvcType");
    QTest::addRow("Ramsel") << kRamsel;
    QTest::addRow("Pelkan") << kPelkan;
}

void TSchemaFilesTest::texts()
{
    QFETCH(int, DvcType);
    TParamNode Root;
    LoadDeviceSchema(Root, DvcType);
    int Checked = 0;
    // QVERIFY2 returns from the lambda and not from the test, so a bad node is recorded and the
    // walk goes on to the next one.
    forEachNode(Root, [&Checked](const TParamNode &Node) {
        ++Checked;
        QVERIFY2(Node.Hint.startsWith(QLatin1String("&nbsp; ")), qPrintable(Node.Name));
        // Every row has a caption: a row without one shows as empty.
        QVERIFY2(!Node.Text.isEmpty(), qPrintable(Node.Name));
        // A lost quote would let ";" cut a text short or "," turn it into nothing.
        QVERIFY2(!Node.Text.contains(QLatin1Char('"')) && !Node.Hint.contains(QLatin1Char('"')),
                 qPrintable(Node.Name));
        for (const QString &Item : Node.Items + Node.ListElements)
            QVERIFY2(!Item.isEmpty() && Item == Item.trimmed(), qPrintable(Node.Name));
    });
    // Guards against a walk that found nothing: with an empty tree the checks above would not run
    // at all.
    QVERIFY(Checked > 1000);
}

void TSchemaFilesTest::factoryValues_data()
{
    sections_data();
}

void TSchemaFilesTest::factoryValues()
{
    QFETCH(int, DvcType);
    const QHash<QString, QString> Defaults = SchemaDefaults(DvcType);
    // Device forms: addresses and lists as numbers joined by ",", texts as sent.
    QCOMPARE(Defaults.value(QStringLiteral("NAD-0")), QStringLiteral("192,168,1,100"));
    QCOMPARE(Defaults.value(QStringLiteral("SRE-3")), QStringLiteral("0,0,0,0"));
    QCOMPARE(Defaults.value(QStringLiteral("EXT")), QStringLiteral("0,0,0,0"));
    QCOMPARE(Defaults.value(QStringLiteral("ZBR-1")), QStringLiteral("0"));
    QCOMPARE(Unquote(Defaults.value(QStringLiteral("CAB-2"))), QStringLiteral("*100#"));
    // No code, password or key ships with the schema: each is set at commissioning.
    for (const char *Secret : {"UPW-0", "UPW-1", "CAW-1", "CAW-2", "KEY", "MQW"})
        QVERIFY2(Defaults.contains(QLatin1String(Secret))
                     && Unquote(Defaults.value(QLatin1String(Secret))).isEmpty(),
                 Secret);
    // These codes are in Pelkan only; Ramsel's user list ends at 40, so it has no UPW-60. The
    // contains check is needed because a missing name would also read as an empty value and pass.
    if (DvcType == kPelkan) {
        for (const char *Secret : {"UPW-60", "GMC", "FTP"})
            QVERIFY2(Defaults.contains(QLatin1String(Secret))
                         && Unquote(Defaults.value(QLatin1String(Secret))).isEmpty(),
                     Secret);
    }
}

QTEST_GUILESS_MAIN(TSchemaFilesTest)
#include "tst_schemafiles.moc"
