// The whole program with a simulated Tivor-II on the USB link: the installer connects, opens
// the journal and the module state from the device panel's menu, goes back and disconnects.
#include "connect/StateDvcWidget.h"
#include "journal/JrnWidget.h"
#include "tests/support/ProgramRig.h"
#include "tests/support/TempSettings.h"

#include <QLabel>
#include <QListView>
#include <QTextDocument>
#include <QtTest>

#include <memory>

using namespace ProgramRig;

namespace {

int framesOf(const TSimDevice &Device, const QString &Cmd)
{
    const QStringList Requests = Device.Requests();
    return int(std::count_if(Requests.cbegin(), Requests.cend(), [&Cmd](const QString &F) { return F == Cmd; }));
}

QStringList shownLines(const QLabel *L)
{
    QTextDocument Doc;
    Doc.setHtml(L->text());
    return Doc.toPlainText().split(QLatin1Char('\n'));
}

} // namespace

class TestTivorScreens : public QObject, TSettingsPerTest {
    Q_OBJECT

    TWindowDriver Ui;

    /// Back from a work page to the parameters, with the panel's system button.
    void back() { QTest::mouseClick(Ui.Panel()->findChild<QToolButton *>(QStringLiteral("GrayButton")), Qt::LeftButton); }
    /// Connects the listed Tivor-II (no password) and waits for the panel.
    void connectTivor()
    {
        QVERIFY(Ui.WaitListed(QStringLiteral("Коммуникатор Тивор-II")));
        Ui.Connect();
        QVERIFY(Ui.WaitPanel());
    }

private slots:
    void init()
    {
        QVERIFY(FreshSettings());
    }
    void cleanup() { DropSettings(); }

    void journalAndStateThroughThePanel()
    {
        auto Device = std::make_shared<TSimDevice>(DvcModel::TivorII, QString(), QString());
        Device->SetJournal({QStringLiteral("01-02-23 10:00:00 xphn xnew S1 3 E130 Тревога зона 5"),
                            QStringLiteral("02-02-23 11:30:15 xgpr xskp Снятие"),
                            QStringLiteral("03-02-23 08:00:00 xeth xgsm S    E401 Взятие пользователь 2")});
        TSimGsmState Gsm;
        Gsm.Balance = QStringLiteral("123.45");
        Device->SetGsmState(Gsm);
        TSimEthState Eth;
        Eth.State = 1;
        Eth.Error = 3;
        Eth.Address = QStringLiteral("10.0.0.1");
        Device->SetEthState(Eth);

        bool Driven = false;
        Run(UsbSeams(Device), [&] {
            connectTivor();
            if (QTest::currentTestFailed())
                return;

            auto *Jrn = Ui.Panel()->findChild<TJrnWidget *>();
            auto *State = Ui.Panel()->findChild<TStateDvcWidget *>();
            QVERIFY(Jrn && State);
            QListView *List = Jrn->findChild<QListView *>();

            // The journal: newest first, polled while it is shown.
            QVERIFY(Ui.ChooseMenu(QStringLiteral("Журнал")));
            QCOMPARE(Ui.Panel()->CurrentPage(), int(TDvcWidget::JournalPage));
            QVERIFY(Jrn->isVisible());
            QVERIFY(QTest::qWaitFor([&] { return List->model()->rowCount() == 3; }, kWaitMs));
            const QVariantList Row0 = List->model()->index(0, 0).data().toList();
            QCOMPARE(Row0.value(0).toString(), QStringLiteral("Взятие пользователь 2"));
            QCOMPARE(Row0.value(2).toString(), QStringLiteral("Ethernet"));
            QCOMPARE(Row0.value(4).toString(), QStringLiteral("Нет"));
            QCOMPARE(Row0.value(5).toString(), QStringLiteral("E401"));
            Device->AddJournalRecord(QStringLiteral("04-02-23 09:15:00 xgsm xnew S 2  E130 Тревога зона 1"));
            QVERIFY(QTest::qWaitFor([&] { return List->model()->rowCount() == 4; }, kWaitMs));
            QCOMPARE(List->model()->index(0, 0).data().toList().value(4).toString(), QStringLiteral("2"));

            // Back: the parameters page, and the journal is no longer asked for.
            back();
            QCOMPARE(Ui.Panel()->CurrentPage(), int(TDvcWidget::ParamsPage));
            QTest::qWait(300);
            const int Asked = framesOf(*Device, QStringLiteral("J"));
            QTest::qWait(TJrnWidget::kPollPeriodMs + 500);
            QCOMPARE(framesOf(*Device, QStringLiteral("J")), Asked);
            QCOMPARE(List->model()->rowCount(), 4);

            // The module state.
            QVERIFY(Ui.ChooseMenu(QStringLiteral("Состояние")));
            QCOMPARE(Ui.Panel()->CurrentPage(), int(TDvcWidget::StatePage));
            const auto *GsmValues = State->findChild<QLabel *>(QStringLiteral("GsmValues"));
            const auto *EthValues = State->findChild<QLabel *>(QStringLiteral("EthValues"));
            QVERIFY(QTest::qWaitFor([&] { return shownLines(EthValues).value(2) == QStringLiteral("10.0.0.1"); },
                                    kWaitMs));
            QVERIFY(QTest::qWaitFor([&] { return shownLines(GsmValues).value(3) == QStringLiteral("123.45р"); },
                                    kWaitMs));
            QCOMPARE(shownLines(GsmValues), (QStringList{"Готов", "Нет", "17", "123.45р"}));
            QCOMPARE(shownLines(EthValues), (QStringList{"Инициализирован", "3", "10.0.0.1"}));

            // The platform's Back key disconnects from the state page too: its requests stop
            // and the session is closed.
            QTest::keyClick(Ui.Panel(), Qt::Key_Back);
            QVERIFY(Ui.WaitSelection());
            QVERIFY(QTest::qWaitFor([&] { return Device->CloseCount() > 0; }, kWaitMs));
            const int StateAsked = framesOf(*Device, QStringLiteral("BG"));
            QTest::qWait(TStateDvcWidget::kPollPeriodMs + 500);
            QCOMPARE(framesOf(*Device, QStringLiteral("BG")), StateAsked);

            // The next connection starts with an empty journal.
            connectTivor();
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(List->model()->rowCount(), 0);
            // It starts on the parameters, not on the page the last session was left on.
            QCOMPARE(Ui.Panel()->CurrentPage(), int(TDvcWidget::ParamsPage));
            QCOMPARE(Ui.Panel()->SysMenuMode(), SysMenuOpen);
            QVERIFY(Ui.ChooseMenu(QStringLiteral("Отключиться")));
            QVERIFY(Ui.WaitSelection());
            Driven = true;
        });
        QVERIFY(Driven);
        QVERIFY(Device->Mistakes().isEmpty());
    }
};

QTEST_APPLESS_MAIN(TestTivorScreens)
#include "tst_tivorscreens.moc"
