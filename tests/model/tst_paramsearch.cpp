// Finding rows of the parameter tree by caption and shown value.

#include "link/LinkTypes.h"
#include "model/DvcParamsModel.h"
#include "model/ParamSearch.h"

#include <QtTest>

namespace {

// Keeps order and duplicates, so an index found in this list is also the index of that hit in
// Hits; queries() depends on it.
QStringList paths(const QList<TSearchHit> &Hits)
{
    QStringList P;
    for (const TSearchHit &H : Hits)
        P << H.Path;
    return P;
}

} // namespace

// The tests share one model, filled once in initTestCase, and search its tree without loading or
// answering anything more, so they can run in whatever order.
class TestParamSearch : public QObject {
    Q_OBJECT

    TDvcParamsModel Model;

    /// The values of a one-row group arrive as the device would send them.
    void answerRow(const QString &Number, const QStringList &NameValues)
    {
        // NameValues alternates code and value; testing i + 1 drops a code left without a value.
        // With Number "7" the pair "ZNM", "\"Склад Восточный\"" becomes the answer to an "R"
        // command named "ZNM-7", quotes included.
        for (int i = 0; i + 1 < NameValues.size(); i += 2) {
            TCmdData C(QStringLiteral("R"), NameValues.at(i) + QLatin1Char('-') + Number);
            C.Answer = NameValues.at(i + 1);
            Model.OnCmdResult(C);
        }
    }

private slots:
    void initTestCase()
    {
        // The tree has to exist before the answers are fed in, since they are matched to its rows
        // by command name.
        Model.LoadSchema(DvcModel::Pelkan);
        // Zone 7 has been looked at: its values are on show.
        answerRow(QStringLiteral("7"), {QStringLiteral("ZBR"), QStringLiteral("0"), QStringLiteral("ZIO"),
                                        QStringLiteral("0"), QStringLiteral("ZMD"), QStringLiteral("0"),
                                        QStringLiteral("ZAC"), QStringLiteral("0"), QStringLiteral("ZAN"),
                                        QStringLiteral("0"), QStringLiteral("ZPR"), QStringLiteral("1"),
                                        QStringLiteral("ZNM"), QStringLiteral("\"Склад Восточный\""),
                                        QStringLiteral("ZSN"), QStringLiteral("0")});
        // "ZNM-7" is a value inside the zone row, so its parent is the row asked about. Checking
        // readiness here makes an incomplete set of answers fail in the set-up and not in the "a
        // read value" case.
        QVERIFY(Model.data(Model.IndexOf(Model.FindByCmd(QStringLiteral("ZNM-7"))->Parent), ReadyRole).toBool());
    }

    void queries_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("path");  ///< a row that must be found (empty: nothing is)
        QTest::addColumn<QString>("value"); ///< the value it is found by (empty: its caption)
        QTest::newRow("part of a caption") << QStringLiteral("она 5") << QStringLiteral("Датчики › Зоны охраны › Зона 5")
                                           << QString();
        // The answer came in quotes, but the hit must carry the bare text; the lower-case fragment
        // also has to match the capital letter.
        QTest::newRow("a read value") << QStringLiteral("восточн") << QStringLiteral("Датчики › Зоны охраны › Зона 7")
                                      << QStringLiteral("Склад Восточный");
        QTest::newRow("Cyrillic in another case") << QStringLiteral("ЗОНЫ ОХРАНЫ")
                                                  << QStringLiteral("Датчики › Зоны охраны") << QString();
        QTest::newRow("blanks around") << QStringLiteral("  Термодатчик 203 ")
                                       << QStringLiteral("Датчики › Термодатчики › Термодатчик 203") << QString();
        QTest::newRow("collapsed, never read") << QStringLiteral("приемника")
                                               << QStringLiteral("Связь › Протокол SIA DC-09 › Номер приемника")
                                               << QString();
        QTest::newRow("nothing found") << QStringLiteral("Эльбрус") << QString() << QString();
        // Three blanks must count as no query: taken as an empty pattern, they could match a great
        // many captions.
        QTest::newRow("empty query") << QStringLiteral("   ") << QString() << QString();
        // An unread row shows "Запрос...": that is no value of the device.
        QTest::newRow("placeholder of unread rows") << QStringLiteral("Запрос...") << QString() << QString();
    }
    void queries()
    {
        QFETCH(QString, query);
        QFETCH(QString, path);
        QFETCH(QString, value);
        const QList<TSearchHit> Hits = FindParams(Model.RootNode(), query);
        if (path.isEmpty()) {
            QCOMPARE(paths(Hits), QStringList());
            return;
        }
        // The expected row may stand among other hits, so it is looked up by path and not taken as
        // the first one.
        const int At = paths(Hits).indexOf(path);
        QVERIFY2(At >= 0, qPrintable(paths(Hits).mid(0, 10).join(QLatin1String(" | "))));
        QCOMPARE(Hits.at(At).Value, value);
        QVERIFY(Model.IndexOf(Hits.at(At).Row).isValid());
    }

    void hitsComeInTreeOrderAndNameRowsOnly()
    {
        const QList<TSearchHit> Hits = FindParams(Model.RootNode(), QStringLiteral("Зона 1"));
        QVERIFY(Hits.size() >= 2);
        QCOMPARE(Hits.first().Path, QStringLiteral("Датчики › Зоны охраны › Зона 1"));
        // A value inside a zone has a GroupVal row as its parent, so a hit on such a value instead
        // of its row would fail here.
        for (const TSearchHit &H : Hits) {
            // Every hit is a row of the tree view: its parent is a folder.
            QCOMPARE(H.Row->Parent->Type, int(Group));
        }
        // "Зона 10" comes after "Зона 1".
        QVERIFY(paths(Hits).indexOf(QStringLiteral("Датчики › Зоны охраны › Зона 10"))
                > paths(Hits).indexOf(QStringLiteral("Датчики › Зоны охраны › Зона 1")));
    }

    void searchSendsNothing()
    {
        int Sent = 0;
        // The lambda holds a reference to the local Sent while Model outlives this function, hence
        // the explicit disconnect before returning.
        auto C = connect(&Model, &TDvcParamsModel::SignSendCmd, this, [&Sent] { ++Sent; });
        FindParams(Model.RootNode(), QStringLiteral("а"));
        disconnect(C);
        QCOMPARE(Sent, 0);
    }
};

QTEST_GUILESS_MAIN(TestParamSearch)
#include "tst_paramsearch.moc"
