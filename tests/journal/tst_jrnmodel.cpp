// Journal records as the device sends them, decoded, and the journal model that lists them.
#include "journal/JrnModel.h"
#include "journal/JrnRecord.h"
#include "link/LinkTypes.h"
#include "link/MetaTypes.h"
#include "model/DvcParamsModel.h"
#include "tests/journal/JrnFixtures.h"

#include <QSignalSpy>
#include <QtTest>

#include <ctime>

#include <memory>

namespace {

using namespace JrnFixtures;

QVariantList row(const TJrnModel &M, int Row)
{
    return RowOf(M, Row);
}

QString tagOf(const TJrnModel &M, int Row)
{
    // value(5) on the empty list of a missing row gives an invalid variant, so the tag reads as an
    // empty string and the comparison fails without a crash.
    return row(M, Row).value(5).toString();
}

} // namespace

// Replies go straight into OnCmdResult, with no link or event loop between, so their effect can be
// checked on the next line. Busy is set by hand where a test needs a request that is still waiting
// for its answer.
class TestJrnModel : public QObject {
    Q_OBJECT

    std::unique_ptr<TDvcParamsModel> Params;
    std::unique_ptr<TJrnModel> Model;

    // The loaded schema sets the device type, which decides whether the model lists a journal
    // reply. The model is handed no pointer to Params.
    void connectType(int DvcType) { Params->LoadSchema(DvcType); }
    void reply(const QString &Answer, int Error = 0) { Model->OnCmdResult(JournalReply(Answer, Error)); }

private slots:
    void initTestCase() { RegisterMetaTypes(); }

    void init()
    {
        // Both objects are made anew for each test and data row, so no journal or device type
        // carries over. The schema is loaded before the model exists.
        Params = std::make_unique<TDvcParamsModel>();
        connectType(DvcModel::TivorII);
        Model = std::make_unique<TJrnModel>();
    }

    void cleanup()
    {
        Model.reset();
        Params.reset();
    }

    // A record is date, time, main channel and additional channel, parted by single blanks, then
    // an optional SMS block, the tag and the event text. Decode has no failure result: what it
    // cannot read becomes an invalid time, "Нет" for a channel or an empty string.
    void decodesRecord_data()
    {
        QTest::addColumn<QString>("Text");
        QTest::addColumn<QDateTime>("Time");
        QTest::addColumn<QString>("Main");
        QTest::addColumn<QString>("Add");
        QTest::addColumn<QString>("Sms");
        QTest::addColumn<QString>("Tag");
        QTest::addColumn<QString>("Event");

        const auto utc = [](int Y, int Mo, int D, int H, int Mi, int S) {
            return QDateTime(QDate(Y, Mo, D), QTime(H, Mi, S), Qt::UTC);
        };
        // The SMS block is "S" and three positions, one for each phone. In "S1 3" the middle
        // position is blank, so phones 1 and 3 were used; splitting the block at blanks would
        // break it.
        QTest::newRow("SMS phones 1 and 3") << kFirst << utc(2023, 2, 1, 10, 0, 0) << "Тлф" << "..." << "1,3"
                                            << "E130" << "Тревога зона 5";
        // Without an SMS block the phones stay empty, which differs from the "Нет" of a block that
        // names no phone. The only word left is the tag, so the event text is empty.
        QTest::newRow("no SMS block") << kSecond << utc(2023, 2, 2, 11, 30, 15) << "GPRS" << "Пропущ." << ""
                                      << "Снятие" << "";
        // Three of the four blanks after "S" are the phone positions and the fourth parts the
        // block from the tag.
        QTest::newRow("SMS block sent to none") << kThird << utc(2023, 2, 3, 8, 0, 0) << "Ethernet" << "GSM"
                                                << "Нет" << "E401" << "Взятие пользователь 2";
        // Two-digit years belong to 2000 to 2099, so 99 is 2099. The channel "!err" is recognised
        // although it does not begin with "x"; the unknown "*xyz" gives "Нет".
        QTest::newRow("all three phones") << "31-12-99 23:59:59 !err *xyz S123 E1 Текст" << utc(2099, 12, 31, 23, 59, 59)
                                          << "Ошибка" << "Нет" << "1,2,3" << "E1" << "Текст";
        QTest::newRow("tokens are case-sensitive") << "01-01-00 00:00:00 xGPR xNEW E2" << utc(2000, 1, 1, 0, 0, 0)
                                                   << "Нет" << "Нет" << "" << "E2" << "";
        QTest::newRow("white space runs simplified") << "05-06-24 12:00:00 xgsm xnew   E3   Пожар    зона\t1  "
                                                     << utc(2024, 6, 5, 12, 0, 0) << "GSM" << "..." << "" << "E3"
                                                     << "Пожар зона 1";
        // "S12" has two positions after the "S" instead of three, so it is no SMS block and is
        // kept whole as the tag.
        QTest::newRow("S that is too short is the tag") << "05-06-24 12:00:00 xgsm xnew S12"
                                                        << utc(2024, 6, 5, 12, 0, 0) << "GSM" << "..." << "" << "S12"
                                                        << "";
        // A date that is not in the calendar costs the record its time alone; the channels, tag
        // and text are still decoded.
        QTest::newRow("no calendar day") << "31-02-23 10:00:00 xphn xnew E5 Текст" << QDateTime() << "Тлф" << "..."
                                         << "" << "E5" << "Текст";
        QTest::newRow("no such hour") << "01-02-23 25:00:00 xphn xnew E5" << QDateTime() << "Тлф" << "..." << ""
                                      << "E5" << "";
        // Each blank ends a field, so the second one makes an empty time. Then "10:00:00" is read
        // as the main channel and gives "Нет", xphn becomes the additional channel, xnew the tag
        // and E6 the text.
        QTest::newRow("two blanks shift the fields") << "01-02-23  10:00:00 xphn xnew E6" << QDateTime() << "Нет"
                                                     << "Тлф" << "" << "xnew" << "E6";
        QTest::newRow("date only") << "01-02-23" << QDateTime() << "Нет" << "Нет" << "" << "" << "";
        QTest::newRow("empty") << "" << QDateTime() << "Нет" << "Нет" << "" << "" << "";
        // Channel fields shorter than the usual four characters must decode as unknown, without
        // reading past their end.
        QTest::newRow("one-letter channels") << "01-02-23 10:00:00 x y" << utc(2023, 2, 1, 10, 0, 0) << "Нет"
                                             << "Нет" << "" << "" << "";
    }

