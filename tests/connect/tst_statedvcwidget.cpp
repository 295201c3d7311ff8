// The module state screen: what it shows of each reply, when it asks, and the values of a
// simulated Tivor-II on the USB link.
#include "connect/StateDvcWidget.h"
#include "link/LinkHub.h"
#include "link/LinkTypes.h"
#include "link/MetaTypes.h"
#include "tests/support/CmdRecords.h"
#include "tests/support/TestScreen.h"
#include "tests/support/UsbLinkRig.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTextDocument>
#include <QtTest>

#include <memory>

namespace {

// Lists the commands of the recorded emissions in the order they were sent. Each signal must carry
// a TCmdData as its first argument; QVariant would turn any other type into a default-constructed
// record and the comparison would show that record's Cmd.
QStringList commandsOf(const QSignalSpy &Spy)
{
    QStringList Cmds;
    for (const QList<QVariant> &Args : Spy)
        Cmds << Args.at(0).value<TCmdData>().Cmd;
    return Cmds;
}

} // namespace

// Most tests hand replies straight to OnCmdResult() and read the labels back; showsSimulatedDevice
// alone puts a link on Hub and lets the widget poll a device.
class TestStateDvcWidget : public QObject {
    Q_OBJECT

    std::unique_ptr<TTestPage> Screen;
    TLinkHub Hub; ///< without links: the test plays the device

    /// The lines a label shows, as the installer reads them.
    static QStringList shown(TStateDvcWidget &W, const QString &Name)
    {
        // Passing the rich text through QTextDocument drops tags, resolves entities and turns line
        // breaks into newlines, so the tests compare what is readable and not the markup. split()
        // keeps empty parts, so a blank value still holds its place in the list.
        QTextDocument Doc;
        Doc.setHtml(W.findChild<QLabel *>(Name)->text());
        return Doc.toPlainText().split(QLatin1Char('\n'));
    }
    static QStringList gsm(TStateDvcWidget &W) { return shown(W, QStringLiteral("GsmValues")); }
    static QStringList eth(TStateDvcWidget &W) { return shown(W, QStringLiteral("EthValues")); }

private slots:
    void initTestCase() { RegisterMetaTypes(); }
    void init() { Screen = std::make_unique<TTestPage>(); }
    // The widgets are locals of the test functions, so each has already left its parent page when
    // the page is destroyed here.
    void cleanup() { Screen.reset(); }

    void startsWithInitialValues()
    {
        TStateDvcWidget W(Hub, &Screen->Page);
        QCOMPARE(W.objectName(), QStringLiteral("StateDvcWidget"));
        QCOMPARE(shown(W, QStringLiteral("GsmCaptions")),
                 (QStringList{"GSM модуль:", "Ошибка GSM/GPRS:", "Уровень:", "Баланс:"}));
        QCOMPARE(shown(W, QStringLiteral("EthCaptions")), (QStringList{"Ethernet модуль:", "Ошибка Ethernet:", "IP адрес:"}));
        // Before any reply the balance is blank. "Нет" in that place appears only after a reply
        // without a balance, so the two cases can be told apart.
        QCOMPARE(gsm(W), (QStringList{"Выключен", "Нет", "0", ""}));
        QCOMPARE(eth(W), (QStringList{"Выключен", "Нет", ""}));
    }

    void gsmReplies_data()
    {
        // Answer is "state,error,level,balance" as the device sends it; Error is the error code
        // handed over with the reply.
        QTest::addColumn<QString>("Answer");
        QTest::addColumn<int>("Error");
        QTest::addColumn<QStringList>("Shown");
        // Traced: state 2 gives "Готов", error 0 gives "Нет", level 17 is shown as it is, and the
        // letter N in place of a sum gives "Не получен".
        QTest::newRow("ready, balance not received") << "2,0,17,N" << 0 << QStringList{"Готов", "Нет", "17", "Не получен"};
        QTest::newRow("balance") << "2,0,25,123.45" << 0 << QStringList{"Готов", "Нет", "25", "123.45р"};
        QTest::newRow("balance error") << "3,12,0,E" << 0 << QStringList{"Ошибка", "12", "0", "Ошибка"};
        QTest::newRow("no balance") << "1,0,5," << 0 << QStringList{"Инициализирован", "Нет", "5", "Нет"};
        // A state number outside the known ones leaves its line blank, while the other fields are
        // still shown.
        QTest::newRow("unknown module state") << "7,0,9,N" << 0 << QStringList{"", "Нет", "9", "Не получен"};
        QTest::newRow("fields missing") << "2" << 0 << QStringList{"Готов", "Нет", "0", "Нет"};
        // Text that is not a whole number counts as 0: "x" gives "Выключен" and "1e3" gives level
        // 0. The negative error -3 is shown as no error.
        QTest::newRow("not numbers") << "x,-3,1e3,N" << 0 << QStringList{"Выключен", "Нет", "0", "Не получен"};
        QTest::newRow("error reply") << "" << 100 << QStringList{"Выключен", "Нет", "0", "Нет"};
        // The device's text has to be escaped before it goes into the label. Otherwise shown()
        // would lose the tags and return "5р".
        QTest::newRow("markup in the balance") << "2,0,17,<b>5</b>" << 0 << QStringList{"Готов", "Нет", "17", "<b>5</b>р"};
    }

