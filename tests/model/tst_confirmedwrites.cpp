// What the model reports of the writes the device confirms: each row read back before the
// write counts, a row that reads back another value shown as failed with the device's value,
// secrets without values, and a session put back with "Вернуть".

#include "link/LinkTypes.h"
#include "model/DvcParamsModel.h"
#include "model/HistorySession.h"
#include "model/ParamsJob.h"
#include "model/RestoreDriver.h"
#include "tests/support/ParamResponder.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

TParamChange changeOf(const QSignalSpy &Spy, int I)
{
    return Spy.at(I).first().value<TParamChange>();
}

/// The tree of a Tivor-II with the value of a row read, behind a responder.
struct TRig {
    // The model stays the first member: the responder and both spies are built on its address, and
    // members are destroyed in reverse order, so it also outlives them.
    TDvcParamsModel Model;
    TParamResponder Device{&Model};
    QSignalSpy Changes{&Model, &TDvcParamsModel::SignWriteConfirmed};
    QSignalSpy CheckFailed{&Model, &TDvcParamsModel::SignWriteCheckFailed};

    TRig() { Model.LoadSchema(DvcModel::TivorII); }
    QModelIndex row(const QString &Cmd) const { return Model.IndexOf(Model.FindByCmd(Cmd)); }
    // Asking for ValueTextsRole is what sends the read; ReadyRole turns true only once the reply
    // has been handled, so the event loop must run in between. Gives false if nothing arrived in
    // five seconds. Tests call it before a write to give the model an old value to report.
    bool read(const QString &Cmd)
    {
        Model.data(row(Cmd), ValueTextsRole);
        return QTest::qWaitFor([&] { return Model.data(row(Cmd), ReadyRole).toBool(); }, 5000);
    }
    int mark(const QString &Cmd) const { return Model.data(row(Cmd), WriteMarkRole).toInt(); }
};

} // namespace