    void decodesRecord()
    {
        QFETCH(QString, Text);
        QFETCH(QDateTime, Time);
        QFETCH(QString, Main);
        QFETCH(QString, Add);
        QFETCH(QString, Sms);
        QFETCH(QString, Tag);
        QFETCH(QString, Event);

        const TJrnRecord R = TJrnRecord::Decode(Text);
        QCOMPARE(R.Time.isValid(), Time.isValid());
        if (Time.isValid()) {
            QCOMPARE(R.Time, Time);
            // QDateTime compares moments, so a local time for the same moment would pass the check
            // above; the time spec has to be checked by itself.
            QCOMPARE(R.Time.timeSpec(), Qt::UTC);
        }
        QCOMPARE(R.MainChannel, Main);
        QCOMPARE(R.AddChannel, Add);
        QCOMPARE(R.SmsPhones, Sms);
        QCOMPARE(R.Tag, Tag);
        QCOMPARE(R.Text, Event);
    }

    void timeReadsInTheHourLocalClocksSkip()
    {
        // 02:30 on the last Sunday of March does not exist on a Berlin clock; as UTC it does.
        const QByteArray Zone = qgetenv("TZ");
        // tzset() makes the C library take up the changed TZ. On this day Berlin clocks go from
        // 02:00 straight to 03:00, so a decoder that went through local time could not keep 02:30.
        qputenv("TZ", "Europe/Berlin");
        tzset();
        const TJrnRecord R = TJrnRecord::Decode(QStringLiteral("26-03-23 02:30:00 xphn xnew E1"));
        // The zone is put back before the comparison, because a failing QCOMPARE returns at once
        // and would leave the later tests in Berlin time.
        qputenv("TZ", Zone);
        tzset();
        QCOMPARE(R.Time, QDateTime(QDate(2023, 3, 26), QTime(2, 30), Qt::UTC));
    }

    void newRecordIsEmpty()
    {
        // A default record has empty channels, unlike one decoded from an empty string, whose
        // channels read "Нет".
        const TJrnRecord R;
        QVERIFY(R.Text.isEmpty() && R.MainChannel.isEmpty() && R.AddChannel.isEmpty());
        QVERIFY(R.SmsPhones.isEmpty() && R.Tag.isEmpty());
        QVERIFY(!R.Time.isValid());
    }

