// The parameter tree model: its item-model shape, lazy reads, replies, writes, the re-read
// of live values and the editor items, on a small fixture and on the built-in schemas.
#include "link/CmdData.h"
#include "link/LinkTypes.h"
#include "link/MetaTypes.h"
#include "model/DvcParamsModel.h"
#include "model/ParamEditItem.h"
#include "model/ParamNames.h"
#include "model/ParamRows.h"
#include "model/SchemaLoader.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Passed to the model as its re-read period. Tests that expect silence wait four or five of these
// periods, so a longer value slows them down.
constexpr int kShortReReadMs = 40;
// Upper limit for signals that must come. The wait ends as soon as the signal arrives, so the full
// time is spent only on a failure.
constexpr int kWaitMs = 5000;

// Finds the file through the test data search of Qt, which gives an empty string when the file is
// not there.
QString fixture(const char *Name)
{
    return QFINDTESTDATA(QStringLiteral("fixtures/") + QLatin1String(Name));
}

// Builds a finished command as the model receives it in OnCmdResult(). Error 0 means success; a
// confirmed write needs no answer text, hence the defaults.
TCmdData reply(const QString &Cmd, const QString &Prm, const QString &Answer = QString(), int Error = 0)
{
    TCmdData C(Cmd, Prm);
    C.Answer = Answer;
    C.Error = Error;
    return C;
}

// Collects the parameter names of all recorded commands in the order they were sent, so that a
// test can compare the names and their order in one step.
QStringList prms(const QSignalSpy &Spy)
{
    QStringList P;
    for (const QList<QVariant> &Args : Spy)
        P << Args.at(0).value<TCmdData>().Prm;
    return P;
}

// The index counts from the last clear() of the spy, not from the start of the test, and must be
// below its count.
TCmdData sentAt(const QSignalSpy &Spy, int I)
{
    return Spy.at(I).at(0).value<TCmdData>();
}

} // namespace

class TDvcParamsModelTest : public QObject {
    Q_OBJECT
private:
    // Made anew by init() for each test function and data row, so no state of a node, count or
    // timer carries over from one test to the next.
    std::unique_ptr<TDvcParamsModel> Model;
    std::unique_ptr<QSignalSpy> Sent;
    std::unique_ptr<QSignalSpy> Refreshed;

    /// The index of the row at a path of node names, "1Sensors/1Zones/Zone#5".
    QModelIndex row(const QString &Path) const
    {
        // Starts at the invisible root and goes down one level for each name in the path.
        QModelIndex Cur;
        for (const QString &Name : Path.split(QLatin1Char('/'))) {
            QModelIndex Next;
            for (int R = 0; R < Model->rowCount(Cur); ++R) {
                const QModelIndex I = Model->index(R, 0, Cur);
                // Compares the schema name, not the translated caption. Only rows the model
                // exposes are searched, so the children of a one-row group, such as 1Border in
                // Zone#5, can't be reached by a path.
                if (Model->NodeOf(I)->Name == Name) {
                    Next = I;
                    break;
                }
            }
            // One missing name ends the search with an invalid index, which the model treats as
            // the root. Tests of less certain paths therefore check isValid() first.
            if (!Next.isValid())
                return QModelIndex();
            Cur = Next;
        }
        return Cur;
    }
    const TParamNode *node(const QString &Cmd) const { return Model->FindByCmd(Cmd); }
    // Not a plain getter: the model sends a read for each value of the row not asked for yet, and
    // takes this row as the one whose live value is refreshed. Many tests call it just for that
    // and drop the result.
    QStringList texts(const QModelIndex &I) const { return Model->data(I, ValueTextsRole).toStringList(); }
    QList<TParamEditItem> editItems(const QModelIndex &I) const
    {
        return ParseEditItems(Model->data(I, EditItemsRole).toStringList());
    }
    // Hands a successful read reply straight to the model, with no device or event loop in
    // between, so its effect can be checked on the next line.
    void answer(const QString &Prm, const QString &Answer)
    {
        Model->OnCmdResult(reply(QStringLiteral("R"), Prm, Answer));
    }

private slots:
    // Runs once before the first init(), so the types are registered before any spy starts to
    // record them.
    void initTestCase() { RegisterMetaTypes(); }
    void init()
    {
        // The spies are attached only after the schema has loaded, so their counts begin at zero
        // with the first action of the test.
        Model = std::make_unique<TDvcParamsModel>(kShortReReadMs);
        Model->LoadSchemaFromFile(DvcModel::Pelkan, fixture("model-tree.ini"));
        QVERIFY(Model->rowCount() > 0);
        Sent = std::make_unique<QSignalSpy>(Model.get(), &TDvcParamsModel::SignSendCmd);
        Refreshed = std::make_unique<QSignalSpy>(Model.get(), &TDvcParamsModel::SignRefreshData);
    }
    void cleanup()
    {
        // The spies go before the model they listen to.
        Sent.reset();
        Refreshed.reset();
        Model.reset();
    }

    void processWidePointer();
    void itemModelShape_data();
    void itemModelShape();
    void groupRowHasNoRows();
    void viewSelectsRowsAtAnyDepth();
    void roles();
    void lazyReadsOfGroupRow();
    void readCommandFields();
    void readReplyStoresValue();
    void refusedReadIsAskedAgain();
    void otherReadErrorsKeepWaiting();
    void repliesForUnknownNodesAreIgnored();
    void writeStates();
    void equalValuesAreNotWritten();
    void setParamValueByKey();
    void setParamValueRefusals();
    void reReadFollowsLastRow();
    void failedReReadKeepsRefreshing();
    void findByCmd_data();
    void findByCmd();
    void closeSession();
    void loadSchemaResetsState();
    void editItems();
    void editItemsOfBuiltInSchemas_data();
    void editItemsOfBuiltInSchemas();
    void findByCmdInBuiltInSchemas_data();
    void findByCmdInBuiltInSchemas();
    void builtInPelkanRows();
};

// The global pointer follows the model made last and is cleared when that one is destroyed.
void TDvcParamsModelTest::processWidePointer()
{
    QCOMPARE(DvcParamsModel, Model.get());
    {
        // While Other lives it takes over the pointer. Its end leaves nullptr and does not bring
        // back the older Model, which still exists at that point.
        TDvcParamsModel Other;
        QCOMPARE(DvcParamsModel, &Other);
    }
    QCOMPARE(DvcParamsModel, nullptr);
    Model.reset();
    QCOMPARE(DvcParamsModel, nullptr);
}

// An empty path stands for the schema built in for that device type; the first row loads the small
// fixture instead.
void TDvcParamsModelTest::itemModelShape_data()
{
    QTest::addColumn<int>("dvcType");
    QTest::addColumn<QString>("path");
    QTest::newRow("fixture") << int(DvcModel::Pelkan) << fixture("model-tree.ini");
    QTest::newRow("Ramsel") << int(DvcModel::Ramsel) << QString();
    QTest::newRow("TivorII") << int(DvcModel::TivorII) << QString();
    QTest::newRow("NembaIII") << int(DvcModel::NembaIII) << QString();
    QTest::newRow("Pelkan") << int(DvcModel::Pelkan) << QString();
}

