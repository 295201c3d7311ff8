// Reading every value through the parameter model, against the in-process simulator on the
// USB link: completeness per model, progress, cancel, a disconnection and refused rows.

#include "tests/support/ReadAllRig.h"

#include <QSignalSpy>
#include <QtTest>

#include <algorithm>

using namespace ReadAllRig;

class TestReadAllDriver : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { RegisterMetaTypes(); }

    void everyRowEndsRead_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("Ramsel") << int(DvcModel::Ramsel);
        QTest::newRow("Tivor-II") << int(DvcModel::TivorII);
        QTest::newRow("Nemba-III") << int(DvcModel::NembaIII);
        // The Pelkan's 2,367 rows take a test of their own (tst_readallpelkan).
    }
    void everyRowEndsRead()
    {
        QFETCH(int, type);
        ReadWholeDevice(type);
    }

    void rowsReadBeforeAreNotAskedAgain()
    {
        TRig R(DvcModel::TivorII);
        QVERIFY(R.Usb.Select(kPassword));
        const int All = R.Driver.Unread();
        // A view looked at the first row with values.
        const TParamNode *Leaf = nullptr;
        // Keeps the first value visited: once Leaf is set, the later visits assign it to itself.
        forEachValue(R.Model.RootNode(), [&](const TParamNode &P) { Leaf = Leaf ? Leaf : &P; });
        QVERIFY(Leaf);
        // A value inside a GroupVal row is shown and read through that row, so the row is what a
        // view would ask for; otherwise the value is its own row.
        const TParamNode *Row = Leaf->Parent->Type == GroupVal ? Leaf->Parent : Leaf;
        const QModelIndex First = R.Model.IndexOf(Row);
        // Asking for the texts is what sets off the reads that the next line waits for.
        QVERIFY(R.Model.data(First, ValueTextsRole).isValid());
        QTRY_VERIFY_WITH_TIMEOUT(R.Model.data(First, ReadyRole).toBool(), TUsbLinkRig::kWaitMs);
        const int Before = R.Reads();
        QVERIFY(R.Driver.Unread() < All);
        const int Left = R.Driver.Unread();
        QVERIFY(R.Driver.Start());
        QVERIFY(R.WaitEnd());
        // The run's total is the count left after the look, and the number of reads must grow by
        // that same amount; asking again for a row already shown would break both.
        QCOMPARE(R.Ends.first().Total, Left);
        QCOMPARE(R.Reads() - Before, Left);
    }

    void cancelStopsWithinOneCommand()
    {
        TRig R(DvcModel::Pelkan);
        QVERIFY(R.Usb.Select(kPassword));
        QVERIFY(R.Driver.Start());
        // last() needs a report to be in the list already, so Start must have made one before it
        // returns.
        QTRY_VERIFY_WITH_TIMEOUT(R.Progress.last() >= 20, TUsbLinkRig::kWaitMs);
        const int SentAtCancel = R.Reads();
        const int DoneAtCancel = R.Progress.last();
        R.Driver.Cancel();
        // No waiting here: Cancel has to report the end before it returns.
        QCOMPARE(R.Ends.size(), 1);
        QVERIFY(R.Ends.first().Cancelled);
        QCOMPARE(R.Ends.first().Done, DoneAtCancel);
        // Whatever was on its way arrives; nothing more is asked.
        QTest::qWait(500);
        QVERIFY(R.Reads() <= SentAtCancel + 1);
        QVERIFY(!R.Driver.IsRunning());
        const int Read = countInState(R.Model.RootNode(), Valid);
        // The command under way at the cancel may still be answered. With 20 rows done, 20 or 21
        // end up Valid, while the result keeps saying 20.
        QVERIFY(Read >= DoneAtCancel && Read <= DoneAtCancel + 1);
        QCOMPARE(countInState(R.Model.RootNode(), Requested), 0);
        // A new run takes up the rest only.
        QCOMPARE(R.Driver.Unread(), R.Ends.first().Total - Read);
        // One report at the start and one for each row done: 20 rows make 21 reports, and the late
        // reply must not add another.
        QCOMPARE(R.Progress.size(), DoneAtCancel + 1);
    }

    void disconnectEndsTheRunAndLeavesTheModelSound()
    {
        TRig R(DvcModel::Pelkan);
        QVERIFY(R.Usb.Select(kPassword));
        QVERIFY(R.Driver.Start());
        QTRY_VERIFY_WITH_TIMEOUT(R.Progress.last() >= 10, TUsbLinkRig::kWaitMs);
        // What the selection screen does when the installer disconnects.
        R.Model.CloseSession();
        R.Model.LoadSchema(DvcModel::None);
        // Closing the session and dropping the tree could both end the run; a single end must be
        // reported.
        QCOMPARE(R.Ends.size(), 1);
        QVERIFY(R.Ends.first().Interrupted);
        QVERIFY(R.Ends.first().Done >= 10);
        QCOMPARE(R.Model.rowCount(), 0);
        const int Sent = R.Reads();
        QTest::qWait(300);
        QVERIFY(R.Reads() <= Sent + 1);
        // A late reply for a node that is gone is ignored, and a new tree reads afresh.
        R.Model.LoadSchema(DvcModel::Pelkan);
        QVERIFY(R.Driver.Unread() > 0);
        QCOMPARE(countInState(R.Model.RootNode(), Valid), 0);
    }

    void lostDeviceEndsTheRunKeepingWhatWasRead()
    {
        TRig R(DvcModel::TivorII);
        QVERIFY(R.Usb.Select(kPassword));
        QVERIFY(R.Driver.Start());
        QTRY_VERIFY_WITH_TIMEOUT(R.Progress.last() >= 5, TUsbLinkRig::kWaitMs);
        R.Usb.Device->SetPlugged(false);
        QVERIFY(R.WaitEnd());
        const TSweepResult End = R.Ends.first();
        QVERIFY(End.Interrupted);
        // Proves that the plug was pulled in the middle of the run and not after its last row.
        QVERIFY(End.Processed() < End.Total);
        QCOMPARE(countInState(R.Model.RootNode(), Valid), End.Done);
        QVERIFY(End.Done >= 5);
    }

    void refusedRowsAreCountedAndListed()
    {
        TRig R(DvcModel::TivorII);
        QStringList Refused;
        QStringList Paths;
        forEachValue(R.Model.RootNode(), [&](const TParamNode &P) {
            // Picks the first two values that are the last child of their parent. Names and paths
            // fill in the same walk, so the comparison with RefusedRows also checks the order of
            // that list.
            if (Refused.size() < 2 && !P.Parent->Children.isEmpty() && P.Parent->Children.last() == &P) {
                Refused << CommandName(P);
                Paths << ParamPath(P);
            }
        });
        QCOMPARE(Refused.size(), 2);
        for (const QString &Name : Refused)
            R.Usb.Device->SetRefusedParam(Name, true);
        QVERIFY(R.Usb.Select(kPassword));
        const int Unread = R.Driver.Unread();
        QVERIFY(R.Driver.Start());
        QVERIFY(R.WaitEnd());
        const TSweepResult End = R.Ends.first();
        QCOMPARE(End.Refused, 2);
        QCOMPARE(End.RefusedRows, Paths);
        QCOMPARE(End.Done, Unread - 2);
        // Progress counts refused rows too: the two are missing from Done, yet the last report
        // reaches the full count.
        QCOMPARE(R.Progress.last(), Unread);
        // Asked once each, and left for a later look.
        for (const QString &Name : Refused) {
            QCOMPARE(R.ReadsOf(Name), 1);
            QCOMPARE(R.Model.FindByCmd(Name)->State, int(NotRead));
        }
    }

    void nothingToReadFinishesAtOnce()
    {
        TDvcParamsModel Model;
        // A model without a schema has nothing to read. The end must be signalled before Start
        // returns, as no event loop runs before the check.
        TReadAllDriver Driver(&Model);
        QSignalSpy Ends(&Driver, &TParamSweep::SignFinished);
        QVERIFY(Driver.Start());
        QCOMPARE(Ends.size(), 1);
        QCOMPARE(Ends.first().first().value<TSweepResult>().Total, 0);
    }
};

QTEST_GUILESS_MAIN(TestReadAllDriver)
#include "tst_readalldriver.moc"