    void twoRecordReplyNewestFirst()
    {
        Model->Busy = true;
        reply(kFirst + QLatin1Char('|') + kSecond);
        QVERIFY(!Model->Busy);
        QCOMPARE(Model->rowCount(), 2);
        // FirstSeen is the first record as the device sent it, which is the oldest and so the last
        // row on the screen. Rows run against the order of the reply: its second record is row 0.
        QCOMPARE(Model->FirstSeen(), kFirst);

        const QVariantList Row0 = row(*Model, 0);
        QCOMPARE(Row0.size(), 6);
        QCOMPARE(Row0.at(0).toString(), QString());
        QCOMPARE(Row0.at(1).toDateTime(), QDateTime(QDate(2023, 2, 2), QTime(11, 30, 15), Qt::UTC));
        QCOMPARE(Row0.at(2).toString(), QStringLiteral("GPRS"));
        QCOMPARE(Row0.at(3).toString(), QStringLiteral("Пропущ."));
        QCOMPARE(Row0.at(4).toString(), QString());
        QCOMPARE(Row0.at(5).toString(), QStringLiteral("Снятие"));

        const QVariantList Row1 = row(*Model, 1);
        QCOMPARE(Row1.at(0).toString(), QStringLiteral("Тревога зона 5"));
        QCOMPARE(Row1.at(2).toString(), QStringLiteral("Тлф"));
        QCOMPARE(Row1.at(3).toString(), QStringLiteral("..."));
        QCOMPARE(Row1.at(4).toString(), QStringLiteral("1,3"));
        QCOMPARE(Row1.at(5).toString(), QStringLiteral("E130"));

        // Read out, a row says what it shows: the event, when, and where it went.
        const QString When = QDateTime(QDate(2023, 2, 1), QTime(10, 0), Qt::UTC).toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
        QCOMPARE(Model->index(1, 0).data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("E130 Тревога зона 5, ") + When + QStringLiteral(", пульт: Тлф, доп: ..., SMS: 1,3"));
        // This record has no event text, so the tag is followed directly by the comma, with no
        // blank left between.
        QVERIFY(Model->index(0, 0).data(Qt::AccessibleTextRole).toString().startsWith(QStringLiteral("Снятие, ")));
    }

    void emptyPartsDropped()
    {
        // The bars at the start, in the middle and at the end each leave an empty part. If the
        // leading one counted, FirstSeen would be empty.
        reply(QStringLiteral("|") + kFirst + QStringLiteral("||") + kSecond + QStringLiteral("|"));
        QCOMPARE(Model->rowCount(), 2);
        QCOMPARE(Model->FirstSeen(), kFirst);
    }

    void sameReplyChangesNothing()
    {
        reply(kFirst + QLatin1Char('|') + kSecond);
        // The spy is made after the first reply, so it counts resets from the second one alone. A
        // reset makes a view drop its selection and current row, which an unchanged poll must not
        // do.
        QSignalSpy Resets(Model.get(), &QAbstractItemModel::modelReset);
        Model->Busy = true;
        // The trailing bar makes the answer differ as a string while its records stay the same,
        // and that must not count as a change.
        reply(kFirst + QLatin1Char('|') + kSecond + QLatin1Char('|'));
        QCOMPARE(Resets.count(), 0);
        QVERIFY(!Model->Busy);
        QCOMPARE(Model->rowCount(), 2);
    }

    void changedFirstRecordReplacesAll()
    {
        reply(kFirst + QLatin1Char('|') + kSecond);
        QSignalSpy Resets(Model.get(), &QAbstractItemModel::modelReset);
        // Rows follow the order of the reply, not the dates: kThird is the later event, yet it is
        // sent first and so ends up in the bottom row.
        reply(kThird + QLatin1Char('|') + kSecond);
        QCOMPARE(Resets.count(), 1);
        QCOMPARE(Model->rowCount(), 2);
        QCOMPARE(Model->FirstSeen(), kThird);
        QCOMPARE(tagOf(*Model, 0), QStringLiteral("Снятие"));
        QCOMPARE(tagOf(*Model, 1), QStringLiteral("E401"));
    }

    void newEventAfterUnchangedFirstIsShown()
    {
        // A journal that is not yet full keeps its oldest record first as it grows.
        reply(kFirst + QLatin1Char('|') + kSecond);
        // The first record is the same in both replies, so comparing FirstSeen alone would take
        // this one for unchanged and hide kThird.
        reply(kFirst + QLatin1Char('|') + kSecond + QLatin1Char('|') + kThird);
        QCOMPARE(Model->rowCount(), 3);
        QCOMPARE(tagOf(*Model, 0), QStringLiteral("E401"));
        QCOMPARE(Model->FirstSeen(), kFirst);
    }