// Runs the same shape checks on the fixture and on every built-in schema listed in the data, with
// a local model so that the tester can be attached first.
void TDvcParamsModelTest::itemModelShape()
{
    QFETCH(int, dvcType);
    QFETCH(QString, path);
    TDvcParamsModel M;
    // Attached to the still empty model, so Qt's own consistency checks also cover the reset made
    // by loading and, at the end, by unloading the schema.
    QAbstractItemModelTester Tester(&M, QAbstractItemModelTester::FailureReportingMode::QtTest);
    if (path.isEmpty())
        M.LoadSchema(dvcType);
    else
        M.LoadSchemaFromFile(dvcType, path);
    if (path.isEmpty())
        QVERIFY(QFile::exists(SchemaResourcePath(dvcType)));
    QVERIFY(M.rowCount() > 0);
    QCOMPARE(M.DvcType(), dvcType);

    // Walk every row: parents find their children again, and every top-level row is marked.
    int Rows = 0;
    // A std::function rather than a plain lambda, because the walk calls itself for the rows below
    // each row.
    std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &Parent) {
        for (int R = 0; R < M.rowCount(Parent); ++R) {
            const QModelIndex I = M.index(R, 0, Parent);
            QVERIFY(I.isValid());
            // Views rely on this round trip: the parent reported for a child must equal the index
            // the child was asked from.
            QCOMPARE(M.parent(I), Parent);
            QCOMPARE(M.flags(I), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            const bool Top = (M.data(I, FlagsRole).toUInt() & TopLevel) != 0;
            QCOMPARE(Top, !Parent.isValid());
            ++Rows;
            walk(I);
        }
    };
    walk(QModelIndex());
    QVERIFY(Rows > 0);
    // One row past the end and a second column must both give an invalid index, not one that
    // points at some node.
    QVERIFY(!M.index(M.rowCount(), 0).isValid());
    QVERIFY(!M.index(0, 1).isValid());
    QCOMPARE(M.flags(QModelIndex()), Qt::NoItemFlags);
    QVERIFY(!M.data(QModelIndex(), Qt::DisplayRole).isValid());

    // Type None unloads the tree; the tester is still attached and watches this reset as well.
    M.LoadSchema(DvcModel::None);
    QCOMPARE(M.rowCount(), 0);
}

// A one-row group has child nodes in the tree but offers none to the view: all its values are
// shown in a single row. Code that needs the children must go through NodeOf(), since rowCount()
// and index() hide them.
void TDvcParamsModelTest::groupRowHasNoRows()
{
    const QModelIndex Zone = row(QStringLiteral("1Sensors/1Zones/Zone#5"));
    QVERIFY(Zone.isValid());
    QVERIFY(!Model->NodeOf(Zone)->Children.isEmpty());
    QCOMPARE(Model->rowCount(Zone), 0);
    QVERIFY(!Model->hasChildren(Zone));
    QVERIFY(!Model->index(0, 0, Zone).isValid());

    const QModelIndex Zones = row(QStringLiteral("1Sensors/1Zones"));
    QCOMPARE(Model->rowCount(Zones), 5);
    QVERIFY(Model->hasChildren(Zones));
}

