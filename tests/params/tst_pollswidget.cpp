// The polling screen after a WPS start: the "BW" request counter, the three texts, and the
// device's answers through the USB link from a simulated Pelkan.
#include "params/PollsWidget.h"
#include "tests/support/CmdRecords.h"
#include "tests/support/SimBench.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {
// The label is compared as raw text, markup included, so these constants carry the opening FONT
// tag exactly as the page writes it, with no closing tag.
const QString kWaiting = QStringLiteral("Ожидание подключения...");
const QString kNotConnected = QStringLiteral("<FONT COLOR=red>Не подключено");
const QString kConnectedTo = QStringLiteral("Подключено к <FONT COLOR=maroon>");

} // namespace

// Most cases call OnTimer and OnCmdResult directly and read the label at once, so nothing waits
// for real time. The last case leaves both to the page's own timer and the simulated device.
class TestPollsWidget : public QObject, public TSimFormTest<TPollsWidget>
{
    Q_OBJECT

    QLabel *status() const { return Form->findChild<QLabel *>(); }
    // Found by type, not by object name, so a second QTimer inside the form could make this return
    // the wrong one.
    QTimer *timer() const { return Form->findChild<QTimer *>(); }

private slots:
    void initTestCase() { QVERIFY(OpenBench()); }
    void cleanupTestCase() { CloseBench(); }
    void init()
    {
        Form = Bench->Place<TPollsWidget>();
    }
    void cleanup()
    {
        // A new form for each test means no request is left outstanding from the one before, a
        // state that decides whether a reply counts.
        delete Form;
        Form = nullptr;
    }

    void modeStartsAndStopsTheTimer()
    {
        QVERIFY(!timer()->isActive());
        QVERIFY(status()->text().isEmpty());
        Form->SetPollsMode(1);
        QCOMPARE(status()->text(), kWaiting);
        QVERIFY(timer()->isActive());
        QCOMPARE(timer()->interval(), 1700);
        Form->SetPollsMode(0);
        QVERIFY(status()->text().isEmpty());
        QVERIFY(!timer()->isActive());
    }

    void unansweredRequestIsRepeatedOnTheEleventhTick()
    {
        QSignalSpy Sent(Form, &TPollsWidget::SignSendCmd);
        Form->SetPollsMode(1);
        // Called by hand, and no event loop runs in this test, so the real 1700 ms timer adds no
        // ticks to the count. The first tick after opening sends at once.
        Form->OnTimer();
        QCOMPARE(Sent.count(), 1);
        QCOMPARE(Sent.last().at(0).value<TCmdData>().Cmd, QStringLiteral("BW"));
        // 1700 ms x 11 = 18.7 s without an answer before the next request.
        for (int Tick = 1; Tick <= 10; ++Tick)
            Form->OnTimer();
        // The first tick sent one request and the ten silent ticks of the loop add none, so the
        // count is still 1. The eleventh tick below makes it 2.
        QCOMPARE(Sent.count(), 1);
        Form->OnTimer();
        QCOMPARE(Sent.count(), 2);
        // Answered: the next tick asks again.
        Form->OnCmdResult(result(QStringLiteral("BW"), QStringLiteral("2,0,1,\"\"")));
        Form->OnTimer();
        QCOMPARE(Sent.count(), 3);
    }

    // A tick sends nothing in either idle state: before the mode was ever set, and after it was
    // set to 0.
    void nothingIsSentWhenIdle()
    {
        QSignalSpy Sent(Form, &TPollsWidget::SignSendCmd);
        Form->OnTimer();
        Form->SetPollsMode(0);
        Form->OnTimer();
        QCOMPARE(Sent.count(), 0);
    }