    void gsmReplies()
    {
        QFETCH(QString, Answer);
        QFETCH(int, Error);
        QFETCH(QStringList, Shown);
        TStateDvcWidget W(Hub, &Screen->Page);
        // This first reply puts other values in all four lines, so a row that expects defaults,
        // such as the error reply, proves that the old values were replaced and not just left
        // unset.
        W.OnCmdResult(result(QStringLiteral("BG"), QStringLiteral("3,4,5,6")));
        W.OnCmdResult(result(QStringLiteral("BG"), Answer, Error));
        QCOMPARE(gsm(W), Shown);
    }

    void ethReplies_data()
    {
        QTest::addColumn<QString>("Answer");
        QTest::addColumn<QStringList>("Shown");
        // The reply is "state,error" followed by the address parts, which are joined with dots:
        // 10,0,0,1 becomes 10.0.0.1.
        QTest::newRow("initialised, error 3") << "1,3,10,0,0,1" << QStringList{"Инициализирован", "3", "10.0.0.1"};
        QTest::newRow("ready") << "2,0,192,168,0,5" << QStringList{"Готов", "Нет", "192.168.0.5"};
        // Only four address parts are taken, so the trailing 9 is dropped; the next row shows that
        // fewer parts are joined without padding.
        QTest::newRow("extra fields left out") << "2,0,192,168,0,5,9" << QStringList{"Готов", "Нет", "192.168.0.5"};
        QTest::newRow("short address") << "2,0,10,1" << QStringList{"Готов", "Нет", "10.1"};
        QTest::newRow("unknown module state") << "7,0,10,0,0,1" << QStringList{"", "Нет", "10.0.0.1"};
        QTest::newRow("error reply") << "" << QStringList{"Выключен", "Нет", ""};
        QTest::newRow("markup in the address") << "2,0,<i>1</i>,2,3,4" << QStringList{"Готов", "Нет", "<i>1</i>.2.3.4"};
    }

    void ethReplies()
    {
        QFETCH(QString, Answer);
        QFETCH(QStringList, Shown);
        TStateDvcWidget W(Hub, &Screen->Page);
        W.OnCmdResult(result(QStringLiteral("BE"), Answer));
        QCOMPARE(eth(W), Shown);
    }

    void otherCommandsLeaveTablesAlone()
    {
        TStateDvcWidget W(Hub, &Screen->Page);
        W.OnCmdResult(result(QStringLiteral("BG"), QStringLiteral("2,0,17,N")));
        W.OnCmdResult(result(QStringLiteral("BE"), QStringLiteral("1,3,10,0,0,1")));
        // "bg" is in the list because commands are matched with regard to case. Had any of these
        // replies been accepted, its leading 0 would have turned a table to "Выключен".
        for (const QString &Cmd : {QStringLiteral("J"), QStringLiteral("R"), QStringLiteral("BW"), QStringLiteral("bg")})
            W.OnCmdResult(result(Cmd, QStringLiteral("0,9,9,9,9,9")));
        QCOMPARE(gsm(W), (QStringList{"Готов", "Нет", "17", "Не получен"}));
        QCOMPARE(eth(W), (QStringList{"Инициализирован", "3", "10.0.0.1"}));
    }

