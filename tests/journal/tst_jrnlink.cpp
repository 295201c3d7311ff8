// The journal screen with a simulated Tivor-II on the USB link: the journal it shows, how it
// keeps it through bad replies, and its requests over a slow link.
#include "journal/JrnWidget.h"
#include "link/LinkTypes.h"
#include "link/MetaTypes.h"
#include "model/DvcParamsModel.h"
#include "tests/journal/JrnFixtures.h"
#include "tests/support/TestScreen.h"
#include "tests/support/UsbLinkRig.h"

#include <QtTest>

#include <memory>

namespace {

using namespace JrnFixtures;

constexpr int kWaitMs = 8000;

std::shared_ptr<TSimDevice> tivor()
{
    auto Device = std::make_shared<TSimDevice>(DvcModel::TivorII, QString(), QString(), QHash<QString, QString>());
    Device->SetJournal({kFirst, kSecond});
    return Device;
}

} // namespace

class TestJrnLink : public QObject {
    Q_OBJECT

    std::unique_ptr<TTivorPage> Screen;

private slots:
    void initTestCase() { RegisterMetaTypes(); }

    void init() { Screen = std::make_unique<TTivorPage>(); }
    void cleanup() { Screen.reset(); }

    void showsJournalOfSimulatedDevice()
    {
        auto Device = tivor();
        TUsbLinkRig Rig(Device);
        QVERIFY(Rig.Select());

        TJrnWidget W(Rig.Hub, &Screen->Page);
        W.resize(Screen->Page.size());
        W.show();
        W.SetPolling(true);
        QVERIFY(QTest::qWaitFor([&] { return RowsOf(W) == 2; }, kWaitMs));
        QCOMPARE(TagOf(W, 0), QStringLiteral("Снятие"));
        const QVariantList Row1 = RowOf(W, 1);
        QCOMPARE(Row1.value(0).toString(), QStringLiteral("Тревога зона 5"));
        QCOMPARE(Row1.value(4).toString(), QStringLiteral("1,3"));

        // A new event comes to the top at the next poll.
        Device->AddJournalRecord(kThird);
        QVERIFY(QTest::qWaitFor([&] { return RowsOf(W) == 3; }, kWaitMs));
        QCOMPARE(TagOf(W, 0), QStringLiteral("E401"));

        // A device that answers nonsense, then refuses: the journal shown stays.
        Device->SetJournal({QStringLiteral("01-02-23 10:0"), QStringLiteral("garbage")});
        int Polls = Rig.CountResults(QStringLiteral("J"));
        QVERIFY(Rig.WaitResult(QStringLiteral("J"), Polls + 2));
        QCOMPARE(RowsOf(W), 3);
        Device->SetRefused(QStringLiteral("J"), true);
        Polls = Rig.CountResults(QStringLiteral("J"));
        QVERIFY(Rig.WaitResult(QStringLiteral("J"), Polls + 1));
        QCOMPARE(Rig.Results.last().Error, DvcErr::NotAllowed);
        QCOMPARE(RowsOf(W), 3);
        QCOMPARE(TagOf(W, 0), QStringLiteral("E401"));
    }

    void slowLinkKeepsOneRequestInFlight()
    {
        auto Device = tivor();
        TUsbLinkRig Rig(Device, TUsbLinkRig::Pty);
        QVERIFY(Rig.Select());
        // Every reply now takes 3 s on the wire, longer than a poll period.
        TSimByteFault Slow;
        Slow.Pieces = 3;
        Slow.PieceDelayMs = 1500;
        Device->SetByteFault(Slow);

        TJrnWidget W(Rig.Hub, &Screen->Page);
        int Outstanding = 0;
        int Worst = 0;
        connect(&W, &TJrnWidget::SignSendCmd, &W, [&] { Worst = qMax(Worst, ++Outstanding); });
        connect(Rig.Link, &TUSBThread::SignCmdResult, &W, [&](TCmdData C) {
            if (C.Cmd == QLatin1String("J"))
                --Outstanding;
        }, Qt::QueuedConnection);

        W.SetPolling(true);
        QVERIFY(Rig.WaitResult(QStringLiteral("J"), 2, 15000));
        W.SetPolling(false);
        QCOMPARE(Worst, 1);
        QCOMPARE(RowsOf(W), 2);
        QVERIFY(Rig.Results.last().Error == 0);
    }

};

QTEST_MAIN(TestJrnLink)
#include "tst_jrnlink.moc"