class TestConfirmedWrites : public QObject {
    Q_OBJECT

private slots:
    // Sends one write the device accepts and one it refuses, then checks that only the accepted
    // one is reported, and how the outcome of each shows on the rows and their folders.
    void modelReportsConfirmedWritesOnly()
    {
        TDvcParamsModel Model;
        Model.LoadSchema(DvcModel::TivorII);
        TParamResponder Device(&Model);
        Device.Store.insert(QStringLiteral("I01"), QStringLiteral("1"));
        Device.RefusedWrites.insert(QStringLiteral("M02"));
        QSignalSpy Changes(&Model, &TDvcParamsModel::SignWriteConfirmed);
        const QModelIndex Row = Model.IndexOf(Model.FindByCmd(QStringLiteral("I01")));
        // This request sends the first read of I01. Without it the model would not know the old
        // value "1" that the report must carry.
        Model.data(Row, ValueTextsRole);
        QTRY_VERIFY(Model.data(Row, ReadyRole).toBool());

        QVERIFY(Model.SetParamValueByCmd(QStringLiteral("I01"), QStringLiteral("77")));
        QVERIFY(Model.SetParamValueByCmd(QStringLiteral("M02"), QStringLiteral("3")));
        QTRY_COMPARE(Device.SentOf(QStringLiteral("W")).size(), 2);
        QTRY_COMPARE(Model.FindByCmd(QStringLiteral("M02"))->State, int(Failed));
        // Two writes went out but a single change is reported: M02 was refused, so it ends in the
        // Failed state without a SignWriteConfirmed.
        QTRY_COMPARE(Changes.size(), 1);
        const TParamChange C = Changes.first().first().value<TParamChange>();
        QCOMPARE(C.Check, TWriteCheck::Verified);
        QCOMPARE(C.Cmd, QStringLiteral("I01"));
        QCOMPARE(C.OldValue, QStringLiteral("1"));
        QCOMPARE(C.NewValue, QStringLiteral("77"));
        QVERIFY(C.OldKnown && !C.Secret);

        // The marks the tree shows: written, failed, and the folders above them.
        QTRY_COMPARE(Model.data(Row, WriteMarkRole).toInt(), int(WrittenMark));
        // Each confirmed write was read back: the one read, then one after the write.
        QCOMPARE(Device.SentOf(QStringLiteral("R")).size(), 2);
        // With just two reads in all, a read as the very last command means that the read-back of
        // I01 went out after both writes had been sent.
        QCOMPARE(Device.Sent.last().Cmd, QStringLiteral("R"));
        // M02 itself is not looked at here but the node above it: a failed write must be visible
        // from a folder that hides the row.
        const QModelIndex Failing = Model.IndexOf(Model.FindByCmd(QStringLiteral("M02"))->Parent);
        QCOMPARE(Model.data(Failing, WriteMarkRole).toInt(), int(FailedMark));
        QCOMPARE(Model.data(Row.parent(), WriteMarkRole).toInt(), int(WrittenMark));
        QCOMPARE(Model.data(Model.IndexOf(Model.FindByCmd(QStringLiteral("B04"))), WriteMarkRole).toInt(),
                 int(NoWriteMark));
        // Read out, the marks are words after the caption.
        const auto readOut = [&](const QModelIndex &I) { return Model.data(I, Qt::AccessibleTextRole).toString(); };
        QCOMPARE(readOut(Row), Model.data(Row).toString() + QStringLiteral(", записано"));
        QCOMPARE(readOut(Failing), Model.data(Failing).toString() + QStringLiteral(", не записано"));
        const QModelIndex Untouched = Model.IndexOf(Model.FindByCmd(QStringLiteral("B04")));
        QCOMPARE(readOut(Untouched), Model.data(Untouched).toString());
        // A second write of the same value: old is what the device confirmed before.
        QVERIFY(Model.SetParamValueByCmd(QStringLiteral("I01"), QStringLiteral("78")));
        QTRY_COMPARE(Changes.size(), 2);
        // The value read back after the first write has become the known one, so the second change
        // runs from 77 to 78 and not from the 1 read at the start.
        QCOMPARE(Changes.last().first().value<TParamChange>().OldValue, QStringLiteral("77"));
        // Until the tree is loaded again.
        Model.LoadSchema(DvcModel::TivorII);
        // The same schema is loaded, yet the mark is gone. The row is looked up anew because the
        // reset has made the earlier index stale.
        QCOMPARE(Model.data(Model.IndexOf(Model.FindByCmd(QStringLiteral("I01"))), WriteMarkRole).toInt(),
                 int(NoWriteMark));
    }

    // The row is read as 50, written as 99 and read back as 40, so the three values of the report
    // are all different and none can stand in for another.
    void aRowReadBackWithAnotherValueIsAFailedWrite()
    {
        TRig Rig;
        Rig.Device.Store.insert(QStringLiteral("B04"), QStringLiteral("50"));
        Rig.Device.StoresOther.insert(QStringLiteral("B04"), QStringLiteral("40"));
        QVERIFY(Rig.read(QStringLiteral("B04")));
        QVERIFY(Rig.Model.SetParamValueByCmd(QStringLiteral("B04"), QStringLiteral("99")));
        QTRY_COMPARE(Rig.Changes.size(), 1);
        const TParamChange C = changeOf(Rig.Changes, 0);
        QCOMPARE(C.Check, TWriteCheck::Mismatch);
        QCOMPARE(C.OldValue, QStringLiteral("50"));
        QCOMPARE(C.NewValue, QStringLiteral("99"));
        QCOMPARE(C.DeviceValue, QStringLiteral("40"));
        // A write that does not pass its check is reported by both signals: SignWriteConfirmed
        // with the result in Check, and SignWriteCheckFailed on top of it.
        QCOMPARE(Rig.CheckFailed.size(), 1);
        // The row shows what the device holds, marked failed, and so do the folders above.
        QCOMPARE(Rig.Model.FindByCmd(QStringLiteral("B04"))->Value, QStringLiteral("40"));
        QCOMPARE(Rig.mark(QStringLiteral("B04")), int(FailedMark));
        QCOMPARE(Rig.Model.data(Rig.row(QStringLiteral("B04")).parent(), WriteMarkRole).toInt(), int(FailedMark));
        // Written again and kept this time: done.
        Rig.Device.StoresOther.clear();
        QVERIFY(Rig.Model.SetParamValueByCmd(QStringLiteral("B04"), QStringLiteral("99")));
        QTRY_COMPARE(Rig.Changes.size(), 2);
        QCOMPARE(changeOf(Rig.Changes, 1).Check, TWriteCheck::Verified);
        // The old value of the retry is the 40 the device really held, neither the 50 from before
        // the first write nor the 99 that did not stick.
        QCOMPARE(changeOf(Rig.Changes, 1).OldValue, QStringLiteral("40"));
        QCOMPARE(Rig.mark(QStringLiteral("B04")), int(WrittenMark));
    }