    void otherDeviceTypeOnlyClearsBusy()
    {
        // The reply is good, but the loaded type is no longer Tivor-II. Busy must still be
        // cleared, as the request has been answered.
        connectType(DvcModel::Ramsel);
        Model->Busy = true;
        reply(kFirst);
        QVERIFY(!Model->Busy);
        QCOMPARE(Model->rowCount(), 0);
        QVERIFY(Model->FirstSeen().isEmpty());
    }

    void otherCommandsIgnored()
    {
        Model->Busy = true;
        TCmdData C = JournalReply(kFirst);
        // An answer to another command says nothing about the journal request, which is still
        // waiting, so Busy stays set.
        C.Cmd = QStringLiteral("BG");
        Model->OnCmdResult(C);
        QVERIFY(Model->Busy);
        QCOMPARE(Model->rowCount(), 0);
    }

    void failedRequestKeepsJournal()
    {
        reply(kFirst + QLatin1Char('|') + kSecond);
        Model->Busy = true;
        // The answer is empty here as in emptyJournalEmptiesList; the error code alone tells a
        // failed request, which keeps the rows, from a journal without records, which clears them.
        reply(QString(), 100);
        QVERIFY(!Model->Busy);
        QCOMPARE(Model->rowCount(), 2);
        QCOMPARE(Model->FirstSeen(), kFirst);
    }

    void emptyJournalEmptiesList()
    {
        reply(kFirst + QLatin1Char('|') + kSecond);
        // An empty answer without an error is a valid reply meaning that there are no records, so
        // both the rows and FirstSeen are emptied.
        reply(QString());
        QCOMPARE(Model->rowCount(), 0);
        QVERIFY(Model->FirstSeen().isEmpty());
        reply(kSecond);
        QCOMPARE(Model->rowCount(), 1);
    }

    void clearJournal()
    {
        reply(kFirst);
        Model->Busy = true;
        QSignalSpy Resets(Model.get(), &QAbstractItemModel::modelReset);
        // Clearing also forgets the records last seen. If they were kept, the same reply
        // afterwards would count as unchanged and the list would stay empty.
        Model->ClearJournal();
        QCOMPARE(Resets.count(), 1);
        QCOMPARE(Model->rowCount(), 0);
        QVERIFY(!Model->Busy);
        QVERIFY(Model->FirstSeen().isEmpty());
        // The same journal again loads in full.
        reply(kFirst);
        QCOMPARE(Model->rowCount(), 1);
    }

    void invalidRolesAndRows()
    {
        reply(kFirst + QLatin1Char('|') + kSecond);
        QVERIFY(!Model->data(Model->index(0, 0), Qt::DecorationRole).isValid());
        QVERIFY(!Model->data(Model->index(0, 0), Qt::EditRole).isValid());
        // Rows are numbered from 0, so the index at rowCount() is one past the last row.
        QVERIFY(!Model->data(Model->index(Model->rowCount(), 0)).isValid());
        QVERIFY(!Model->data(QModelIndex()).isValid());
        // The model is a flat list, so a row used as a parent has no children; a count other than
        // 0 would present it as a tree.
        QCOMPARE(Model->rowCount(Model->index(0, 0)), 0);
    }

    // Line noise, cut-off and made-up replies neither crash the model nor take away the
    // journal already shown.
    void malformedReplyKeepsJournal_data()
    {
        // The model is stricter than Decode, which makes a record of any text. None of these
        // answers holds an acceptable record, so they count as bad replies and not as an empty
        // journal.
        QTest::addColumn<QString>("Answer");
        QTest::newRow("date and time only") << QStringLiteral("01-02-23 10:00:00");
        QTest::newRow("one channel") << QStringLiteral("01-02-23 10:00:00 xphn");
        QTest::newRow("cut in the time") << QStringLiteral("01-02-23 10:0");
        QTest::newRow("letters in the date") << QStringLiteral("ab-02-23 10:00:00 xphn xnew E1 Тревога");
        QTest::newRow("letter O for a zero") << QStringLiteral("01-02-23 1O:00:00 xphn xnew E1");
        // These are digits in Unicode but not the characters 0 to 9, so a check that accepts any
        // Unicode digit would let them through.
        QTest::newRow("other digits") << QStringLiteral("٠١-٠٢-٢٣ ١٠:٠٠:٠٠ xphn xnew E1");
        QTest::newRow("four-digit year") << QStringLiteral("01-02-2023 10:00:00 xphn xnew E1");
        // "xphone" has six characters where a channel field has four.
        QTest::newRow("long channel fields") << QStringLiteral("01-02-23 10:00:00 xphone xnew E1");
        QTest::newRow("control bytes") << QStringLiteral("\x01\x02\x7f|\x1b[0m");
        QTest::newRow("a word") << QStringLiteral("OK");
        // This gives 200000 non-empty parts, none of them a record.
        QTest::newRow("endless noise") << QStringLiteral("x|").repeated(200000);
        // The beginning is well formed, so it is the length of the text alone that gets this
        // record refused.
        QTest::newRow("endless record")
            << QStringLiteral("01-02-23 10:00:00 xphn xnew E1 ") + QString(200000, QLatin1Char('A'));
    }