    // The third field of the answer is the state: 2 shows the network, 0 shows not connected,
    // another number leaves the label alone. The fourth field is the name.
    void replyTexts_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("shown");
        QTest::newRow("connected") << "2,0,2,\"Office\"" << kConnectedTo + "Office";
        QTest::newRow("not connected") << "2,0,0,\"\"" << kNotConnected;
        QTest::newRow("connecting keeps the text") << "2,0,1,\"\"" << kWaiting;
        QTest::newRow("other state keeps the text") << "2,0,7,\"X\"" << kWaiting;
        // A missing name is not an error: the state alone decides, and the text ends after the
        // prefix.
        QTest::newRow("connected, no name field") << "2,0,2" << kConnectedTo;
        // An empty answer, like a state that is not a number, counts as not connected and does not
        // leave the page waiting.
        QTest::newRow("failed request") << "" << kNotConnected;
        QTest::newRow("state not a number") << "2,0,two,\"X\"" << kNotConnected;
        QTest::newRow("unquoted name") << "2,0,2,Lab" << kConnectedTo + "Lab";
        QTest::newRow("comma in the name") << "2,0,2,\"Lab,2\"" << kConnectedTo + "Lab,2";
        // The label holds markup, so the name has to be escaped: otherwise x would show in bold
        // and the tags would vanish from the name.
        QTest::newRow("markup in the name") << "2,0,2,\"<b>x</b>\"" << kConnectedTo + "&lt;b&gt;x&lt;/b&gt;";
    }
    void replyTexts()
    {
        QFETCH(QString, answer);
        Form->SetPollsMode(1);
        // The tick comes before the reply because a result is only taken while a request is
        // outstanding. Without it every row would keep the waiting text.
        Form->OnTimer();
        Form->OnCmdResult(result(QStringLiteral("BW"), answer));
        QTEST(status()->text(), "shown");
    }

    void replyAfterLeavingChangesNothing()
    {
        QSignalSpy Sent(Form, &TPollsWidget::SignSendCmd);
        Form->SetPollsMode(1);
        Form->OnTimer();
        QCOMPARE(Sent.count(), 1);
        // Leaving drops the outstanding request along with the text, so the valid answer on the
        // next line has nothing to match.
        Form->SetPollsMode(0);
        Form->OnCmdResult(result(QStringLiteral("BW"), QStringLiteral("2,0,2,\"Office\"")));
        QVERIFY(status()->text().isEmpty());
        // Opened again, the late reply of the earlier visit is no answer to this one.
        Form->SetPollsMode(1);
        Form->OnCmdResult(result(QStringLiteral("BW"), QStringLiteral("2,0,0,\"\"")));
        QCOMPARE(status()->text(), kWaiting);
        // Another command's result is no answer either.
        Form->OnTimer();
        // A request is outstanding here and the answer is one that would show Office, so the
        // command name alone makes the page ignore it.
        TCmdData Other = result(QStringLiteral("BW"), QStringLiteral("2,0,2,\"Office\""));
        Other.Cmd = QStringLiteral("BG");
        Form->OnCmdResult(Other);
        QCOMPARE(status()->text(), kWaiting);
    }

    void wpsJoinIsFollowedToTheEnd()
    {
        Bench->Device->AddWiFiNetwork(SimNetwork(QStringLiteral("Office"), 3, -48));
        Bench->Device->SetWpsNetwork(QStringLiteral("Office"));
        // The editor starts WPS, then opens this page. Requests of the earlier tests are
        // answered before it, so their late replies find the page idle.
        TUSBThread *L = Bench->Usb.Link;
        // Queued, so that OnSendCmd runs in the thread the link object lives in and not in the
        // test's own.
        QMetaObject::invokeMethod(L, [L] { L->OnSendCmd(TCmdData(QStringLiteral("NW"))); }, Qt::QueuedConnection);
        QVERIFY(QTest::qWaitFor([&] { return Bench->Usb.CountResults(QStringLiteral("NW")) == 1; }, TSimBench::kWaitMs));
        Form->SetPollsMode(1);
        // Real ticks come 1700 ms apart and more than one request is expected, hence three times
        // the usual limit.
        QVERIFY(QTest::qWaitFor([&] { return status()->text() != kWaiting; }, 3 * TSimBench::kWaitMs));
        QCOMPARE(status()->text(), kConnectedTo + QStringLiteral("Office"));
        QVERIFY(Bench->Requests(QStringLiteral("BW")) >= 2);
    }
};

QTEST_MAIN(TestPollsWidget)
#include "tst_pollswidget.moc"