    // Each case gives the text handed to the model and the raw reply to the read-back. Texts come
    // back quoted, so the quotes belong to the "kept" column and must be stripped before
    // comparing.
    void readBackComparesWhatTheDeviceMeans_data()
    {
        QTest::addColumn<QString>("cmd");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<int>("check");
        QTest::newRow("the same number") << QStringLiteral("B04") << QStringLiteral("99") << QStringLiteral("99")
                                         << int(TWriteCheck::Verified);
        QTest::newRow("a number without its leading zero") << QStringLiteral("B04") << QStringLiteral("07")
                                                           << QStringLiteral("7") << int(TWriteCheck::Verified);
        // 70 begins with the 7 that was written; the two must still count as different, so
        // comparing only a leading part would not pass.
        QTest::newRow("another number") << QStringLiteral("B04") << QStringLiteral("7") << QStringLiteral("70")
                                        << int(TWriteCheck::Mismatch);
        QTest::newRow("a text, quoted on the wire") << QStringLiteral("G03") << QStringLiteral("Sklad")
                                                    << QStringLiteral("\"Sklad\"") << int(TWriteCheck::Verified);
        QTest::newRow("a text in another case") << QStringLiteral("G03") << QStringLiteral("Sklad")
                                                << QStringLiteral("\"SKLAD\"") << int(TWriteCheck::Mismatch);
    }
    void readBackComparesWhatTheDeviceMeans()
    {
        QFETCH(QString, cmd);
        QFETCH(QString, written);
        QFETCH(QString, kept);
        QFETCH(int, check);
        TRig Rig;
        // The starting value 1 differs from every written value of the table. An equal value would
        // not be sent at all, and the test would wait in vain for a change.
        Rig.Device.Store.insert(cmd, QStringLiteral("1"));
        Rig.Device.StoresOther.insert(cmd, kept);
        QVERIFY(Rig.Model.FindByCmd(cmd));
        QVERIFY(Rig.read(cmd));
        QVERIFY(Rig.Model.SetParamValueByCmd(cmd, written));
        QTRY_COMPARE(Rig.Changes.size(), 1);
        QCOMPARE(int(changeOf(Rig.Changes, 0).Check), check);
        QCOMPARE(Rig.mark(cmd), check == int(TWriteCheck::Verified) ? int(WrittenMark) : int(FailedMark));
    }

    // The device accepts the write but refuses the read-back. The change is still reported, with
    // Unverified and the error of the refused read, and the row is marked failed although its
    // state remains Valid.
    void aRowTheDeviceWillNotGiveBackIsNotDone()
    {
        TRig Rig;
        Rig.Device.Store.insert(QStringLiteral("B04"), QStringLiteral("50"));
        QVERIFY(Rig.read(QStringLiteral("B04")));
        // The refusal is set only after the first read, which has to succeed for the row to become
        // ready.
        Rig.Device.RefusedReads.insert(QStringLiteral("B04"));
        QVERIFY(Rig.Model.SetParamValueByCmd(QStringLiteral("B04"), QStringLiteral("60")));
        QTRY_COMPARE(Rig.Changes.size(), 1);
        QCOMPARE(changeOf(Rig.Changes, 0).Check, TWriteCheck::Unverified);
        QCOMPARE(changeOf(Rig.Changes, 0).Error, int(DvcErr::NotAllowed));
        QCOMPARE(Rig.CheckFailed.size(), 1);
        QCOMPARE(Rig.mark(QStringLiteral("B04")), int(FailedMark));
        // The device confirmed the value: it stays on show.
        QCOMPARE(Rig.Model.FindByCmd(QStringLiteral("B04"))->Value, QStringLiteral("60"));
        QCOMPARE(Rig.Model.FindByCmd(QStringLiteral("B04"))->State, int(Valid));
    }