    void malformedReplyKeepsJournal()
    {
        QFETCH(QString, Answer);
        reply(kFirst + QLatin1Char('|') + kSecond);
        Model->Busy = true;
        reply(Answer);
        QVERIFY(!Model->Busy);
        QCOMPARE(Model->rowCount(), 2);
        QCOMPARE(tagOf(*Model, 0), QStringLiteral("Снятие"));
        QCOMPARE(tagOf(*Model, 1), QStringLiteral("E130"));
        // Still a working journal afterwards.
        reply(kThird);
        // The bad reply must not disturb the comparison with the next one: kThird replaces both
        // old rows, leaving one.
        QCOMPARE(Model->rowCount(), 1);
    }

    void malformedRecordsAmongGoodOnesLeftOut()
    {
        // The zeros have the form of a date and time, though no such day exists. The form decides
        // whether a record is listed, and the calendar only whether it has a time.
        const QString NoDay = QStringLiteral("00-00-00 00:00:00 xnew xnew E9 Часы не установлены");
        reply(kFirst + QStringLiteral("|garbage|") + NoDay + QStringLiteral("|01-02-23 10:0|") + kSecond);
        // Of five parts, "garbage" and the record cut in its time are left out. The other three
        // are listed, the last one sent on top.
        QCOMPARE(Model->rowCount(), 3);
        QCOMPARE(tagOf(*Model, 0), QStringLiteral("Снятие"));
        // A record of a device whose clock was never set is listed, without its time.
        QCOMPARE(tagOf(*Model, 1), QStringLiteral("E9"));
        QVERIFY(!row(*Model, 1).at(1).toDateTime().isValid());
        QCOMPARE(tagOf(*Model, 2), QStringLiteral("E130"));
    }

    void endlessRecordListKeepsNewest()
    {
        QStringList Texts;
        // The tags run from E0 to E(Count - 1). With 1500 records too many, E0 to E1499 are
        // dropped from the front, so the bottom row is E1500, which is Count - kMaxRecords.
        const int Count = TJrnModel::kMaxRecords + 1500;
        for (int I = 0; I < Count; ++I)
            Texts << QStringLiteral("01-02-23 10:00:00 xphn xnew E%1").arg(I);
        reply(Texts.join(QLatin1Char('|')));
        QCOMPARE(Model->rowCount(), TJrnModel::kMaxRecords);
        QCOMPARE(tagOf(*Model, 0), QStringLiteral("E%1").arg(Count - 1));
        QCOMPARE(tagOf(*Model, TJrnModel::kMaxRecords - 1), QStringLiteral("E%1").arg(Count - TJrnModel::kMaxRecords));
    }

    void splitKeepsLastRecords_data()
    {
        QTest::addColumn<QString>("Answer");
        QTest::addColumn<int>("Max");
        QTest::addColumn<QStringList>("Texts");
        QTest::newRow("empty") << QString() << 5 << QStringList();
        QTest::newRow("bars only") << QStringLiteral("|||") << 5 << QStringList();
        QTest::newRow("no bar") << QStringLiteral("a") << 5 << QStringList{QStringLiteral("a")};
        QTest::newRow("trailing bar") << QStringLiteral("a|b|") << 5 << QStringList{QStringLiteral("a"), QStringLiteral("b")};
        QTest::newRow("leading bars") << QStringLiteral("||a|b") << 5 << QStringList{QStringLiteral("a"), QStringLiteral("b")};
        // Max counts the non-empty parts, so the gap between b and c takes no place. The parts
        // kept stay in the order sent; turning them newest first is left to the model.
        QTest::newRow("cut to the last") << QStringLiteral("a|b||c|") << 2 << QStringList{QStringLiteral("b"), QStringLiteral("c")};
    }

    void splitKeepsLastRecords()
    {
        QFETCH(QString, Answer);
        QFETCH(int, Max);
        QFETCH(QStringList, Texts);
        QCOMPARE(SplitJrnReply(Answer, Max), Texts);
    }
};

// The model is tested without widgets, so a core application is enough and no display is needed.
QTEST_GUILESS_MAIN(TestJrnModel)
#include "tst_jrnmodel.moc"