void TDvcParamsModelTest::viewSelectsRowsAtAnyDepth()
{
    // Tree views select whole rows; that needs a column under every parent.
    QItemSelectionModel Selection(Model.get());
    const QModelIndex Zone = row(QStringLiteral("1Sensors/1Zones/Zone#2"));
    // Zone#2 lies on the third level, so the selection is made under a parent other than the root.
    Selection.select(Zone, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QVERIFY(Selection.isSelected(Zone));
    QVERIFY(Selection.isRowSelected(Zone.row(), Zone.parent()));
}

void TDvcParamsModelTest::roles()
{
    const QModelIndex Zone = row(QStringLiteral("1Sensors/1Zones/Zone#5"));
    QCOMPARE(Model->data(Zone, Qt::DisplayRole).toString(), QStringLiteral("Зона 5"));
    QCOMPARE(Model->data(row(QStringLiteral("1Sensors/1Zones")), Qt::DisplayRole).toString(),
             QStringLiteral("Зоны охраны"));
    // The number comes from the instance, here Zone#5. A row that is not an instance, such as a
    // plain folder, gives an empty string.
    QCOMPARE(Model->data(Zone, NumberRole).toString(), QStringLiteral("5"));
    QCOMPARE(Model->data(row(QStringLiteral("1Sensors")), NumberRole).toString(), QString());
    QCOMPARE(Model->data(Zone, FlagsRole).toUInt(), uint(ShowTextLbl));
    QCOMPARE(Model->data(row(QStringLiteral("1Sensors")), FlagsRole).toUInt(), uint(TopLevel));
    const QModelIndex Server = row(QStringLiteral("2Link/3Servers/Server#2"));
    QCOMPARE(Model->data(Server, HintRole).toString(), QStringLiteral("&nbsp; Адрес сервера ПЦО"));

    // Captions: buttons and bound codes are left out; a bit list gives its elements.
    QCOMPARE(Model->data(Zone, LabelsRole).toStringList(),
             (QStringList{QStringLiteral("Тип:"), QStringLiteral("Название:")}));
    QCOMPARE(Model->data(row(QStringLiteral("2Link/2WiFi")), LabelsRole).toStringList(),
             QStringList{QStringLiteral("Использовать:")});
    // Four captions come from three nodes: the name, the parts, and a bit list that gives one
    // caption for each of its two elements. The key of the user has none.
    QCOMPARE(Model->data(row(QStringLiteral("4Users/1User")), LabelsRole).toStringList(),
             (QStringList{QStringLiteral("Имя:"), QStringLiteral("Разделы:"), QStringLiteral("Тревоги:"),
                          QStringLiteral("Неисправности:")}));
    // EXT is a single command whose reply holds four values, so its row gets one numbered caption
    // for each of them.
    QCOMPARE(Model->data(row(QStringLiteral("1Sensors/4ZoneExtender")), LabelsRole).toStringList().size(), 4);
    QCOMPARE(Model->data(row(QStringLiteral("1Sensors/4ZoneExtender")), LabelsRole).toStringList().first(),
             QStringLiteral("Расширитель 1:"));
    QVERIFY(Model->data(row(QStringLiteral("1Sensors/3Cold")), LabelsRole).toStringList().isEmpty());
    QVERIFY(Model->data(row(QStringLiteral("9Nemba")), LabelsRole).toStringList().isEmpty());

    // Ready: a folder never; a one-row group when all its shown values are there.
    QCOMPARE(Model->data(row(QStringLiteral("1Sensors")), ReadyRole).toBool(), false);
    QCOMPARE(Model->data(Zone, ReadyRole).toBool(), false);
    // Only the type has arrived; the row still waits for its name. ZSN-5 and ZKY-5 don't count,
    // because bound codes are not among the shown values.
    answer(QStringLiteral("ZBR-5"), QStringLiteral("1"));
    QCOMPARE(Model->data(Zone, ReadyRole).toBool(), false);
    // Read out: the caption (without a mark at the row's edge).
    QCOMPARE(Model->data(Zone, Qt::AccessibleTextRole).toString(), QStringLiteral("Зона 5"));
    // A failed write sets the node to Failed even though it was never read. That ends the wait, so
    // a row with an error can still be opened.
    Model->OnCmdResult(reply(QStringLiteral("W"), QStringLiteral("ZNM-5"), QString(), LinkErr::TimeOut));
    QCOMPARE(Model->data(Zone, ReadyRole).toBool(), true); // failed counts as arrived
    // A role the model doesn't know gives an invalid QVariant and not an empty text.
    QVERIFY(!Model->data(Zone, Qt::UserRole + 99).isValid());
}

// Shows that nothing is read until a view asks for the texts of a row, and that the request then
// covers just that row.
void TDvcParamsModelTest::lazyReadsOfGroupRow()
{
    const QModelIndex Zone = row(QStringLiteral("1Sensors/1Zones/Zone#2"));
    QCOMPARE(Model->data(Zone, Qt::DisplayRole).toString(), QStringLiteral("Зона 2"));
    QCOMPARE(Sent->count(), 0); // only the value texts fetch

    // Two texts are shown but four reads go out: the bound codes ZSN-2 and ZKY-2 are fetched too,
    // although the row has no text for them.
    QCOMPARE(texts(Zone), (QStringList{QStringLiteral("Запрос..."), QStringLiteral("Запрос...")}));
    QCOMPARE(prms(*Sent), (QStringList{QStringLiteral("ZBR-2"), QStringLiteral("ZNM-2"), QStringLiteral("ZSN-2"),
                                       QStringLiteral("ZKY-2")}));
    for (int I = 0; I < Sent->count(); ++I)
        QCOMPARE(sentAt(*Sent, I).Cmd, QStringLiteral("R"));
    QCOMPARE(node(QStringLiteral("ZBR-2"))->State, int(Requested));
    QCOMPARE(node(QStringLiteral("ZBR-1"))->State, int(NotRead));

    texts(Zone);
    // The nodes are in the Requested state now, so painting the row again must not send the same
    // four reads a second time.
    QCOMPARE(Sent->count(), 4);

    // A folder and the WiFi button ask for nothing.
    texts(row(QStringLiteral("1Sensors")));
    texts(row(QStringLiteral("2Link/2WiFi")));
    // After the four reads of the zone exactly one more was sent: the folder added none, and the
    // WiFi row only the read of its switch.
    QCOMPARE(prms(*Sent).mid(4), QStringList{QStringLiteral("NAU-1")});
}

// Checks how the command is filled for different kinds of nodes. A read carries no value; the
// format follows the kind of value and the CharId comes from the UUID and the instance.
void TDvcParamsModelTest::readCommandFields()
{
    texts(row(QStringLiteral("9Nemba")));
    QCOMPARE(Sent->count(), 2);
    const TCmdData Pcm = sentAt(*Sent, 0);
    QCOMPARE(Pcm.Cmd, QStringLiteral("R"));
    QCOMPARE(Pcm.Prm, QStringLiteral("G15"));
    // The UUID sits above the low byte and the instance inside it: 0x6081 becomes 0x608100 for a
    // node without an instance.
    QCOMPARE(Pcm.CharId, qint32(0x6081 << 8));
    QCOMPARE(Pcm.Format, CmdFormat::Byte);
    QVERIFY(Pcm.Value.isEmpty());
    QCOMPARE(Pcm.Number, 0);

    texts(row(QStringLiteral("2Link/3Servers/Server#3")));
    texts(row(QStringLiteral("1Sensors/4ZoneExtender")));
    texts(row(QStringLiteral("2Link/7TrustedSN")));
    texts(row(QStringLiteral("2Link/4Phone#1")));
    QCOMPARE(prms(*Sent).mid(2), (QStringList{QStringLiteral("SRE-3"), QStringLiteral("EXT"), QStringLiteral("TSN"),
                                              QStringLiteral("PPH-1")}));
    // Positions 2 to 5 are SRE-3, EXT, TSN and PPH-1 in the order asked above. The first two
    // positions belong to the 9Nemba row.
    QCOMPARE(sentAt(*Sent, 2).Format, CmdFormat::Address);
    QCOMPARE(sentAt(*Sent, 3).Format, CmdFormat::Byte);
    QCOMPARE(sentAt(*Sent, 4).Format, CmdFormat::Word);
    QCOMPARE(sentAt(*Sent, 5).Format, CmdFormat::Text);
    QCOMPARE(sentAt(*Sent, 2).CharId, 3); // no UUID: just the instance
}

// Follows a reply from the wire to the row: the text is converted and stored, the node becomes
// Valid, and the two signals name the node and its row.
void TDvcParamsModelTest::readReplyStoresValue()
{
    const QModelIndex Server = row(QStringLiteral("2Link/3Servers/Server#2"));
    texts(Server);
    answer(QStringLiteral("SRE-2"), QStringLiteral("192,168,1,5"));
    const TParamNode *N = node(QStringLiteral("SRE-2"));
    // The device separates the parts of an address by commas; the model keeps the dotted form.
    // Writing turns it back into commas.
    QCOMPARE(N->Value, QStringLiteral("192.168.1.5"));
    QCOMPARE(N->State, int(Valid));
    QCOMPARE(Refreshed->count(), 1);
    const QModelIndex I = Refreshed->at(0).at(0).toModelIndex();
    QCOMPARE(I, Server);
    QCOMPARE(texts(Server), QStringList{QStringLiteral("192.168.1.5")});

    // A child of a one-row group is named by its own index, which is not a row; item
    // views in general hear of it through the row.
    QAbstractItemModelTester Tester(Model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Made after the first reply, so the two changes counted below belong to the two replies for
    // Zone#3.
    QSignalSpy Changed(Model.get(), &QAbstractItemModel::dataChanged);
    const QModelIndex Zone = row(QStringLiteral("1Sensors/1Zones/Zone#3"));
    texts(Zone);
    answer(QStringLiteral("ZBR-3"), QStringLiteral("3"));
    answer(QStringLiteral("ZNM-3"), QStringLiteral("\"Холл\""));
    // The third refresh: the first was for SRE-2 and the second for ZBR-3. This one names the node
    // of the zone name, which has no row of its own in the view.
    const QModelIndex Child = Refreshed->at(2).at(0).toModelIndex();
    QCOMPARE(Child.internalPointer(), static_cast<const void *>(node(QStringLiteral("ZNM-3"))));
    QCOMPARE(Child.row(), 1);
    QCOMPARE(Model->parent(Child), Zone);
    // The reply 3 of a choice is shown as its caption, while the quotes around the name are gone.
    QCOMPARE(texts(Zone), (QStringList{QStringLiteral("Круглосуточная"), QStringLiteral("Холл")}));
    // One dataChanged for each reply, and both name the zone row, because the index of a child
    // means nothing to an ordinary view.
    QCOMPARE(Changed.count(), 2);
    QCOMPARE(Changed.at(1).at(0).toModelIndex(), Zone);
    QCOMPARE(Changed.at(1).at(1).toModelIndex(), Zone);

    // A bound code delivered by the binding screen shows without a new read.
    answer(QStringLiteral("ZSN-3"), QStringLiteral("123456"));
    QCOMPARE(node(QStringLiteral("ZSN-3"))->Value, QStringLiteral("123456"));
    QCOMPARE(node(QStringLiteral("ZSN-3"))->State, int(Valid));
}

// NotAllowed puts the node back to NotRead without a refresh signal. The next time the row is
// shown the read goes out again, so a value refused now can still arrive later.
void TDvcParamsModelTest::refusedReadIsAskedAgain()
{
    const QModelIndex Cold = row(QStringLiteral("1Sensors/3Cold"));
    texts(Cold);
    QCOMPARE(Sent->count(), 1);
    Model->OnCmdResult(reply(QStringLiteral("R"), QStringLiteral("WDT-1"), QString(), DvcErr::NotAllowed));
    QCOMPARE(node(QStringLiteral("WDT-1"))->State, int(NotRead));
    QCOMPARE(Refreshed->count(), 0);
    QCOMPARE(texts(Cold), QStringList{QStringLiteral("Запрос...")});
    QCOMPARE(prms(*Sent), (QStringList{QStringLiteral("WDT-1"), QStringLiteral("WDT-1")}));
}

// A timeout of the first read, unlike a refusal, leaves the node in Requested.
void TDvcParamsModelTest::otherReadErrorsKeepWaiting()
{
    const QModelIndex Cold = row(QStringLiteral("1Sensors/3Cold"));
    texts(Cold);
    Model->OnCmdResult(reply(QStringLiteral("R"), QStringLiteral("WDT-1"), QString(), LinkErr::TimeOut));
    // Staying in Requested means that showing the row again sends no second read; a late reply can
    // still fill in the value, as the answer below does.
    QCOMPARE(node(QStringLiteral("WDT-1"))->State, int(Requested));
    texts(Cold);
    QCOMPARE(Sent->count(), 1);

    // While refreshing, an error keeps the old value on show.
    answer(QStringLiteral("WDT-1"), QStringLiteral("17"));
    // The slot of the timer is called by hand. WDT-1 is no live value, so nothing is watched and
    // nothing is sent.
    Model->OnReReadTimeout(); // not the watched node: nothing
    QCOMPARE(Sent->count(), 1);
}

// Replies that match no node, or are no read or write at all, must change no state and raise no
// signal.
void TDvcParamsModelTest::repliesForUnknownNodesAreIgnored()
{
    answer(QStringLiteral("ZBR-99"), QStringLiteral("1"));
    // An empty name is the dangerous case, because the root node has no command either; the check
    // of RootNode() below shows that it was not taken for a match.
    answer(QString(), QStringLiteral("1"));
    answer(QStringLiteral("ZBR"), QStringLiteral("1"));
    Model->OnCmdResult(reply(QStringLiteral("W"), QString()));
    // ZBR-1 does exist, so here it is the command that must be turned away: an unknown letter, and
    // next a lower-case "r", as commands are matched by case.
    Model->OnCmdResult(reply(QStringLiteral("V"), QStringLiteral("ZBR-1"), QStringLiteral("1")));
    Model->OnCmdResult(reply(QStringLiteral("r"), QStringLiteral("ZBR-1"), QStringLiteral("1")));
    QCOMPARE(Refreshed->count(), 0);
    QVERIFY(Model->RootNode().Value.isEmpty());
    QCOMPARE(node(QStringLiteral("ZBR-1"))->State, int(NotRead));
}

// Takes one value through its whole life: sent, failed, sent again, confirmed and read back. After
// that it checks the wire form of several kinds of values.
void TDvcParamsModelTest::writeStates()
{
    const QModelIndex Cold = row(QStringLiteral("1Sensors/3Cold"));
    texts(Cold);
    answer(QStringLiteral("WDT-1"), QStringLiteral("10"));
    // Drops the first read and its refresh, so the indexes and counts below start with the write.
    Sent->clear();
    Refreshed->clear();

    QVERIFY(Model->SetParamValue(Cold, QStringLiteral("11"), QString()));
    QCOMPARE(Sent->count(), 1);
    const TCmdData W = sentAt(*Sent, 0);
    QCOMPARE(W.Cmd, QStringLiteral("W"));
    QCOMPARE(W.Prm, QStringLiteral("WDT-1"));
    QCOMPARE(W.Value, QStringLiteral("11"));
    QCOMPARE(W.Format, CmdFormat::Byte);
    QCOMPARE(Refreshed->count(), 1); // the row shows the new value at once
    // The node counts as Valid while the write is still on its way; only an error reply moves it
    // to Failed.
    QCOMPARE(node(QStringLiteral("WDT-1"))->State, int(Valid));
    QVERIFY(Model->HasWrites());

    Model->OnCmdResult(reply(QStringLiteral("W"), QStringLiteral("WDT-1"), QString(), DvcErr::Busy));
    QCOMPARE(node(QStringLiteral("WDT-1"))->State, int(Failed));
    QCOMPARE(Refreshed->count(), 2);
    QCOMPARE(texts(Cold), QStringList{QStringLiteral("Ошибка!")});

    Model->OnCmdResult(reply(QStringLiteral("W"), QStringLiteral("WDT-1"), QString(), DvcErr::Busy));
    QCOMPARE(Refreshed->count(), 2); // no change, no signal

    // The value is the same 11 as before. An equal value is normally not sent, but the node is in
    // the Failed state, so the device can't be assumed to hold it.
    QVERIFY(Model->SetParamValue(Cold, QStringLiteral("11"), QString())); // failed: written again
    QCOMPARE(Sent->count(), 2);
    Model->OnCmdResult(reply(QStringLiteral("W"), QStringLiteral("WDT-1")));
    // Confirmed: the row is read back, its value on show meanwhile, and only then done.
    QCOMPARE(Sent->count(), 3);
    QCOMPARE(sentAt(*Sent, 2).Cmd, QStringLiteral("R"));
    QCOMPARE(sentAt(*Sent, 2).Prm, QStringLiteral("WDT-1"));
    QCOMPARE(texts(Cold), QStringList{QStringLiteral("11")});
    // The confirmation alone doesn't clear the mark of the earlier failure. It turns to
    // WrittenMark only when the read-back has brought the same 11.
    QCOMPARE(Model->data(Cold, WriteMarkRole).toInt(), int(FailedMark));
    Model->OnCmdResult(reply(QStringLiteral("R"), QStringLiteral("WDT-1"), QStringLiteral("11")));
    QCOMPARE(node(QStringLiteral("WDT-1"))->State, int(Valid));
    QCOMPARE(texts(Cold), QStringList{QStringLiteral("11")});
    QCOMPARE(Model->data(Cold, WriteMarkRole).toInt(), int(WrittenMark));

    // Text values go quoted, addresses comma-separated, MACs as their last three octets.
    Sent->clear();
    QVERIFY(Model->SetParamValueByCmd(QStringLiteral("ZNM-4"), QStringLiteral("Холл")));
    QVERIFY(Model->SetParamValueByCmd(QStringLiteral("SRE-1"), QStringLiteral("10.0.0.1")));
    // The first three octets are dropped and the others go out as decimal numbers: 01, 02 and AB
    // become 1, 2 and 171.
    QVERIFY(Model->SetParamValueByCmd(QStringLiteral("I03"), QStringLiteral("00:73:11:01:02:AB")));
    QVERIFY(Model->SetParamValueByCmd(QStringLiteral("G15"), QStringLiteral("1")));
    QCOMPARE(sentAt(*Sent, 0).Value, QStringLiteral("\"Холл\""));
    QCOMPARE(sentAt(*Sent, 1).Value, QStringLiteral("10,0,0,1"));
    QCOMPARE(sentAt(*Sent, 1).Format, CmdFormat::Address);
    QCOMPARE(sentAt(*Sent, 2).Value, QStringLiteral("1,2,171"));
    QCOMPARE(sentAt(*Sent, 3).CharId, qint32(0x6081 << 8));
}

// A write of the value already known to be in the device is accepted but not sent. The exceptions
// below are a password from the editor and a node whose real value is unknown.
void TDvcParamsModelTest::equalValuesAreNotWritten()
{
    const QModelIndex Pwd = row(QStringLiteral("2Link/5SimPwd"));
    const QModelIndex Cold = row(QStringLiteral("1Sensors/3Cold"));
    texts(Pwd);
    texts(Cold);
    // The reply is quoted but stored without quotes, which is why the plain 1234 below counts as
    // equal.
    answer(QStringLiteral("CAW"), QStringLiteral("\"1234\""));
    answer(QStringLiteral("WDT-1"), QStringLiteral("10"));
    Sent->clear();
    Refreshed->clear();

    QVERIFY(Model->SetParamValue(Cold, QStringLiteral("10"), QString()));
    QVERIFY(Model->SetParamValueByCmd(QStringLiteral("WDT-1"), QStringLiteral("10")));
    QVERIFY(Model->SetParamValueByCmd(QStringLiteral("CAW"), QStringLiteral("1234")));
    // All three calls returned true although nothing was sent: the device already holds what was
    // asked for, so this is not a refusal.
    QCOMPARE(Sent->count(), 0);
    QCOMPARE(Refreshed->count(), 0);
    // Skipped writes leave the session unchanged, which decides how CloseSession() ends it.
    QVERIFY(!Model->HasWrites());

    // A password the installer typed again is written through the editor.
    QVERIFY(Model->SetParamValue(Pwd, QStringLiteral("1234"), QString()));
    QCOMPARE(Sent->count(), 1);
    QCOMPARE(sentAt(*Sent, 0).Value, QStringLiteral("\"1234\""));

    // An equal value of a node not yet read is written.
    QVERIFY(Model->SetParamValueByCmd(QStringLiteral("ZBR-1"), QString()));
    // The unread ZBR-1 also holds an empty value, so comparing values alone would skip this write.
    // Its state NotRead is what lets it through.
    QCOMPARE(Sent->count(), 2);
}

void TDvcParamsModelTest::setParamValueByKey()
{
    // The editor names list nodes by their key, inside their one-row group.
    const QModelIndex User = row(QStringLiteral("4Users/1User"));
    texts(User);
    answer(QStringLiteral("UFL-0"), QStringLiteral("0"));
    Sent->clear();
    // The row is the whole user, and the key picks the child 3Faults inside it. The value 3 sets
    // both bits of that list.
    QVERIFY(Model->SetParamValue(User, QStringLiteral("3"), QStringLiteral("3Faults")));
    QCOMPARE(Sent->count(), 1);
    QCOMPARE(sentAt(*Sent, 0).Prm, QStringLiteral("UFL-0"));
    QCOMPARE(sentAt(*Sent, 0).Value, QStringLiteral("3"));
    QCOMPARE(node(QStringLiteral("UFL-0"))->Value, QStringLiteral("3"));

    // A list row edited on its own names itself.
    const QModelIndex Ext = row(QStringLiteral("1Sensors/4ZoneExtender"));
    QVERIFY(Model->SetParamValue(Ext, QStringLiteral("1,0,0,0"), QStringLiteral("4ZoneExtender")));
    QCOMPARE(sentAt(*Sent, 1).Prm, QStringLiteral("EXT"));
    QCOMPARE(sentAt(*Sent, 1).Value, QStringLiteral("1,0,0,0"));

    // An unknown key must not fall back to another child of the row; the call is refused and
    // nothing is sent.
    QVERIFY(!Model->SetParamValue(User, QStringLiteral("1"), QStringLiteral("9Missing")));
    QCOMPARE(Sent->count(), 2);
}

// Every refused write returns false and leaves the spy empty, so a caller can tell it from a write
// that was skipped as equal, which returns true.
void TDvcParamsModelTest::setParamValueRefusals()
{
    const QModelIndex Cold = row(QStringLiteral("1Sensors/3Cold"));
    QVERIFY(!Model->SetParamValue(QModelIndex(), QStringLiteral("1"), QString()));
    QVERIFY(!Model->SetParamValueByCmd(QStringLiteral("XXX-1"), QStringLiteral("1")));
    // Values that carry no value of their own, live values, and frame-breaking text.
    QVERIFY(!Model->SetParamValue(row(QStringLiteral("1Sensors/1Zones/Zone#1")), QStringLiteral("1"), QString()));
    QVERIFY(!Model->SetParamValue(row(QStringLiteral("1Sensors")), QStringLiteral("1"), QString()));
    QVERIFY(!Model->SetParamValue(row(QStringLiteral("1Sensors/5Live")), QStringLiteral("1"), QString()));
    QVERIFY(!Model->SetParamValue(Cold, QStringLiteral("1\r#W KEY \"0\""), QString()));
    QCOMPARE(Sent->count(), 0);

    // An index kept across a reload is refused, not followed.
    const QPersistentModelIndex Kept(Cold);
    // A persistent index is cleared by the reset, but a plain copy keeps its old row and pointer
    // and can't tell that the tree has gone.
    const QModelIndex Stale = Cold;
    Model->LoadSchemaFromFile(DvcModel::Ramsel, fixture("model-tree.ini"));
    QVERIFY(!Kept.isValid());
    // The model has to recognise the old index before using the node pointer in it, since that
    // node was dropped with the previous tree.
    QVERIFY(!Model->SetParamValue(Stale, QStringLiteral("1"), QString()));

    Model->LoadSchema(DvcModel::None);
    QVERIFY(!Model->SetParamValueByCmd(QStringLiteral("WDT-1"), QStringLiteral("1")));
    QCOMPARE(Sent->count(), 0);
}

// A live value is read again each period for the row shown last. The next read goes out only after
// the reply to the previous one, and a change to another row moves or stops the refresh.
void TDvcParamsModelTest::reReadFollowsLastRow()
{
    const QModelIndex Termo = row(QStringLiteral("1Sensors/2TermoSensors/TermoSensor#101"));
    texts(Termo);
    QCOMPARE(prms(*Sent), (QStringList{QStringLiteral("TMA-101"), QStringLiteral("TMC-101"), QStringLiteral("TMD-101")}));
    // Of the three values read for the row only the temperature is live, so that node is the one
    // being watched.
    QCOMPARE(Model->Watched(), node(QStringLiteral("TMD-101")));
    QVERIFY(Model->IsReReading());

    // While the read is outstanding the timer sends nothing more.
    QTest::qWait(kShortReReadMs * 4);
    // Four periods have passed, and there are still just the three first reads: a slow device
    // doesn't collect a queue of repeated requests.
    QCOMPARE(Sent->count(), 3);

    answer(QStringLiteral("TMD-101"), QStringLiteral("\"+21\""));
    QVERIFY(Sent->wait(kWaitMs));
    QCOMPARE(sentAt(*Sent, 3).Prm, QStringLiteral("TMD-101"));
    // Refreshing differs from Requested in that there is an old value to show, so the row keeps
    // +21 and doesn't fall back to the waiting text.
    QCOMPARE(node(QStringLiteral("TMD-101"))->State, int(Refreshing));
    QCOMPARE(texts(Termo).last(), QStringLiteral("+21"));
    answer(QStringLiteral("TMD-101"), QStringLiteral("\"+22\""));
    QVERIFY(Sent->wait(kWaitMs));
    // The fifth command, after three first reads and one re-read: each reply opens the way for the
    // next period.
    QCOMPARE(prms(*Sent).mid(4).first(), QStringLiteral("TMD-101"));

    // A failed live value is re-read as well.
    Model->OnCmdResult(reply(QStringLiteral("W"), QStringLiteral("TMD-101"), QString(), DvcErr::Busy));
    QCOMPARE(node(QStringLiteral("TMD-101"))->State, int(Failed));
    const int Before = Sent->count();
    QVERIFY(Sent->wait(kWaitMs));
    QCOMPARE(sentAt(*Sent, Before).Prm, QStringLiteral("TMD-101"));
    // After a failure there is no good value to keep on show, so the node goes back to Requested
    // and not to Refreshing.
    QCOMPARE(node(QStringLiteral("TMD-101"))->State, int(Requested));

    // A live value that is a row of its own.
    texts(row(QStringLiteral("1Sensors/5Live")));
    // Here the live node is the row itself and not a child of a group; the watch moves to it from
    // the temperature.
    QCOMPARE(Model->Watched(), node(QStringLiteral("VLT")));

    // Asking for a row without a live value stops the refresh.
    texts(row(QStringLiteral("1Sensors/3Cold")));
    QVERIFY(!Model->IsReReading());
    QCOMPARE(Model->Watched(), nullptr);
    answer(QStringLiteral("TMD-101"), QStringLiteral("\"+23\""));
    // Counted after a late reply for the old node has come in. Such a reply must not start the
    // refresh again, which the five quiet periods below confirm.
    const int After = Sent->count();
    QTest::qWait(kShortReReadMs * 5);
    QCOMPARE(Sent->count(), After);
}

// Compares with otherReadErrorsKeepWaiting(): the same timeout has another effect once a value has
// been read.
void TDvcParamsModelTest::failedReReadKeepsRefreshing()
{
    // A re-read lost on the link must not freeze the live value: the old value stays on
    // show and the next period asks again.
    const QModelIndex Termo = row(QStringLiteral("1Sensors/2TermoSensors/TermoSensor#101"));
    texts(Termo);
    answer(QStringLiteral("TMD-101"), QStringLiteral("\"+21\""));
    QVERIFY(Sent->wait(kWaitMs));
    QCOMPARE(node(QStringLiteral("TMD-101"))->State, int(Refreshing));
    const int Before = Sent->count();
    Model->OnCmdResult(reply(QStringLiteral("R"), QStringLiteral("TMD-101"), QString(), LinkErr::TimeOut));
    // The error takes the node from Refreshing back to Valid. If it stayed in Refreshing, the
    // timer would go on waiting for a reply that is lost.
    QCOMPARE(node(QStringLiteral("TMD-101"))->State, int(Valid));
    QCOMPARE(texts(Termo).last(), QStringLiteral("+21"));
    QVERIFY(Sent->wait(kWaitMs));
    QCOMPARE(sentAt(*Sent, Before).Prm, QStringLiteral("TMD-101"));
}

// The suffix of a name can be part of the code in the schema, as with NAU-0 and NAU-1 in two
// different folders, or come from the instance, as with ZBR-5 in Zone#5. An empty node name means
// that nothing may be found.
void TDvcParamsModelTest::findByCmd_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("nodeName");
    QTest::addColumn<QString>("parentName");
    QTest::newRow("suffix Ethernet") << "NAU-0" << "1Use" << "1Ethernet";
    QTest::newRow("suffix WiFi") << "NAU-1" << "1Use" << "2WiFi";
    QTest::newRow("suffix water") << "WDT-1" << "3Cold" << "1Sensors";
    QTest::newRow("zone 5") << "ZBR-5" << "1Border" << "Zone#5";
    QTest::newRow("relay 0") << "RMB-0" << "1Mode" << "Relay#0";
    // Here the instance is the node with the command itself, while in ZBR-5 it is the parent that
    // carries the number.
    QTest::newRow("leaf instance") << "SRE-2" << "Server#2" << "3Servers";
    QTest::newRow("thermo 102") << "TMD-102" << "TempValue" << "TermoSensor#102";
    QTest::newRow("installer") << "UKF-0" << "5EKey" << "1User";
    QTest::newRow("plain") << "EXT" << "4ZoneExtender" << "1Sensors";
    // The fixture has five zones, so the first number past the end must not be found.
    QTest::newRow("no such instance") << "ZBR-6" << "" << "";
    QTest::newRow("code without its instance") << "ZBR" << "" << "";
    QTest::newRow("suffix on a suffix") << "NAU-1-1" << "" << "";
    QTest::newRow("empty") << "" << "" << "";
}

// Looks up each name and then builds the name from the node again; both directions must agree,
// because replies are matched by the name that was sent.
void TDvcParamsModelTest::findByCmd()
{
    QFETCH(QString, name);
    QFETCH(QString, nodeName);
    QFETCH(QString, parentName);
    const TParamNode *N = Model->FindByCmd(name);
    if (nodeName.isEmpty()) {
        QCOMPARE(N, nullptr);
        return;
    }
    QVERIFY(N);
    QCOMPARE(N->Name, nodeName);
    QCOMPARE(N->Parent->Name, parentName);
    QCOMPARE(CommandName(*N), name);
}

// The session ends with "S" if something was written and with "D" if not. The spy is never cleared
// here, so the indexes run on: D, W, S, D.
void TDvcParamsModelTest::closeSession()
{
    Model->CloseSession();
    QCOMPARE(Sent->count(), 1);
    QCOMPARE(sentAt(*Sent, 0).Cmd, QStringLiteral("D"));
    QVERIFY(sentAt(*Sent, 0).Prm.isEmpty());

    QVERIFY(Model->SetParamValueByCmd(QStringLiteral("WDT-1"), QStringLiteral("3")));
    Model->CloseSession();
    // Index 2, because the write of WDT-1 took index 1. The command that closes the session refers
    // to no parameter, so number and CharId stay 0.
    QCOMPARE(sentAt(*Sent, 2).Cmd, QStringLiteral("S"));
    QCOMPARE(sentAt(*Sent, 2).Number, 0);
    QCOMPARE(sentAt(*Sent, 2).CharId, 0);

    // The next schema starts a session with nothing written; no device, nothing to close.
    Model->LoadSchemaFromFile(DvcModel::Ramsel, fixture("model-tree.ini"));
    Model->CloseSession();
    QCOMPARE(sentAt(*Sent, 3).Cmd, QStringLiteral("D"));
    Model->LoadSchema(DvcModel::None);
    Model->CloseSession();
    // Still four commands: with no device loaded the last call sent nothing.
    QCOMPARE(Sent->count(), 4);

    // Closing stops the refresh of a live value.
    Model->LoadSchemaFromFile(DvcModel::Ramsel, fixture("model-tree.ini"));
    texts(row(QStringLiteral("1Sensors/5Live")));
    QVERIFY(Model->IsReReading());
    Model->CloseSession();
    QVERIFY(!Model->IsReReading());
    // Without this the timer would go on sending reads into a session that has been closed.
    QCOMPARE(Model->Watched(), nullptr);
}

// Loads a new schema while a live value is being refreshed. The timer, the watched node and all
// states must start afresh, since the watched pointer belongs to the old tree.
void TDvcParamsModelTest::loadSchemaResetsState()
{
    QSignalSpy Reset(Model.get(), &QAbstractItemModel::modelReset);
    texts(row(QStringLiteral("1Sensors/5Live")));
    QVERIFY(Model->IsReReading());
    Model->LoadSchemaFromFile(DvcModel::TivorII, fixture("model-tree.ini"));
    // The whole change of trees is one reset, so a view rebuilds itself once.
    QCOMPARE(Reset.count(), 1);
    QCOMPARE(Model->DvcType(), int(DvcModel::TivorII));
    QVERIFY(!Model->IsReReading());
    QCOMPARE(Model->Watched(), nullptr);
    // The same node name exists in the new tree, but the request made before the reload is not
    // carried over to it.
    QCOMPARE(node(QStringLiteral("VLT"))->State, int(NotRead));

    Model->LoadSchema(DvcModel::None);
    QCOMPARE(Model->DvcType(), 0);
    QCOMPARE(Model->rowCount(), 0);
    QVERIFY(Model->RootNode().Children.isEmpty());
    // A type with no schema leaves an empty model, just as None does.
    Model->LoadSchema(42);
    QCOMPARE(Model->rowCount(), 0);
}

// Builds the items for the editor from each kind of node and checks the fields by which an edited
// value finds its way back: NodeKey for a child of a group, GroupKey for an element of a list.
void TDvcParamsModelTest::editItems()
{
    // A one-row group: every child in order, buttons included, each with its kind.
    const QModelIndex Zone = row(QStringLiteral("1Sensors/1Zones/Zone#2"));
    texts(Zone);
    answer(QStringLiteral("ZBR-2"), QStringLiteral("2"));
    QList<TParamEditItem> Items = editItems(Zone);
    QCOMPARE(Items.size(), 4);
    QCOMPARE(Items.at(0).EditKind, EditKind::Choice);
    QCOMPARE(Items.at(0).Label, QStringLiteral("Тип"));
    // The editor gets the raw value 2, not the caption shown in the row; the captions to choose
    // from are in Items.
    QCOMPARE(Items.at(0).Value, QStringLiteral("2"));
    QCOMPARE(Items.at(0).Items.size(), 4);
    QCOMPARE(Items.at(0).NodeKey, QStringLiteral("1Border"));
    // The code stands here without the number of the instance, although the command itself is
    // ZBR-2.
    QCOMPARE(Items.at(0).USBName, QStringLiteral("ZBR"));
    QVERIFY(Items.at(0).GroupKey.isEmpty());
    QCOMPARE(Items.at(1).EditKind, EditKind::Text);
    QCOMPARE(Items.at(1).MaxLen, 16);
    QCOMPARE(Items.at(2).EditKind, EditKind::BoundRadioSensor);
    QCOMPARE(Items.at(3).EditKind, EditKind::BoundKey);

    // A list: its header, then one item per value, named by the list.
    const QModelIndex Ext = row(QStringLiteral("1Sensors/4ZoneExtender"));
    texts(Ext);
    answer(QStringLiteral("EXT"), QStringLiteral("1,0,1,0"));
    Items = editItems(Ext);
    // One header and four values. An element of a list can't be written alone, so the header holds
    // the key of the node and each element only refers to the list.
    QCOMPARE(Items.size(), 5);
    QCOMPARE(Items.at(0).EditKind, EditKind::ListHeader);
    QCOMPARE(Items.at(0).NodeKey, QStringLiteral("4ZoneExtender"));
    QCOMPARE(Items.at(0).Flags, quint32(UseSwitch));
    QCOMPARE(Items.at(1).EditKind, EditKind::Switch);
    QCOMPARE(Items.at(1).Label, QStringLiteral("Расширитель 1"));
    QCOMPARE(Items.at(1).Value, QStringLiteral("1"));
    QCOMPARE(Items.at(2).Value, QStringLiteral("0"));
    QCOMPARE(Items.at(4).GroupKey, QStringLiteral("4ZoneExtender"));
    QVERIFY(Items.at(4).NodeKey.isEmpty());

    // A list of numbers carries its limits to each number.
    const QModelIndex Tsn = row(QStringLiteral("2Link/7TrustedSN"));
    texts(Tsn);
    answer(QStringLiteral("TSN"), QStringLiteral("0,123,0"));
    Items = editItems(Tsn);
    QCOMPARE(Items.size(), 4);
    QCOMPARE(Items.at(1).EditKind, EditKind::Number);
    // The limit belongs to the list in the schema and is copied to each number: 16777215 is the
    // largest value of 24 bits.
    QCOMPARE(Items.at(1).MaxVal, 16777215);
    QVERIFY(Items.at(1).Label.isEmpty());
    QCOMPARE(Items.at(2).Value, QStringLiteral("123"));

    // A bit list: its header marked, one switch per element from the bits of the value.
    const QModelIndex Fault = row(QStringLiteral("2Link/6NoLinkFault"));
    texts(Fault);
    answer(QStringLiteral("M23"), QStringLiteral("5"));
    // The elements follow from the schema and not from the reply, so one number gives a header and
    // four switches.
    Items = editItems(Fault);
    QCOMPARE(Items.size(), 5);
    QCOMPARE(Items.at(0).EditKind, EditKind::ListHeader);
    QVERIFY(Items.at(0).HasFlag(ListHeader));
    QCOMPARE(Items.at(0).Hint, QStringLiteral("&nbsp; Передача отказов"));
    QStringList Values;
    // Starts at 1 to pass over the header, which is the only item with the ListHeader flag.
    for (int I = 1; I < Items.size(); ++I) {
        QCOMPARE(Items.at(I).EditKind, EditKind::Switch);
        QVERIFY(!Items.at(I).HasFlag(ListHeader));
        QCOMPARE(Items.at(I).GroupKey, QStringLiteral("6NoLinkFault"));
        QCOMPARE(Items.at(I).Items.size(), 2);
        Values << Items.at(I).Value;
    }
    // The reply 5 is 101 in binary. The lowest bit belongs to the first switch, so the switches
    // read 1, 0, 1, 0.
    QCOMPARE(Values, (QStringList{QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("0")}));
    QCOMPARE(Items.at(2).Label, QStringLiteral("Отказ GPRS"));

    // A leaf instance is captioned with its number.
    Items = editItems(row(QStringLiteral("2Link/3Servers/Server#2")));
    // No reply was given for this row: the items come from the schema and can be built before the
    // value has arrived.
    QCOMPARE(Items.size(), 1);
    QCOMPARE(Items.at(0).EditKind, EditKind::Address);
    QCOMPARE(Items.at(0).Label, QStringLiteral("Адрес сервера 2"));
    QCOMPARE(Items.at(0).NodeKey, QStringLiteral("Server#2"));

    // Buttons and other kinds.
    Items = editItems(row(QStringLiteral("2Link/2WiFi")));
    QCOMPARE(Items.size(), 2);
    QCOMPARE(Items.at(0).EditKind, EditKind::Switch);
    QCOMPARE(Items.at(1).EditKind, EditKind::WiFiButton);
    Items = editItems(row(QStringLiteral("1Sensors/2TermoSensors/TermoSensor#101")));
    QCOMPARE(Items.at(1).EditKind, EditKind::BoundThermo);
    QVERIFY(Items.at(2).HasFlag(OnlyRead));
    Items = editItems(row(QStringLiteral("4Users/1User")));
    QCOMPARE(Items.size(), 6); // name, parts, bit-list header and two switches, key
    QCOMPARE(Items.at(1).EditKind, EditKind::BitSet);
    QCOMPARE(Items.at(1).Elements.size(), 6);
    QCOMPARE(Items.at(5).EditKind, EditKind::BoundKey);
    // Unlike ZBR above, the -0 stays in the name, because it is part of the code and not the
    // number of an instance.
    QCOMPARE(Items.at(5).USBName, QStringLiteral("UKF-0"));
    QCOMPARE(editItems(row(QStringLiteral("2Link/8MAC"))).at(0).EditKind, EditKind::Mac);
    QCOMPARE(editItems(row(QStringLiteral("2Link/4Phone#2"))).at(0).EditKind, EditKind::Phone);
    QCOMPARE(editItems(row(QStringLiteral("2Link/4Phone#2"))).at(0).Label, QStringLiteral("Телефон ПЦО 2"));
    const TParamEditItem Balance = editItems(row(QStringLiteral("9Nemba"))).at(1);
    QCOMPARE(Balance.Flags, quint32(ZeroAsNo | Multi10 | UseSlider));
    QCOMPARE(Balance.MaxVal, 255);
    // A folder has no value of its own and offers nothing to edit, even though there are editable
    // rows below it.
    QVERIFY(editItems(row(QStringLiteral("1Sensors"))).isEmpty());
}

// An empty label means that the caption is not compared for that row, not that it has to be empty.
void TDvcParamsModelTest::editItemsOfBuiltInSchemas_data()
{
    QTest::addColumn<int>("dvcType");
    QTest::addColumn<QString>("cmd");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("label");
    QTest::newRow("Ramsel server 2") << int(DvcModel::Ramsel) << "SRE-2" << EditKind::Address << "Адрес сервера 2";
    QTest::newRow("Pelkan key") << int(DvcModel::Pelkan) << "UKF-7" << EditKind::BoundKey << "";
    QTest::newRow("Pelkan radio sensor") << int(DvcModel::Pelkan) << "ZSN-12" << EditKind::BoundRadioSensor << "";
    QTest::newRow("Pelkan thermo code") << int(DvcModel::Pelkan) << "TMC-201" << EditKind::BoundThermo << "";
    QTest::newRow("Tivor MAC") << int(DvcModel::TivorII) << "I03" << EditKind::Mac << "";
    QTest::newRow("Nemba switch") << int(DvcModel::NembaIII) << "G15" << EditKind::Switch << "";
}

// Checks the kind of editor chosen for nodes of the real schemas, where the fixture can't show
// whether an entry is marked as intended.
void TDvcParamsModelTest::editItemsOfBuiltInSchemas()
{
    QFETCH(int, dvcType);
    QFETCH(QString, cmd);
    QFETCH(int, kind);
    QFETCH(QString, label);
    Model->LoadSchema(dvcType);
    const TParamNode *N = Model->FindByCmd(cmd);
    QVERIFY2(N, qPrintable(cmd));
    // Called for the node itself and not through the row, so a child of a one-row group gives just
    // its own item.
    const QList<TParamEditItem> Items = ParamEditItems(*N);
    QCOMPARE(Items.size(), 1);
    QCOMPARE(Items.at(0).EditKind, kind);
    if (!label.isEmpty())
        QCOMPARE(Items.at(0).Label, label);

    // The WiFi networks button of the Pelkan, and the reads of a whole zone row.
    if (dvcType == DvcModel::Pelkan && kind == EditKind::BoundRadioSensor) {
        // ZSN-12 has no row of its own; the row that reads it is its parent, the zone.
        const QModelIndex Zone = Model->IndexOf(N->Parent);
        Sent->clear();
        texts(Zone);
        QVERIFY(prms(*Sent).contains(QStringLiteral("ZSN-12")));
        QVERIFY(prms(*Sent).contains(QStringLiteral("ZBR-12")));
        // Every read must carry the number of this zone. A name with another ending would fetch a
        // value that belongs to a different row.
        for (const QString &P : prms(*Sent))
            QVERIFY2(P.endsWith(QStringLiteral("-12")), qPrintable(P));
    }
}

// The instance column is empty where the suffix is part of the code. UNA-0 and UNA-40 look alike,
// but only the second takes its number from an instance.
void TDvcParamsModelTest::findByCmdInBuiltInSchemas_data()
{
    QTest::addColumn<int>("dvcType");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("instance");
    QTest::newRow("Ramsel NAU-1") << int(DvcModel::Ramsel) << "NAU-1" << "";
    QTest::newRow("Ramsel NAU-0") << int(DvcModel::Ramsel) << "NAU-0" << "";
    QTest::newRow("Ramsel WDT-1") << int(DvcModel::Ramsel) << "WDT-1" << "";
    QTest::newRow("Ramsel ZBR-5") << int(DvcModel::Ramsel) << "ZBR-5" << "5";
    QTest::newRow("Ramsel RMB-0") << int(DvcModel::Ramsel) << "RMB-0" << "0";
    QTest::newRow("Ramsel UNA-0") << int(DvcModel::Ramsel) << "UNA-0" << "";
    QTest::newRow("Ramsel UNA-40") << int(DvcModel::Ramsel) << "UNA-40" << "40";
    QTest::newRow("Ramsel TMA-101") << int(DvcModel::Ramsel) << "TMA-101" << "101";
    QTest::newRow("Pelkan ZBR-169") << int(DvcModel::Pelkan) << "ZBR-169" << "169";
    QTest::newRow("Pelkan RMB-16") << int(DvcModel::Pelkan) << "RMB-16" << "16";
    QTest::newRow("Pelkan KWM") << int(DvcModel::Pelkan) << "KWM" << "";
    QTest::newRow("Tivor I01") << int(DvcModel::TivorII) << "I01" << "";
    QTest::newRow("Nemba X01-2") << int(DvcModel::NembaIII) << "X01-2" << "2";
}

// Repeats the lookup and the way back to the name on the real schemas, and then sends a reply
// through the same lookup.
void TDvcParamsModelTest::findByCmdInBuiltInSchemas()
{
    QFETCH(int, dvcType);
    QFETCH(QString, name);
    QFETCH(QString, instance);
    Model->LoadSchema(dvcType);
    const TParamNode *N = Model->FindByCmd(name);
    QVERIFY2(N, qPrintable(name));
    QCOMPARE(CommandName(*N), name);
    QCOMPARE(InstanceNumber(*N), instance);
    // A further suffix must lead to no match; the search may not drop it and settle for the node
    // just found.
    QVERIFY(!Model->FindByCmd(name + QStringLiteral("-1")));

    // A read reply finds its node and shows in the row.
    answer(name, QStringLiteral("1"));
    // The value was never asked for, yet the reply is accepted: a node takes a read reply in the
    // NotRead state too.
    QCOMPARE(N->State, int(Valid));
    // Exactly one refresh since init(), so loading the second schema raised none.
    QCOMPARE(Refreshed->count(), 1);
}

// Looks at two special rows of the built-in Pelkan schema: a button without any value, and a
// sensor with a live one.
void TDvcParamsModelTest::builtInPelkanRows()
{
    Model->LoadSchema(DvcModel::Pelkan);
    const QModelIndex Nets = row(QStringLiteral("2Link/05WiFi/7Nets"));
    QVERIFY(Nets.isValid());
    QCOMPARE(Model->data(Nets, Qt::DisplayRole).toString(), QStringLiteral("Сети WiFi"));
    QVERIFY(texts(Nets).isEmpty());
    // The row has nothing to ask the device for, so its texts are empty and not the waiting text.
    QCOMPARE(Sent->count(), 0);
    // Nothing is ever read for the button, so its row opens at once.
    QVERIFY(Model->data(Nets, ReadyRole).toBool());
    const QList<TParamEditItem> Items = editItems(Nets);
    QCOMPARE(Items.size(), 1);
    QCOMPARE(Items.at(0).EditKind, EditKind::WiFiButton);

    // A thermo sensor row refreshes its live temperature.
    const QModelIndex Termo = row(QStringLiteral("1Sensors/2TermoSensors/TermoSensor#201"));
    QVERIFY(Termo.isValid());
    texts(Termo);
    QVERIFY(prms(*Sent).contains(QStringLiteral("TMC-201"))); // bound codes are read too
    // The watch is set by the request for the texts, before a single reply has arrived.
    QCOMPARE(Model->Watched(), Model->FindByCmd(QStringLiteral("TMD-201")));
    QVERIFY(Model->IsReReading());
}

// The models need only an event loop for timers and signals, so a QCoreApplication is enough and
// the tests run without a display.
QTEST_GUILESS_MAIN(TDvcParamsModelTest)
#include "tst_dvcparamsmodel.moc"