    // Loading a schema while a read-back is outstanding must not lose the write: it is reported at
    // once as Unverified, and a late reply must not report it again.
    void aSessionEndingBeforeTheReadBackLeavesTheWriteUnverified()
    {
        TRig Rig;
        Rig.Device.Store.insert(QStringLiteral("B04"), QStringLiteral("50"));
        QVERIFY(Rig.read(QStringLiteral("B04")));
        QVERIFY(Rig.Model.SetParamValueByCmd(QStringLiteral("B04"), QStringLiteral("60")));
        // The confirmation is on its way; the read-back it brings is held.
        Rig.Device.Hold = true;
        // The first read was made by read(), so the second one is the read-back. Its reply is
        // held, which keeps the check open at this point.
        QTRY_COMPARE(Rig.Device.SentOf(QStringLiteral("R")).size(), 2);
        QCOMPARE(Rig.Changes.size(), 0);
        // The pending change is reported from inside this call; the next check therefore compares
        // directly and does not wait.
        Rig.Model.LoadSchema(DvcModel::TivorII);
        QCOMPARE(Rig.Changes.size(), 1);
        QCOMPARE(changeOf(Rig.Changes, 0).Check, TWriteCheck::Unverified);
        QCOMPARE(changeOf(Rig.Changes, 0).NewValue, QStringLiteral("60"));
        // What comes back for the old tree changes nothing.
        Rig.Device.Release();
        // A signal that must not come can't be waited for with QTRY_COMPARE, which would pass at
        // once. The pause gives the released reply time to arrive first.
        QTest::qWait(50);
        QCOMPARE(Rig.Changes.size(), 1);
    }

    // The old, the new and the device's value all differ here, so there would be something to show
    // in each field; the report must keep the result of the check and leave all three empty.
    void aSecretReadBackOtherIsToldWithoutValues()
    {
        TRig Rig;
        Rig.Device.Store.insert(QStringLiteral("G02"), QStringLiteral("\"oldsecret\""));
        Rig.Device.StoresOther.insert(QStringLiteral("G02"), QStringLiteral("\"other\""));
        QVERIFY(Rig.read(QStringLiteral("G02")));
        QVERIFY(Rig.Model.SetParamValue(Rig.row(QStringLiteral("G02")), QStringLiteral("newsecret"), QString()));
        QTRY_COMPARE(Rig.Changes.size(), 1);
        const TParamChange C = changeOf(Rig.Changes, 0);
        QVERIFY(C.Secret);
        QCOMPARE(C.Check, TWriteCheck::Mismatch);
        QVERIFY(C.OldValue.isEmpty() && C.NewValue.isEmpty() && C.DeviceValue.isEmpty());
    }

