// The whole program with a simulated Tivor-II on the USB link: the installer connects, opens
// the journal and the module state from the device panel's menu, goes back and disconnects.
#include "app/MainWin.h"
#include "app/Program.h"
#include "connect/DvcWidget.h"
#include "connect/SelDvcWidget.h"
#include "connect/StateDvcWidget.h"
#include "journal/JrnWidget.h"
#include "link/LinkTypes.h"
#include "tests/support/TempSettings.h"
#include "tools/devsim/SimBtAir.h"
#include "tools/devsim/SimBtBackend.h"
#include "tools/devsim/SimDevice.h"
#include "tools/devsim/SimPorts.h"

#include <QAction>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTextDocument>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

constexpr int kWaitMs = 10000;

/// Runs the whole program on the in-process ports with the device behind them and no
/// Bluetooth device about. Drive runs inside it once it has started; then it quits.
int runProgram(std::shared_ptr<TSimDevice> Device, const std::function<void()> &Drive)
{
    TProgramSeams Seams;
    Seams.KeyringService = QStringLiteral("KorvisaTivorScreensTest");
    Seams.MakePort = [Device] {
        auto Ports = std::make_unique<TSimPorts>();
        Ports->AddDevice(Device);
        return Ports;
    };
    auto Air = std::make_shared<TSimBtAir>();
    Seams.MakeBackend = [Air] { return std::make_unique<TSimBtBackend>(Air); };
    Seams.OnStarted = [&Drive] {
        Drive();
        QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    };
    static char Name[] = "tst_tivorscreens";
    static char *Argv[] = {Name, nullptr};
    int Argc = 1;
    return RunProgram(Argc, Argv, Seams);
}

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

/// The installer's hand: finds what the window shows and presses it.
struct TInstaller {
    TMainWin *Win = MainWin;

    TDvcWidget *panel() const { return Win->DevicePanel(); }
    QToolButton *sysButton() const { return panel()->findChild<QToolButton *>(QStringLiteral("GrayButton")); }

    bool press(QWidget *Parent, const QString &Text) const
    {
        for (QPushButton *B : Parent->findChildren<QPushButton *>()) {
            if (B->text() == Text && B->isVisible() && B->isEnabled()) {
                QTest::mouseClick(B, Qt::LeftButton);
                return true;
            }
        }
        return false;
    }

    /// Opens the panel's menu and chooses the entry.
    bool choose(const QString &Text) const
    {
        QTest::mouseClick(sysButton(), Qt::LeftButton);
        QMenu *Menu = panel()->findChild<QMenu *>();
        if (!QTest::qWaitFor([&] { return Menu->isVisible(); }, kWaitMs))
            return false;
        for (QAction *A : Menu->actions()) {
            if (A->text() == Text) {
                QTest::mouseClick(Menu, Qt::LeftButton, Qt::NoModifier, Menu->actionGeometry(A).center());
                return QTest::qWaitFor([&] { return !Menu->isVisible(); }, kWaitMs);
            }
        }
        return false;
    }

    void back() const { QTest::mouseClick(sysButton(), Qt::LeftButton); }

    /// Waits for the Tivor-II in the list and connects to it (this model takes no password).
    bool connectFound() const
    {
        TSelDvcWidget *Sel = Win->SelectionScreen();
        const bool Found = QTest::qWaitFor([&] {
            const auto D = Sel->SelectedDevice();
            return D && D->DvcType == DvcModel::TivorII && D->State == DvcPresence::Found;
        }, kWaitMs);
        return Found && press(Sel, QStringLiteral("Подключиться"))
            && QTest::qWaitFor([&] { return Win->CurrentPage() == TMainWin::PanelPage; }, kWaitMs);
    }
};

} // namespace

class TestTivorScreens : public QObject {
    Q_OBJECT

    std::unique_ptr<TTempSettings> Settings;

private slots:
    void init()
    {
        Settings = std::make_unique<TTempSettings>();
        QVERIFY(Settings->IsValid());
    }
    void cleanup() { Settings.reset(); }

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
        runProgram(Device, [&] {
            QVERIFY(MainWin != nullptr);
            TInstaller I;
            QVERIFY(I.connectFound());

            auto *Jrn = I.panel()->findChild<TJrnWidget *>();
            auto *State = I.panel()->findChild<TStateDvcWidget *>();
            QVERIFY(Jrn && State);
            QListView *List = Jrn->findChild<QListView *>();

            // The journal: newest first, polled while it is shown.
            QVERIFY(I.choose(QStringLiteral("Журнал")));
            QCOMPARE(I.panel()->CurrentPage(), int(TDvcWidget::JournalPage));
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
            I.back();
            QCOMPARE(I.panel()->CurrentPage(), int(TDvcWidget::ParamsPage));
            QTest::qWait(300);
            const int Asked = framesOf(*Device, QStringLiteral("J"));
            QTest::qWait(TJrnWidget::kPollPeriodMs + 500);
            QCOMPARE(framesOf(*Device, QStringLiteral("J")), Asked);
            QCOMPARE(List->model()->rowCount(), 4);

            // The module state.
            QVERIFY(I.choose(QStringLiteral("Состояние")));
            QCOMPARE(I.panel()->CurrentPage(), int(TDvcWidget::StatePage));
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
            QTest::keyClick(I.panel(), Qt::Key_Back);
            QVERIFY(QTest::qWaitFor([&] { return I.Win->CurrentPage() == TMainWin::SelectionPage; }, kWaitMs));
            QVERIFY(QTest::qWaitFor([&] { return Device->CloseCount() > 0; }, kWaitMs));
            const int StateAsked = framesOf(*Device, QStringLiteral("BG"));
            QTest::qWait(TStateDvcWidget::kPollPeriodMs + 500);
            QCOMPARE(framesOf(*Device, QStringLiteral("BG")), StateAsked);

            // The next connection starts with an empty journal.
            QVERIFY(I.connectFound());
            QCOMPARE(List->model()->rowCount(), 0);
            // It starts on the parameters, not on the page the last session was left on.
            QCOMPARE(I.panel()->CurrentPage(), int(TDvcWidget::ParamsPage));
            QCOMPARE(I.panel()->SysMenuMode(), SysMenuOpen);
            QVERIFY(I.choose(QStringLiteral("Отключиться")));
            QVERIFY(QTest::qWaitFor([&] { return I.Win->CurrentPage() == TMainWin::SelectionPage; }, kWaitMs));
            Driven = true;
        });
        QVERIFY(Driven);
        QVERIFY(Device->Mistakes().isEmpty());
    }
};

QTEST_APPLESS_MAIN(TestTivorScreens)
#include "tst_tivorscreens.moc"