    void asksForEachModuleOnceAtATime()
    {
        TStateDvcWidget W(Hub, &Screen->Page);
        // The spy has to exist before SetActive(true), which sends both requests at once, without
        // waiting for the first timer tick.
        QSignalSpy Sent(&W, &TStateDvcWidget::SignSendCmd);
        QVERIFY(!W.IsActive());

        W.SetActive(true);
        QVERIFY(W.IsActive());
        QCOMPARE(commandsOf(Sent), (QStringList{"BG", "BE"}));
        const TCmdData C = Sent.at(0).at(0).value<TCmdData>();
        // Both requests are bare commands; the first one stands for them here.
        QVERIFY(C.Prm.isEmpty() && C.Value.isEmpty() && C.Number == 0 && C.CharId == 0 && C.Format == 0);

        // Both unanswered: nothing more. Only "BE" answered: only "BE" again.
        W.OnTimer();
        // The timer slot was called by hand with both replies outstanding, so the count must stay
        // at 2.
        QCOMPARE(Sent.count(), 2);
        // An error reply counts as an answer too: it frees "BE" for the next poll while "BG" stays
        // pending.
        W.OnCmdResult(result(QStringLiteral("BE"), QString(), 100));
        // Two periods leave room for a full timer interval wherever in the current one the reply
        // fell.
        QVERIFY(QTest::qWaitFor([&] { return Sent.count() == 3; }, 2 * TStateDvcWidget::kPollPeriodMs));
        QCOMPARE(commandsOf(Sent).last(), QStringLiteral("BE"));

        // Leaving forgets the unanswered requests; coming back asks for both at once.
        W.SetActive(false);
        QVERIFY(!W.IsActive());
        W.SetActive(true);
        // mid(3) skips the first pair and the repeated "BE". "BG" is asked again although its
        // first request was not answered.
        QCOMPARE(commandsOf(Sent).mid(3), (QStringList{"BG", "BE"}));
        W.SetActive(false);
        // Waiting longer than one period would catch a timer still running. The 5 is 2 at first, 1
        // repeat and 2 after coming back.
        QTest::qWait(TStateDvcWidget::kPollPeriodMs + 300);
        QCOMPARE(Sent.count(), 5);
    }

    // The screen works the same whether it was made before the link came or after.
    void showsSimulatedDevice_data()
    {
        QTest::addColumn<bool>("MadeFirst");
        QTest::newRow("made after the link") << false;
        QTest::newRow("made before the link") << true;
    }
    void showsSimulatedDevice()
    {
        QFETCH(bool, MadeFirst);
        auto Device = std::make_shared<TSimDevice>(DvcModel::TivorII, QString(), QString(), QHash<QString, QString>());
        // State and Error keep their defaults, which the screen is expected to show as "Готов" and
        // "Нет".
        TSimGsmState Gsm;
        Gsm.Balance = QStringLiteral("250.10");
        Gsm.Level = 21;
        Device->SetGsmState(Gsm);
        TSimEthState Eth;
        Eth.State = 3;
        Eth.Error = 4;
        Eth.Address = QStringLiteral("10.0.0.1");
        Device->SetEthState(Eth);
        // Declared before the rig, so it is destroyed after it: in both rows the widget outlives
        // the link.
        std::unique_ptr<TStateDvcWidget> Made;
        if (MadeFirst)
            Made = std::make_unique<TStateDvcWidget>(Hub, &Screen->Page);
        TUsbLinkRig Rig(Device, TUsbLinkRig::InProcess, &Hub);
        QVERIFY(Rig.Select());
        if (!MadeFirst)
            Made = std::make_unique<TStateDvcWidget>(Hub, &Screen->Page);

        TStateDvcWidget &W = *Made;
        W.resize(Screen->Page.size());
        W.show();
        W.SetActive(true);
        // The balance is the last line of the table, and value(3) gives an empty string if there
        // are fewer lines. Once it shows, the whole table can be compared without more waiting.
        QVERIFY(QTest::qWaitFor([&] { return gsm(W).value(3) == QStringLiteral("250.10р"); }, TUsbLinkRig::kWaitMs));
        QCOMPARE(gsm(W), (QStringList{"Готов", "Нет", "21", "250.10р"}));
        // The Ethernet values come with a reply of their own, so they need a separate wait.
        QVERIFY(QTest::qWaitFor([&] { return eth(W).value(2) == QStringLiteral("10.0.0.1"); }, TUsbLinkRig::kWaitMs));
        QCOMPARE(eth(W), (QStringList{"Ошибка", "4", "10.0.0.1"}));

        // Values follow the device while the screen is shown.
        Gsm.Level = 3;
        // Only the level differs from before, and nobody tells the widget: the new value can
        // appear only through a repeated poll.
        Device->SetGsmState(Gsm);
        QVERIFY(QTest::qWaitFor([&] { return gsm(W).value(2) == QStringLiteral("3"); }, TUsbLinkRig::kWaitMs));
        W.SetActive(false);
        // Counted after the screen is left, so requests sent up to then are part of the base and
        // any later one makes the comparison fail.
        const int Asked = Rig.CountFrames(QStringLiteral("BG"));
        QTest::qWait(TStateDvcWidget::kPollPeriodMs + 500);
        QCOMPARE(Rig.CountFrames(QStringLiteral("BG")), Asked);
    }
};

QTEST_MAIN(TestStateDvcWidget)
#include "tst_statedvcwidget.moc"