    // Three writes with three outcomes: B04 is kept, M02 reads back as 2 instead of 5, and M09 is
    // refused. Each row lands in exactly one of the counters, which add up to Total.
    void aRunCountsRowsReadBackOther()
    {
        TRig Rig;
        for (const char *Cmd : {"B04", "M02", "M09"})
            Rig.Device.Store.insert(QLatin1String(Cmd), QStringLiteral("1"));
        Rig.Device.StoresOther.insert(QStringLiteral("M02"), QStringLiteral("2"));
        Rig.Device.RefusedWrites.insert(QStringLiteral("M09"));
        TParamsJob Job(&Rig.Model);
        QSignalSpy Ends(&Job, &TParamSweep::SignFinished);
        QVERIFY(Job.StartWrites({{QStringLiteral("B04"), QStringLiteral("5")},
                                 {QStringLiteral("M02"), QStringLiteral("5")},
                                 {QStringLiteral("M09"), QStringLiteral("5")}}));
        QTRY_COMPARE(Ends.size(), 1);
        const TSweepResult R = Ends.first().first().value<TSweepResult>();
        QCOMPARE(R.Total, 3);
        QCOMPARE(R.Done, 1);
        QCOMPARE(R.Mismatched, 1);
        QCOMPARE(R.Failed, 1);
        QCOMPARE(R.DoneNames, QStringList{QStringLiteral("B04")});
        QCOMPARE(R.MismatchNames, QStringList{QStringLiteral("M02")});
        QCOMPARE(R.MismatchRows.size(), 1);
        // NotDone() names the refused row only; the mismatched one is listed separately in
        // MismatchNames.
        QCOMPARE(Job.NotDone(), QStringList{QStringLiteral("M09")});
        // Every write was followed by its read-back before the next one went out.
        QStringList Order;
        for (const TCmdData &C : Rig.Device.Sent)
            Order << C.Cmd + QLatin1Char(' ') + C.Prm;
        // No "R M09" follows the last write: a refused write has nothing to read back, and the run
        // ends there.
        QCOMPARE(Order, (QStringList{QStringLiteral("W B04"), QStringLiteral("R B04"), QStringLiteral("W M02"),
                                     QStringLiteral("R M02"), QStringLiteral("W M09")}));
    }

    // Seven history entries cover every way a restore can treat a parameter: written back, refused
    // by the device, or skipped before anything is sent.
    void restorePutsBackTheValuesFromBeforeTheSession()
    {
        TDvcParamsModel Model;
        Model.LoadSchema(DvcModel::TivorII);
        TParamResponder Device(&Model);
        Device.Store.insert(QStringLiteral("B04"), QStringLiteral("50"));
        Device.RefusedWrites.insert(QStringLiteral("M09"));
        const auto entry = [](const QString &Cmd, const QString &Old, const QString &New, bool Known = true,
                              bool Secret = false) {
            THistoryEntry E;
            E.Cmd = Cmd;
            E.OldValue = Old;
            E.NewValue = New;
            E.OldKnown = Known;
            E.Secret = Secret;
            return E;
        };
        THistorySession S;
        S.Id = QStringLiteral("2026-12-20T10:00:00.000Z");
        // I01 was changed twice, from 1 to 77 and then to 78. Both entries make one write of 1;
        // restoring 77 would only undo the last step.
        S.Entries = {entry(QStringLiteral("I01"), QStringLiteral("1"), QStringLiteral("77")),
                     entry(QStringLiteral("I01"), QStringLiteral("77"), QStringLiteral("78")),
                     entry(QStringLiteral("M02"), QString(), QStringLiteral("3"), false),
                     entry(QStringLiteral("G02"), QString(), QString(), false, true),
                     entry(QStringLiteral("QQQ"), QStringLiteral("1"), QStringLiteral("2")),
                     entry(QStringLiteral("M09"), QStringLiteral("30"), QStringLiteral("60")),
                     entry(QStringLiteral("B04"), QStringLiteral(""), QStringLiteral("50"))};
        TRestoreDriver Restore(&Model);
        QSignalSpy Ends(&Restore, &TParamSweep::SignFinished);
        QVERIFY(Restore.Start(S));
        QTRY_COMPARE(Ends.size(), 1);
        const TSweepResult R = Ends.first().first().value<TSweepResult>();
        // Seven entries name six parameters. I01 and B04 are done, M09 fails, and M02, G02 and QQQ
        // are skipped: 2 + 1 + 3 = 6.
        QCOMPARE(R.Total, 6);
        QCOMPARE(R.Done, 2);
        QCOMPARE(R.Failed, 1);
        QCOMPARE(R.Skipped, 3); // never read, a secret, a parameter this tree lacks
        QCOMPARE(R.FailedRows, QStringList{QStringLiteral("Прием от УОО › Контроль, с")});
        // The value from before the first write (in the device form of the object number),
        // once; an empty value is one too.
        QCOMPARE(Device.Writes(), (QStringList{QStringLiteral("I01=0,0,0,1"), QStringLiteral("M09=30"),
                                               QStringLiteral("B04=")}));
    }

};

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestConfirmedWrites)
#include "tst_confirmedwrites.moc"
