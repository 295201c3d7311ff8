/*
 * Checks the screen where a device is found, filtered, chosen and connected, and where work on a
 * configuration file begins. The bench supplies the hub, links, stored parameters and model; the
 * tests play the links with Announce() and ReportState() and read the answers from widgets,
 * signals and parameters. init() makes just the bench, and each test calls open() itself, so
 * filters and remembered devices can be set before the screen reads them. Dialogs, the shadow
 * behind them and balloons are reached through global pointers, so deferred deletions have to be
 * flushed before those are compared with null.
 */
#include "connect/AboutDialog.h"
#include "connect/DvcListModel.h"
#include "connect/SelDvcWidget.h"
#include "register/Register.h"
#include "settings/PasswordRules.h"
#include "tests/support/BalloonText.h"
#include "tests/support/KeyboardDrive.h"
#include "tests/support/ScreensBench.h"
#include "tests/support/TestScreen.h"
#include "ui/AppStyle.h"
#include "ui/Balloons.h"
#include "ui/DesktopIntegration.h"
#include "ui/KeyboardUse.h"
#include "ui/PwdDialog.h"
#include "ui/ScreenShadow.h"
#include "ui/SelectDialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QToolButton>
#include <QAbstractItemModelTester>
#include <QtTest>

#include <memory>

namespace {

// Shared by several tests for devices of different models; where two Bluetooth devices must be
// told apart, one of them gets another address.
const QString kBtAddress = QStringLiteral("00:11:22:33:44:55");
// The row's text for a Pelkan with the serial "00042". The serial is shown as it was reported,
// with its leading zeros.
const QString kPelkan = QStringLiteral("УОО Пелкан № 00042");

} // namespace

// The screen is built on the bench's hub, so the bench must outlive it. That is why cleanup()
// deletes the screen first and resets the bench last.
class TestSelDvcWidget : public QObject {
    Q_OBJECT

    std::unique_ptr<TScreensBench> Bench;
    // Null until a test calls open(), so the helpers below may be used only after that.
    TSelDvcWidget *Screen = nullptr;

    void open()
    {
        // Made without a parent, as a window of its own, so deleting it is left to cleanup().
        Screen = new TSelDvcWidget(Bench->Hub);
        Screen->resize(Bench->Metrics.WinSize);
        Screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(Screen));
    }
    QListView *list() const { return Screen->findChild<QListView *>(); }
    // The first push button lying directly on the screen; a null name matches any object name.
    // Buttons inside dialogs lie deeper and are skipped, but a push button added directly to the
    // screen ahead of this one would be returned instead.
    QPushButton *button() const { return Screen->findChild<QPushButton *>(QString(), Qt::FindDirectChildrenOnly); }
    QString status() const { return Screen->findChild<QLabel *>(QStringLiteral("Status"))->text(); }
    QStringList listed() const { return ShownRows(list()->model()); }
    int stateOf(int Row) const { return list()->model()->index(Row, 0).data(TDvcListModel::StateRole).toInt(); }
    // Gives -1 when the view has no current row.
    int currentRow() const { return list()->selectionModel()->currentIndex().row(); }
    void pressButton() { QTest::mouseClick(button(), Qt::LeftButton); }
    /// Types into the open password dialog and confirms.
    void typePassword(const QString &Text, bool Remember)
    {
        // The dialog is reached through a global pointer, so the caller must have opened it first,
        // by pressing the connect button for a device without a stored password.
        QVERIFY(PwdDialog != nullptr);
        QTest::keyClicks(PwdDialog->findChild<QLineEdit *>(), Text);
        PwdDialog->findChild<QCheckBox *>()->setChecked(Remember);
        for (QPushButton *B : PwdDialog->findChildren<QPushButton *>())
            if (B->text() == QStringLiteral("OK")) {
                // A real click on the button found by its text, so the dialog confirms by its own
                // path. It has one such button, hence the break.
                QTest::mouseClick(B, Qt::LeftButton);
                break;
            }
        // The closed dialog is deleted here and not by the click itself; from then on the global
        // pointer is null again.
        FlushDeletions();
        QCOMPARE(PwdDialog, nullptr);
    }
    /// Connects the first row with a remembered password, as far as the links are asked.
    void connectRemembered(const TDvcSelInfo &DI, const QString &Password)
    {
        // The password is stored before the button is pressed, so no dialog comes up. The button
        // connects the current row, so the device given must be the one that is, or becomes,
        // current.
        Bench->Params.SetPassword(PasswordKey(DI), Password);
        Bench->Announce(DI);
        pressButton();
        // The state changes within the click: no answer from a link is needed for it. Tests go on
        // from here by reporting link states.
        QCOMPARE(Screen->ConnState(), int(TSelDvcWidget::Connecting));
    }

private slots:
    void init()
    {
        Bench = std::make_unique<TScreensBench>();
        // A check that fails in init() makes Qt Test skip the test itself, so no screen is built
        // on settings that cannot be used.
        QVERIFY(Bench->Settings.IsValid());
    }
    void cleanup()
    {
        HideBalloon();
        // Balloon and shadow are global like the dialogs and are removed whatever state the test
        // ended in, since other tests begin by expecting neither.
        HideScreenShadow();
        delete Screen;
        Screen = nullptr;
        FlushDeletions();
        // A dialog still open at the end of a test has to go together with the screen. These two
        // checks catch a global pointer that outlives its dialog.
        QCOMPARE(PwdDialog, nullptr);
        QCOMPARE(SelectDialog, nullptr);
        Bench.reset();
    }

    void firstDeviceSelectedOthersLeaveSelection()
    {
        open();
        // With no device there is nothing to connect: the button is disabled and the waiting
        // animation shows. The first device reverses both.
        QVERIFY(!button()->isEnabled());
        QCOMPARE(button()->text(), QStringLiteral("Подключиться"));
        QVERIFY(Screen->findChild<QLabel *>(QStringLiteral("Waiting"))->isVisible());

        Bench->Announce(UsbDevice(DvcModel::Pelkan, QStringLiteral("00042")));
        QCOMPARE(listed(), QStringList{kPelkan});
        QCOMPARE(currentRow(), 0);
        QVERIFY(list()->selectionModel()->isRowSelected(0, QModelIndex()));
        QVERIFY(button()->isEnabled());
        QCOMPARE(button()->accessibleName(), QStringLiteral("Подключиться"));
        // A device is present: the waiting animation stops.
        QVERIFY(!Screen->findChild<QLabel *>(QStringLiteral("Waiting"))->isVisible());

        // The row is made current as by a user's choice, so the next report is checked against an
        // explicit selection: it must add its row below and leave the current one alone.
        list()->selectionModel()->setCurrentIndex(list()->model()->index(0, 0), QItemSelectionModel::SelectCurrent);
        Bench->Announce(BtDevice(DvcModel::Ramsel, QString(), kBtAddress));
        QCOMPARE(listed(), (QStringList{kPelkan, QStringLiteral("УОО Рамсел")}));
        QCOMPARE(currentRow(), 0);
        QCOMPARE(list()->model()->index(1, 0).data(TDvcListModel::LinkNameRole).toString(), QStringLiteral("Bluetooth"));

        // Gone: the entry goes.
        Bench->Announce(UsbDevice(DvcModel::Pelkan, QStringLiteral("00042"), DvcPresence::Gone));
        QCOMPARE(listed(), QStringList{QStringLiteral("УОО Рамсел")});
    }

    // Runs the model through adding, repeating and removing under a checker, then compares what
    // the view shows with what the model holds.
    void listModelKeepsViewsInStep()
    {
        open();
        // The tester watches the model's signals and reports broken rules, such as wrong row
        // counts around an insertion, as failures of this test. It is made before the first device
        // so that it sees every change.
        QAbstractItemModelTester Tester(list()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        Bench->Announce(UsbDevice(DvcModel::Pelkan, QStringLiteral("1")));
        Bench->Announce(BtDevice(DvcModel::Ramsel, QStringLiteral("2"), kBtAddress));
        Bench->Announce(BtDevice(DvcModel::Ramsel, QStringLiteral("2"), kBtAddress));
        Bench->Announce(UsbDevice(DvcModel::Pelkan, QStringLiteral("1"), DvcPresence::Gone));
        // Four reports leave one row: the Pelkan and the Ramsel add one each, the repeated Ramsel
        // adds none, and the Pelkan's going takes one away.
        QCOMPARE(list()->model()->rowCount(), 1);
        // The view shows what the model holds, the current row included.
        QCOMPARE(currentRow(), 0);
        QVERIFY(list()->visualRect(list()->model()->index(0, 0)).height() > 0);
        // A role the model has no data for gives an invalid QVariant, not a made-up default.
        QCOMPARE(list()->model()->index(0, 0).data(Qt::UserRole + 1), QVariant());
        // Resetting works without a connection too, and turns the Bluetooth entry from found to
        // remembered.
        Screen->ResetConnection();
        QCOMPARE(stateOf(0), int(DvcPresence::Remembered));
    }

    void typeFilterAddsAndRemoves()
    {
        open();
        Bench->Announce(UsbDevice(DvcModel::Ramsel, QStringLiteral("7")));
        QCOMPARE(listed().size(), 1);
        // The filter is changed in the parameters without telling the screen. It therefore takes
        // effect as devices are reported, for entries already listed as well as for new ones.
        Bench->Params.SetDvcType(DvcModel::NembaIII);
        // Reported again under the new filter: removed; a new one of that type is not added.
        Bench->Announce(UsbDevice(DvcModel::Ramsel, QStringLiteral("7")));
        QCOMPARE(listed(), QStringList());
        Bench->Announce(BtDevice(DvcModel::Pelkan, QStringLiteral("1"), kBtAddress));
        QCOMPARE(listed(), QStringList());
        Bench->Announce(BtDevice(DvcModel::NembaIII, QStringLiteral("3"), kBtAddress));
        QCOMPARE(listed(), QStringList{QStringLiteral("МТК Немба-III № 3")});
    }

    void rememberedEntryPromotedInPlace()
    {
        // Remembered devices are stored before open(), as the screen lists them when it is built.
        Bench->Params.AddBTDevice(BtDevice(DvcModel::Pelkan, QStringLiteral("00042"), kBtAddress));
        Bench->Params.AddBTDevice(BtDevice(DvcModel::Ramsel, QStringLiteral("5"), QStringLiteral("00:00:00:00:00:05")));
        open();
        QCOMPARE(listed().size(), 2);
        QCOMPARE(stateOf(0), int(DvcPresence::Remembered));
        // Nothing is present yet: the animation runs.
        QVERIFY(Screen->findChild<QLabel *>(QStringLiteral("Waiting"))->isVisible());

        TDvcSelInfo Found = BtDevice(DvcModel::Pelkan, QStringLiteral("00042"), kBtAddress);
        // The report differs from the remembered entry in its pairing, yet it is still the same
        // device: the entry is raised to found in row 0 and no third row appears.
        Found.Pairing = 1;
        Bench->Announce(Found);
        QCOMPARE(listed().size(), 2);
        QCOMPARE(listed().first(), kPelkan);
        QCOMPARE(stateOf(0), int(DvcPresence::Found));
        // A remembered report never demotes a found entry.
        Bench->Announce(BtDevice(DvcModel::Pelkan, QStringLiteral("00042"), kBtAddress, DvcPresence::Remembered));
        QCOMPARE(stateOf(0), int(DvcPresence::Found));
    }

    void usbOnlyFilterHidesRemembered()
    {
        Bench->Params.AddBTDevice(BtDevice(DvcModel::Pelkan, QStringLiteral("00042"), kBtAddress));
        Bench->Params.SetDvcLink(DvcLinkUSB);
        // The adapter is there and would be worth a mention on the status line. The USB filter
        // alone keeps Bluetooth out of both the list and the text.
        Bench->Bt.AdapterState = TBTThread::kAdapterPresent;
        open();
        QCOMPARE(listed(), QStringList());
        QCOMPARE(status(), QStringLiteral("Поиск устройств USB ..."));
    }

    // As the rows show, 0 leaves a link out of the text, 1 puts it among those searched and 2
    // among those unavailable. The filter is 0 for both links, 1 for Bluetooth and 2 for USB. The
    // part about unavailable links starts with its own line break, even when nothing stands before
    // it, and two such links share one plural sentence.
    void statusTexts_data()
    {
        QTest::addColumn<int>("bt");
        QTest::addColumn<int>("usb");
        QTest::addColumn<int>("linkFilter");
        QTest::addColumn<QString>("text");
        QTest::newRow("both searching") << 1 << 1 << 0 << "Поиск устройств Bluetooth, USB ...";
        QTest::newRow("bt searching, usb unavailable") << 1 << 2 << 0 << "Поиск устройств Bluetooth ...<BR>USB недоступен";
        QTest::newRow("only usb unavailable") << 0 << 2 << 0 << "<BR>USB недоступен";
        QTest::newRow("both unavailable") << 2 << 2 << 0 << "<BR>Bluetooth, USB недоступны";
        QTest::newRow("nothing checked") << 0 << 0 << 0 << "";
        QTest::newRow("bluetooth only excludes usb") << 1 << 2 << 1 << "Поиск устройств Bluetooth ...";
        QTest::newRow("usb only excludes bluetooth") << 2 << 1 << 2 << "Поиск устройств USB ...";
    }
    void statusTexts()
    {
        QFETCH(int, bt);
        QFETCH(int, usb);
        QFETCH(int, linkFilter);
        // The link states and the filter are set before the screen is built; the signal below then
        // makes it work out the text from them.
        Bench->Bt.AdapterState = bt;
        Bench->Usb.ModuleState = usb;
        Bench->Params.SetDvcLink(linkFilter);
        open();
        emit Bench->Usb.SignModuleChanged();
        // The signal is handed on to the screen here, before the status line is read.
        TScreensBench::Deliver();
        QTEST(status(), "text");
    }

    // Two kinds of port trouble arrive in one report and appear together on the status line. Each
    // report replaces the one before, so an empty one clears the text.
    void portFaultsOnStatusLine()
    {
        open();
        TPortFault Denied;
        Denied.Kind = TPortFault::NoPermission;
        // A port without permission is described by the group the user has to join, a busy one by
        // the program that holds it.
        Denied.Port = QStringLiteral("/dev/ttyUSB0");
        Denied.Group = QStringLiteral("dialout");
        TPortFault Held;
        Held.Kind = TPortFault::Busy;
        Held.Port = QStringLiteral("/dev/ttyACM0");
        Held.Holder = QStringLiteral("ModemManager");
        Held.HolderPid = 812;
        emit Bench->Usb.SignPortFaults({Denied, Held});
        TScreensBench::Deliver();
        QVERIFY2(status().contains(QStringLiteral("Нет доступа к порту /dev/ttyUSB0: добавьте пользователя в группу "
                                                  "dialout (sudo usermod -aG dialout $USER)")),
                 qPrintable(status()));
        QVERIFY(status().contains(QStringLiteral("Порт /dev/ttyACM0 занят службой ModemManager")));
        // The faults are added to the usual search text and do not take its place.
        QVERIFY(status().startsWith(QStringLiteral("Поиск устройств")));
        // Bluetooth only: the USB ports are none of the installer's business.
        Bench->Params.SetDvcLink(DvcLinkBT);
        // The parameter is changed behind the screen's back, so the status line has to be worked
        // out anew by hand.
        Screen->OnUpdateControls();
        QVERIFY(!status().contains(QStringLiteral("/dev/tty")));
        // The filter goes back to automatic first. Otherwise the text would be missing because of
        // the filter, and the empty report below would prove nothing.
        Bench->Params.SetDvcLink(DvcLinkAuto);
        // The link reports the ports open again: the text goes.
        emit Bench->Usb.SignPortFaults({});
        TScreensBench::Deliver();
        QVERIFY(!status().contains(QStringLiteral("/dev/tty")));
    }

    void aboutFromTheMenu()
    {
        open();
        auto *MenuButton = Screen->findChild<QToolButton *>(QStringLiteral("MenuButton"));
        QVERIFY(MenuButton);
        QCOMPARE(MenuButton->accessibleName(), QStringLiteral("Меню"));
        QTest::mouseClick(MenuButton, Qt::LeftButton);
        auto *Menu = Screen->findChild<QMenu *>();
        QVERIFY(QTest::qWaitFor([&] { return Menu->isVisible(); }));
        QAction *About = nullptr;
        // Keeps the entry already found when a later one does not match, so the loop can run to
        // its end.
        for (QAction *A : Menu->actions())
            About = A->text() == QStringLiteral("О программе") ? A : About;
        QVERIFY(About);
        // The entry is made current and triggered with Return, so no position inside the popup has
        // to be known.
        Menu->setActiveAction(About);
        QTest::keyClick(Menu, Qt::Key_Return);
        auto *Dialog = Screen->findChild<TAboutDialog *>();
        QVERIFY(Dialog);
        QVERIFY(QTest::qWaitForWindowExposed(Dialog));
        QVERIFY(ScreenShadow != nullptr);
        const QString Text = Dialog->findChild<QLabel *>(QStringLiteral("AboutText"))->text();
        QVERIFY(Text.contains(ProgramVersion()));
        QVERIFY(Text.contains(QStringLiteral("Qt ") + QString::fromLatin1(qVersion())));
        // This build has the project's placeholders; only that is told, never the values.
        QVERIFY(Text.contains(QStringLiteral("встроенные значения-заглушки")));
        QVERIFY(!Text.contains(QStringLiteral("4B6F7276"), Qt::CaseInsensitive));
        QVERIFY(!Text.contains(QStringLiteral("0x5A"), Qt::CaseInsensitive));
        // Builds a path the way the dialog shows it: the home directory becomes "~" and the result
        // is escaped for rich text. With the home /home/ann, /home/ann/a.ini becomes ~/a.ini. The
        // slash in the test keeps /home/anna from matching, and mid() leaves the slash in the
        // result.
        const auto shown = [](const QString &Path) {
            const QString Home = QDir::homePath();
            return (Path.startsWith(Home + QLatin1Char('/')) ? QLatin1Char('~') + Path.mid(Home.size()) : Path).toHtmlEscaped();
        };
        QVERIFY2(Text.contains(shown(Bench->Params.StorePath())), qPrintable(Text));
        QVERIFY(Text.contains(shown(TRegister::DefaultPath())));
        QVERIFY(Text.contains(QStringLiteral("KorvisaScreensTest")));
        QVERIFY(Text.contains(QStringLiteral("man korvisa-device")));
        // Escape closes it, and the shadow goes with it.
        QTest::keyClick(Dialog, Qt::Key_Escape);
        // The dialog is deleted here, after which neither it nor the shadow may be found.
        FlushDeletions();
        QVERIFY(Screen->findChild<TAboutDialog *>() == nullptr);
        QCOMPARE(ScreenShadow, nullptr);
    }

    void aboutByKeys()
    {
        TKeyboardUse Keys(qApp);
        open();
        QVERIFY(QTest::qWaitForWindowActive(Screen));
        Screen->FocusDevices();
        QVERIFY(KeyboardDrive::TabTo(QStringLiteral("Меню")));
        QVERIFY(KeyboardDrive::Press(Qt::Key_Return));
        auto *Menu = Screen->findChild<QMenu *>();
        QTRY_VERIFY(Menu->isVisible());
        QVERIFY(KeyboardDrive::Press(Qt::Key_Down));
        QVERIFY(KeyboardDrive::Press(Qt::Key_Return));
        // A QPointer turns null by itself when the dialog is deleted, which is what the end of the
        // test checks.
        QPointer<TAboutDialog> Dialog = Screen->findChild<TAboutDialog *>();
        QVERIFY(Dialog);
        // The popup had the keyboard until now; the focus checks below need the screen's window to
        // be active again.
        QVERIFY(QTest::qWaitForWindowActive(Screen));
        // Tab stays in the card, on its one control, never reaching the screen under it.
        QTRY_COMPARE(KeyboardDrive::FocusName(), QStringLiteral("Закрыть"));
        QCOMPARE(KeyboardDrive::TabRound(), QStringList{QStringLiteral("Закрыть")});
        // Alt+Left closes it as Escape does.
        QVERIFY(KeyboardDrive::Press(Qt::Key_Left, Qt::AltModifier));
        FlushDeletions();
        QVERIFY(Dialog.isNull());
        QCOMPARE(ScreenShadow, nullptr);
    }

    // Of the models tried in this class, Tivor-II is the one that connects with no password, so
    // the press leads straight to the signal, with the password field empty and the model already
    // switched to the type.
    void typeTwoConnectsWithoutDialog()
    {
        open();
        QSignalSpy Connect(Screen, &TSelDvcWidget::SignSetDvcConnect);
        Bench->Announce(UsbDevice(DvcModel::TivorII, QString()));
        pressButton();
        QCOMPARE(PwdDialog, nullptr);
        QCOMPARE(Connect.count(), 1);
        const auto DI = Connect.first().first().value<TDvcSelInfo>();
        QCOMPARE(DI.DvcType, int(DvcModel::TivorII));
        QCOMPARE(DI.Password, QString());
        QCOMPARE(Bench->Model.DvcType(), int(DvcModel::TivorII));
        QCOMPARE(status(), QStringLiteral("Подключение..."));
        QCOMPARE(button()->text(), QStringLiteral("Отмена"));
        QVERIFY(button()->isEnabled());
        // While connecting, the list is locked but the button stays live, since it now serves to
        // cancel.
        QVERIFY(!list()->isEnabled());
    }

    void returnOnARowConnectsIt()
    {
        open();
        QSignalSpy Connect(Screen, &TSelDvcWidget::SignSetDvcConnect);
        // Two on the USB ports, each on its own port.
        TDvcSelInfo First = UsbDevice(DvcModel::TivorII, QStringLiteral("101"));
        TDvcSelInfo Second = UsbDevice(DvcModel::TivorII, QStringLiteral("102"));
        // Each gets a port of its own, so the two count as separate devices and make two rows.
        First.Address = QStringLiteral("/dev/ttyACM0");
        Second.Address = QStringLiteral("/dev/ttyACM1");
        Bench->Announce(First);
        Bench->Announce(Second);
        QCOMPARE(listed().size(), 2);
        list()->setFocus();
        // The arrow keys choose the row, Return connects the one chosen.
        QTest::keyClick(list(), Qt::Key_Home);
        QTest::keyClick(list(), Qt::Key_Down);
        // The row is noted before Return is pressed, and compared afterwards with the place of the
        // device that was actually sent.
        const int Chosen = currentRow();
        QTest::keyClick(list(), Qt::Key_Return);
        QCOMPARE(Connect.count(), 1);
        const auto DI = Connect.first().first().value<TDvcSelInfo>();
        QCOMPARE(Chosen, 1);
        // Looks the sent device up in the model, so the signal must carry the chosen device and
        // not merely some device of the same type.
        QCOMPARE(qobject_cast<TDvcListModel *>(list()->model())->Find(DI), Chosen);
        QCOMPARE(Screen->ConnState(), int(TSelDvcWidget::Connecting));
        // While connecting the list is out of reach: another Return starts nothing.
        QTest::keyClick(list(), Qt::Key_Return);
        QCOMPARE(Connect.count(), 1);
    }

    // Nemba-III is the one row whose password may hold more than digits. The second Pelkan row
    // leaves "remember" unticked.
    void passwordDialog_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("remember");
        QTest::addColumn<bool>("digitsOnly");
        QTest::newRow("Pelkan remembered") << int(DvcModel::Pelkan) << true << true;
        QTest::newRow("Pelkan this time only") << int(DvcModel::Pelkan) << false << true;
        QTest::newRow("Ramsel") << int(DvcModel::Ramsel) << true << true;
        QTest::newRow("Nemba-III") << int(DvcModel::NembaIII) << true << false;
    }
    void passwordDialog()
    {
        QFETCH(int, type);
        QFETCH(bool, remember);
        QFETCH(bool, digitsOnly);
        open();
        QSignalSpy Connect(Screen, &TSelDvcWidget::SignSetDvcConnect);
        const TDvcSelInfo Dvc = UsbDevice(type, QStringLiteral("012345"));
        Bench->Announce(Dvc);
        pressButton();
        QVERIFY(PwdDialog != nullptr);
        QVERIFY(ScreenShadow != nullptr);
        // The hint steers an on-screen keyboard and does not filter typed text, so what is checked
        // here is the hint and not which characters are accepted.
        QCOMPARE(bool(PwdDialog->findChild<QLineEdit *>()->inputMethodHints() & Qt::ImhDigitsOnly), digitsOnly);
        // A second click opens no second dialog.
        Screen->OnConnectClick();
        QCOMPARE(Screen->findChildren<TPwdDialog *>().size(), 1);
        QCOMPARE(Connect.count(), 0);

        // Blanks around the password are dropped, so " 2468 " is sent and stored as "2468".
        typePassword(QStringLiteral(" 2468 "), remember);
        QCOMPARE(ScreenShadow, nullptr);
        QCOMPARE(Connect.count(), 1);
        QCOMPARE(Connect.first().first().value<TDvcSelInfo>().Password, QStringLiteral("2468"));
        // Passwords are stored under the type number and the serial: for a Pelkan, type 4, the key
        // is "4-012345".
        const QString Key = QStringLiteral("%1-012345").arg(type);
        QCOMPARE(Bench->Params.GetPassword(Key), remember ? QStringLiteral("2468") : QString());
        QCOMPARE(Screen->ConnState(), int(TSelDvcWidget::Connecting));
    }

    // Cancelling, and confirming nothing but blanks, must end alike: dialog and shadow gone,
    // nothing sent, nothing stored and the screen idle.
    void passwordDialogCancelledOrEmpty_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("cancelled") << true;
        QTest::newRow("empty") << false;
    }
    void passwordDialogCancelledOrEmpty()
    {
        QFETCH(bool, cancel);
        open();
        QSignalSpy Connect(Screen, &TSelDvcWidget::SignSetDvcConnect);
        Bench->Announce(UsbDevice(DvcModel::Pelkan, QStringLiteral("00042")));
        pressButton();
        if (cancel) {
            for (QPushButton *B : PwdDialog->findChildren<QPushButton *>())
                if (B->text() == QStringLiteral("Отмена"))
                    QTest::mouseClick(B, Qt::LeftButton);
            FlushDeletions();
        } else {
            // Three blanks shrink to nothing once trimmed. "Remember" is ticked on purpose, so
            // that a stored empty password would be possible if the order of the checks were
            // wrong.
            typePassword(QStringLiteral("   "), true);
        }
        QCOMPARE(PwdDialog, nullptr);
        QCOMPARE(ScreenShadow, nullptr);
        QCOMPARE(Connect.count(), 0);
        QCOMPARE(Screen->ConnState(), int(TSelDvcWidget::Idle));
        QCOMPARE(Bench->Params.GetPassword(QStringLiteral("4-00042")), QString());
    }

    // The dialog belongs to the device it was opened for, not to the row that happens to be
    // current when it is confirmed. With the Pelkan gone, the Ramsel is the one row left and must
    // not get the password typed.
    void passwordNotHandedToAnotherDevice()
    {
        open();
        QSignalSpy Connect(Screen, &TSelDvcWidget::SignSetDvcConnect);
        Bench->Announce(UsbDevice(DvcModel::Pelkan, QStringLiteral("00042")));
        Bench->Announce(BtDevice(DvcModel::Ramsel, QStringLiteral("5"), kBtAddress));
        pressButton();
        // The device is pulled out while the installer types its password.
        Bench->Announce(UsbDevice(DvcModel::Pelkan, QStringLiteral("00042"), DvcPresence::Gone));
        typePassword(QStringLiteral("2468"), true);
        QCOMPARE(Connect.count(), 0);
        // Neither key may hold a password: "1-5" is the Ramsel that remained, "4-00042" the Pelkan
        // that went.
        QCOMPARE(Bench->Params.GetPassword(QStringLiteral("1-5")), QString());
        QCOMPARE(Bench->Params.GetPassword(QStringLiteral("4-00042")), QString());
    }

    void rememberedPasswordUsedWithoutDialog()
    {
        open();
        QSignalSpy Connect(Screen, &TSelDvcWidget::SignSetDvcConnect);
        connectRemembered(UsbDevice(DvcModel::Pelkan, QStringLiteral("00042")), QStringLiteral("1234"));
        QCOMPARE(PwdDialog, nullptr);
        QCOMPARE(Connect.first().first().value<TDvcSelInfo>().Password, QStringLiteral("1234"));
        // The password goes out with the signal, but the record the screen keeps of the device
        // being connected must not contain it in readable form.
        QVERIFY(!Screen->ConnectingDevice()->Password.contains(QStringLiteral("1234")));
    }

    // Link states are turned into progress texts. While connecting, -3 and 2 read the same, so a
    // link that is not up yet does not look like a failure.
    void linkStatesWhileConnecting_data()
    {
        QTest::addColumn<int>("stat");
        QTest::addColumn<QString>("text");
        QTest::newRow("-3") << -3 << "Подключение...";
        QTest::newRow("5") << 5 << "Не разрешено...";
        QTest::newRow("-1") << -1 << "Подготовка...";
        QTest::newRow("2") << 2 << "Подключение...";
    }
    void linkStatesWhileConnecting()
    {
        QFETCH(int, stat);
        open();
        Bench->Announce(UsbDevice(DvcModel::Pelkan, QStringLiteral("00042")));
        // The idle text is noted first, to show that the same state report changes nothing before
        // a connection is asked for.
        const QString Idle = status();
        // Idle: ignored.
        Bench->ReportState(stat);
        QCOMPARE(status(), Idle);
        connectRemembered(UsbDevice(DvcModel::Pelkan, QStringLiteral("00042")), QStringLiteral("1234"));
        Bench->ReportState(stat);
        QTEST(status(), "text");
        // Even once connected, the button still offers to cancel; nothing but the status line
        // changes here.
        Screen->SetConnected();
        QCOMPARE(status(), QStringLiteral("Подключен"));
        QCOMPARE(button()->text(), QStringLiteral("Отмена"));
    }

    // A refused password is forgotten and the connection reset, but unlike an ordinary reset this
    // one leaves the found Bluetooth entries as they are, so the user can try again at once.
    void wrongPasswordForgetsItAndKeepsFoundEntries()
    {
        open();
        QSignalSpy Clear(Screen, &TSelDvcWidget::SignClearDvcConnect);
        QSignalSpy Wrong(Screen, &TSelDvcWidget::SignWrongPassword);
        connectRemembered(BtDevice(DvcModel::Pelkan, QStringLiteral("00042"), kBtAddress), QStringLiteral("1"));
        Bench->Announce(BtDevice(DvcModel::Ramsel, QStringLiteral("5"), QStringLiteral("00:00:00:00:00:05")));
        QCOMPARE(Bench->Params.GetPassword(QStringLiteral("4-00042")), QStringLiteral("1"));

        // The spy is attached after connecting, so it counts just the commands that the refusal
        // brings about.
        QSignalSpy Sent(&Bench->Model, &TDvcParamsModel::SignSendCmd);
        // The refusal counts only after the link has reported something else for this connection;
        // without this Busy it would be taken for the previous session's and ignored.
        Bench->ReportState(DvcStat::Busy);
        Bench->ReportState(DvcStat::WrongPwd);
        QCOMPARE(Bench->Params.GetPassword(QStringLiteral("4-00042")), QString());
        QCOMPARE(status(), QStringLiteral("Неверный пароль"));
        // The session is closed as after any reset.
        QCOMPARE(Sent.count(), 1);
        QCOMPARE(Sent.first().first().value<TCmdData>().Cmd, QStringLiteral("D"));
        QCOMPARE(Screen->ConnState(), int(TSelDvcWidget::Idle));
        QCOMPARE(Clear.count(), 1);
        QCOMPARE(Wrong.count(), 1);
        QCOMPARE(Bench->Model.DvcType(), 0);
        // No demotion after a wrong password.
        QCOMPARE(stateOf(0), int(DvcPresence::Found));
        QCOMPARE(stateOf(1), int(DvcPresence::Found));

        // The next click clears the text and asks again.
        pressButton();
        // The stored password is gone, so the dialog has to ask. It stays open here, and cleanup()
        // checks that it disappears with the screen.
        QVERIFY(PwdDialog != nullptr);
        QVERIFY(status() != QStringLiteral("Неверный пароль"));
    }

    // The same refusal is reported twice with different results. The first keeps password and
    // connection; the second, after Busy, drops the password and shows the text.
    void wrongPasswordOfPreviousSessionIgnored()
    {
        open();
        connectRemembered(UsbDevice(DvcModel::Pelkan, QStringLiteral("00042")), QStringLiteral("1234"));
        // A command of the session before is still refused before the link takes this one up.
        Bench->ReportState(DvcStat::WrongPwd);
        QCOMPARE(Bench->Params.GetPassword(QStringLiteral("4-00042")), QStringLiteral("1234"));
        QCOMPARE(Screen->ConnState(), int(TSelDvcWidget::Connecting));
        // Once it has, a refusal is this connection's.
        Bench->ReportState(DvcStat::Busy);
        Bench->ReportState(DvcStat::WrongPwd);
        QCOMPARE(Bench->Params.GetPassword(QStringLiteral("4-00042")), QString());
        QCOMPARE(status(), QStringLiteral("Неверный пароль"));
    }

    // With no connection under way a refusal belongs to nobody, so even the password of the device
    // currently selected must survive it.
    void lateWrongPasswordWhileIdleForgetsNothing()
    {
        open();
        Bench->Params.SetPassword(QStringLiteral("4-00042"), QStringLiteral("1234"));
        Bench->Announce(UsbDevice(DvcModel::Pelkan, QStringLiteral("00042")));
        Bench->ReportState(DvcStat::WrongPwd);
        QCOMPARE(Bench->Params.GetPassword(QStringLiteral("4-00042")), QStringLiteral("1234"));
        QVERIFY(status() != QStringLiteral("Неверный пароль"));
    }

    void disconnectDemotesFoundBluetoothEntries()
    {
        open();
        // The Ramsel comes first, so it takes row 0 and is the current row. connectRemembered()
        // reports it once more and connects it, and the USB Pelkan stays in row 1.
        Bench->Announce(BtDevice(DvcModel::Ramsel, QStringLiteral("5"), QStringLiteral("00:00:00:00:00:05")));
        Bench->Announce(UsbDevice(DvcModel::Pelkan, QStringLiteral("00042")));
        connectRemembered(BtDevice(DvcModel::Ramsel, QStringLiteral("5"), QStringLiteral("00:00:00:00:00:05")),
                          QStringLiteral("1"));
        // Connecting over Bluetooth remembers the device.
        TDvcSelInfo Saved;
        // The device is saved on the attempt itself; no link has reported success at this point.
        QVERIFY(Bench->Params.GetBTDevice(0, Saved));
        QCOMPARE(Saved.Number, QStringLiteral("5"));

        // Both spies start after connecting, so the single command "D" and the single clearing
        // belong to the reset.
        QSignalSpy Clear(Screen, &TSelDvcWidget::SignClearDvcConnect);
        QSignalSpy Sent(&Bench->Model, &TDvcParamsModel::SignSendCmd);
        Screen->ResetConnection();
        QCOMPARE(Clear.count(), 1);
        QCOMPARE(Sent.count(), 1);
        QCOMPARE(Sent.first().first().value<TCmdData>().Cmd, QStringLiteral("D"));
        // Just the Bluetooth entry falls back to remembered. The USB entry stays found, although
        // it was reported by the same means.
        QCOMPARE(stateOf(0), int(DvcPresence::Remembered));
        QCOMPARE(stateOf(1), int(DvcPresence::Found));
        QCOMPARE(Screen->ConnState(), int(TSelDvcWidget::Idle));
        QVERIFY(!Screen->ConnectingDevice());
        QVERIFY(list()->isEnabled());
    }

    void cancelIgnoredWithin1500ms()
    {
        open();
        QSignalSpy Cancel(Screen, &TSelDvcWidget::SignDisconnectCmd);
        connectRemembered(UsbDevice(DvcModel::Pelkan, QStringLiteral("00042")), QStringLiteral("1234"));
        // This press follows the connecting at once and is dropped, so a double click on the
        // button does not connect and cancel in one go.
        pressButton();
        QCOMPARE(Cancel.count(), 0);
        // The wait is taken from the screen's own constant, with 100 ms to spare for timer
        // inaccuracy, so changing the guard time needs no change here.
        QTest::qWait(TSelDvcWidget::kCancelGuardMs + 100);
        pressButton();
        QCOMPARE(Cancel.count(), 1);
    }

    void busyBluetoothLinkDisablesConnect()
    {
        open();
        Bench->Announce(BtDevice(DvcModel::Pelkan, QStringLiteral("00042"), kBtAddress));
        QVERIFY(button()->isEnabled());
        // The flag is set on the link with no signal sent, hence the direct calls of
        // OnUpdateControls(). While the link is still clearing, a Bluetooth device cannot be
        // connected although its row is current.
        Bench->Bt.ClearRequested = true;
        Screen->OnUpdateControls();
        QVERIFY(!button()->isEnabled());
        Bench->Bt.ClearRequested = false;
        Screen->OnUpdateControls();
        QVERIFY(button()->isEnabled());
    }

    // The choice is both the position of the radio button and the value stored afterwards: 4 is
    // the Pelkan among the types, 2 is USB among the interfaces, and 0 means no restriction in
    // either list.
    void filterDialogs_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<int>("choice");
        QTest::newRow("device type") << "DvcType" << "Выбор типа устройств"
                                     << QStringList{QStringLiteral("Все"), QStringLiteral("УОО Рамсел"),
                                                    QStringLiteral("Коммуникатор Тивор-II"), QStringLiteral("МТК Немба-III"),
                                                    QStringLiteral("УОО Пелкан")}
                                     << 4;
        QTest::newRow("interface") << "DvcLink" << "Выбор интерфейса"
                                   << QStringList{QStringLiteral("Автоматически"), QStringLiteral("Bluetooth"),
                                                  QStringLiteral("USB")}
                                   << 2;
    }
    void filterDialogs()
    {
        QFETCH(QString, link);
        QFETCH(QString, title);
        QFETCH(QStringList, items);
        QFETCH(int, choice);
        // A Ramsel remembered over Bluetooth is ruled out by either choice, so the list must be
        // empty after both rows.
        Bench->Params.AddBTDevice(BtDevice(DvcModel::Ramsel, QStringLiteral("5"), kBtAddress));
        open();
        QCOMPARE(listed().size(), 1);
        QSignalSpy Clear(Screen, &TSelDvcWidget::SignClearDvcConnect);

        // An unknown link name opens nothing.
        Screen->OnSelLinkActivated(QStringLiteral("Other"));
        QCOMPARE(SelectDialog, nullptr);
        Screen->OnSelLinkActivated(link);
        QVERIFY(SelectDialog != nullptr);
        QVERIFY(ScreenShadow != nullptr);
        QVERIFY(SelectDialog->findChild<QLabel *>()->text().contains(title));
        QStringList Shown;
        QRadioButton *Choice = nullptr;
        for (QRadioButton *B : SelectDialog->findChildren<QRadioButton *>()) {
            Shown << B->text();
            // The text has already been added, so the current position is the size less one: at
            // the fifth button the size is 5 and the position 4.
            if (Shown.size() - 1 == choice)
                Choice = B;
        }
        QCOMPARE(Shown, items);
        // Nothing has been filtered yet, so the entry for value 0 comes up ticked.
        QVERIFY(SelectDialog->findChildren<QRadioButton *>().first()->isChecked());
        Screen->OnSelLinkActivated(link);
        QCOMPARE(Screen->findChildren<TSelectDialog *>().size(), 1);

        QVERIFY(Choice != nullptr);
        QVERIFY2(Choice->isVisible(), "choice hidden");
        // The click lands near the left edge, on the indicator. A radio button reacts only within
        // the area its style gives it, which need not cover the full width.
        QTest::mouseClick(Choice, Qt::LeftButton, {}, QPoint(6, Choice->height() / 2));
        QVERIFY2(Choice->isChecked(), "not checked");
        // Choosing is confirming: the dialog closes with the click and no further button is
        // pressed.
        FlushDeletions();
        QCOMPARE(ScreenShadow, nullptr);
        QCOMPARE(link == QLatin1String("DvcType") ? Bench->Params.DvcType.load() : Bench->Params.DvcLink.load(), choice);
        // A changed filter clears the connection once.
        QCOMPARE(Clear.count(), 1);
        // The Ramsel is neither a Pelkan nor reachable over USB.
        QCOMPARE(listed(), QStringList());
        // The two filter links are picked by their position among the screen's labels, 1 for the
        // type and 3 for the interface. A label added ahead of them shifts these numbers.
        const QString LinkText = Screen->findChildren<QLabel *>().at(link == QLatin1String("DvcType") ? 1 : 3)->text();
        QVERIFY2(LinkText.contains(items.at(choice)), qPrintable(LinkText));
    }

    // A choice open keeps its meaning: a filter link pressed meanwhile does not turn the
    // type's answer into an interface (the old screen took it for one).
    void choiceOpenKeepsItsMeaning()
    {
        open();
        Screen->OnSelLinkActivated(QStringLiteral("DvcType"));
        QVERIFY(SelectDialog != nullptr);
        Screen->OnSelLinkActivated(QStringLiteral("DvcLink"));
        // Position 2 is Tivor-II among the types but would be USB among the interfaces. Had the
        // second link changed the meaning, DvcLink would become 2, and the last check would show
        // it.
        QRadioButton *Tivor = SelectDialog->findChildren<QRadioButton *>().at(2);
        QTest::mouseClick(Tivor, Qt::LeftButton, {}, QPoint(6, Tivor->height() / 2));
        FlushDeletions();
        QCOMPARE(SelectDialog, nullptr);
        QCOMPARE(Bench->Params.DvcType.load(), 2);
        QCOMPARE(Bench->Params.DvcLink.load(), 0);
    }

    void newConfigurationAsksForTheModel()
    {
        open();
        QSignalSpy New(Screen, &TSelDvcWidget::SignNewConfig);
        auto *Button = Screen->findChild<QPushButton *>(QStringLiteral("NewConfigButton"));
        QVERIFY(Button && Button->isVisible() && Button->isEnabled());
        QCOMPARE(Button->text(), QStringLiteral("Новая конфигурация…"));
        QCOMPARE(Button->accessibleName(), Button->text());
        QTest::mouseClick(Button, Qt::LeftButton);
        QVERIFY(SelectDialog != nullptr);
        QVERIFY(ScreenShadow != nullptr);
        QStringList Shown;
        for (QRadioButton *B : SelectDialog->findChildren<QRadioButton *>())
            Shown << B->text();
        // "Все" is missing here, because a new configuration needs one definite model. The
        // positions are therefore one lower than in the filter dialog.
        QCOMPARE(Shown, (QStringList{QStringLiteral("УОО Рамсел"), QStringLiteral("Коммуникатор Тивор-II"),
                                     QStringLiteral("МТК Немба-III"), QStringLiteral("УОО Пелкан")}));
        // A filter link pressed meanwhile changes nothing.
        Screen->OnSelLinkActivated(QStringLiteral("DvcType"));
        QCOMPARE(Screen->findChildren<TSelectDialog *>().size(), 1);
        QRadioButton *Tivor = SelectDialog->findChildren<QRadioButton *>().at(1);
        QTest::mouseClick(Tivor, Qt::LeftButton, {}, QPoint(6, Tivor->height() / 2));
        FlushDeletions();
        QCOMPARE(ScreenShadow, nullptr);
        QCOMPARE(New.count(), 1);
        // The signal carries the model's number, not the position clicked: button 1 gives
        // Tivor-II, which is 2.
        QCOMPARE(New.at(0).at(0).toInt(), int(DvcModel::TivorII));
        // The same kind of dialog also serves the type filter, so this makes sure that the answer
        // was not stored as a filter.
        QCOMPARE(Bench->Params.DvcType.load(), 0);

        // Dismissed, the choice makes nothing.
        QTest::mouseClick(Button, Qt::LeftButton);
        QVERIFY(SelectDialog != nullptr);
        QTest::keyClick(SelectDialog, Qt::Key_Escape);
        FlushDeletions();
        QCOMPARE(SelectDialog, nullptr);
        QCOMPARE(New.count(), 1);
    }

    void openFileAndReturnToIt()
    {
        open();
        QSignalSpy Open(Screen, &TSelDvcWidget::SignOpenFile);
        QSignalSpy Return(Screen, &TSelDvcWidget::SignReturnToFile);
        auto *OpenButton = Screen->findChild<QPushButton *>(QStringLiteral("OpenFileButton"));
        auto *ReturnButton = Screen->findChild<QPushButton *>(QStringLiteral("ReturnToFileButton"));
        QCOMPARE(OpenButton->text(), QStringLiteral("Открыть файл…"));
        // Returning is offered only while a file is open, so the button starts hidden.
        QVERIFY(ReturnButton->isHidden());
        QTest::mouseClick(OpenButton, Qt::LeftButton);
        QCOMPARE(Open.count(), 1);

        Screen->SetOpenFile(QStringLiteral("site-12.json"));
        QVERIFY(ReturnButton->isVisible());
        QCOMPARE(ReturnButton->text(), QStringLiteral("Вернуться к файлу «site-12.json»"));
        // The spoken name leaves out the quotation marks that the visible text has.
        QCOMPARE(ReturnButton->accessibleName(), QStringLiteral("Вернуться к файлу site-12.json"));
        // The button stays inside the window, whatever the name.
        Screen->SetOpenFile(QString(200, QLatin1Char('x')) + QStringLiteral(".json"));
        // A name of 200 letters does not fit, so the text has to be shortened until it is narrower
        // than the button.
        QVERIFY(ReturnButton->fontMetrics().horizontalAdvance(ReturnButton->text()) < ReturnButton->width());
        QTest::mouseClick(ReturnButton, Qt::LeftButton);
        QCOMPARE(Return.count(), 1);
        // Setting no name takes the button away again, which also keeps it out of the focus order
        // followed below.
        Screen->SetOpenFile(QString());
        QVERIFY(ReturnButton->isHidden());

        // Reading in reading order: connecting, the register's devices, then the work without a device.
        QList<QWidget *> Order;
        QWidget *W = button();
        for (int I = 0; I < 3; ++I) {
            // The focus chain holds every widget, so hidden ones and those that take no focus are
            // passed over to get the next real stop. Starting from the connect button, three steps
            // are collected.
            W = W->nextInFocusChain();
            while (!W->isVisible() || W->focusPolicy() == Qt::NoFocus)
                W = W->nextInFocusChain();
            Order << W;
        }
        // This is the button labelled "Объекты", the stop between connecting and the work on
        // files.
        QCOMPARE(Order.value(0), static_cast<QWidget *>(Screen->SitesButton()));
        QCOMPARE(Order.value(1), static_cast<QWidget *>(Screen->findChild<QPushButton *>(QStringLiteral("NewConfigButton"))));
        QCOMPARE(Order.value(2), static_cast<QWidget *>(OpenButton));
    }

    void tabStopsInReadingOrder()
    {
        open();
        // A device is needed, since the connect button is disabled without one and would drop out
        // of the round.
        Bench->Announce(UsbDevice(DvcModel::Pelkan, QStringLiteral("00042")));
        QVERIFY(QTest::qWaitForWindowActive(Screen));
        // The keys start on the list (the main window puts them there).
        Screen->FocusDevices();
        QCOMPARE(QApplication::focusWidget(), list());
        // Connecting, then the work without a device; round to the menu button, then each
        // filter link, one stop each.
        QCOMPARE(KeyboardDrive::TabRound(),
                 (QStringList{QStringLiteral("Обнаруженные устройства"), QStringLiteral("Подключиться"),
                              QStringLiteral("Объекты"), QStringLiteral("Новая конфигурация…"), QStringLiteral("Открыть файл…"),
                              QStringLiteral("Меню"), QStringLiteral("Тип устройства"), QStringLiteral("Интерфейс")}));
        // The way back has to pass the same eight stops in reverse, starting from the list again.
        QCOMPARE(KeyboardDrive::TabRound(true),
                 (QStringList{QStringLiteral("Обнаруженные устройства"), QStringLiteral("Интерфейс"),
                              QStringLiteral("Тип устройства"), QStringLiteral("Меню"), QStringLiteral("Открыть файл…"),
                              QStringLiteral("Новая конфигурация…"), QStringLiteral("Объекты"),
                              QStringLiteral("Подключиться")}));
        // With a file open, going back to it comes after opening another.
        Screen->SetOpenFile(QStringLiteral("site-12.json"));
        Screen->FocusDevices();
        // Counted from 0, the list, connecting, the sites and the new configuration come first, so
        // positions 4 and 5 are opening a file and returning to it.
        QCOMPARE(KeyboardDrive::TabRound().mid(4, 2),
                 (QStringList{QStringLiteral("Открыть файл…"), QStringLiteral("Вернуться к файлу site-12.json")}));
        // The row read out names the device and its link.
        QCOMPARE(list()->model()->index(0, 0).data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("УОО Пелкан № 00042, USB"));
    }

    void focusIsSeenOnEveryStop()
    {
        // The style sheet the program runs with, which draws the focus of most controls.
        qApp->setStyleSheet(AppStyleSheet(Bench->Metrics));
        // The style sheet is set on the application and would reach the tests that follow. The
        // guard removes it even when a check fails midway.
        const auto Plain = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        open();
        Bench->Announce(UsbDevice(DvcModel::Pelkan, QStringLiteral("00042")));
        QVERIFY(QTest::qWaitForWindowActive(Screen));
        Screen->FocusDevices();
        // Each stop looks different with the focus on it than without.
        QCOMPARE(KeyboardDrive::StopsWithUnseenFocus(), QStringList());
    }

    // Each row starts from value 0 in both filters. Two steps down give 2, USB; one gives 1, the
    // Ramsel; End gives 4, the last type. Escape after a step leaves the 0 in place, so moving
    // through the list must not store anything by itself.
    void filterChosenByKeys_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("openKey");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("typeFilter");
        QTest::addColumn<int>("linkFilter");
        // Held as an int, because the key lists are lists of int and the enumerator would need a
        // cast at each use.
        const int Down = Qt::Key_Down;
        QTest::newRow("interface: Return, down twice, Return")
            << "Интерфейс" << int(Qt::Key_Return) << QList<int>{Down, Down, int(Qt::Key_Return)} << 0 << 2;
        QTest::newRow("type: Space, down, Enter")
            << "Тип устройства" << int(Qt::Key_Space) << QList<int>{Down, int(Qt::Key_Enter)} << 1 << 0;
        QTest::newRow("type: Enter, End, Return")
            << "Тип устройства" << int(Qt::Key_Enter) << QList<int>{int(Qt::Key_End), int(Qt::Key_Return)} << 4 << 0;
        QTest::newRow("type: Return, down, Escape") << "Тип устройства" << int(Qt::Key_Return)
                                                     << QList<int>{Down, int(Qt::Key_Escape)} << 0 << 0;
    }
    void filterChosenByKeys()
    {
        QFETCH(QString, filter);
        QFETCH(int, openKey);
        QFETCH(QList<int>, keys);
        TKeyboardUse Keys(qApp);
        open();
        QVERIFY(QTest::qWaitForWindowActive(Screen));
        Screen->FocusDevices();
        QVERIFY(KeyboardDrive::TabTo(filter));
        QVERIFY(KeyboardDrive::Press(openKey));
        QVERIFY(SelectDialog != nullptr);
        // Each key goes to whatever has the focus at that moment, so the dialog must have taken it
        // on opening; the last key of the row closes it.
        for (const int Key : keys)
            QVERIFY(KeyboardDrive::Press(Key));
        FlushDeletions();
        QCOMPARE(SelectDialog, nullptr);
        QCOMPARE(ScreenShadow, nullptr);
        QTEST(Bench->Params.DvcType.load(), "typeFilter");
        QTEST(Bench->Params.DvcLink.load(), "linkFilter");
        // The keys are back on the link, which shows the choice.
        QCOMPARE(KeyboardDrive::FocusName(), filter);
    }

    void connectByReturn()
    {
        TKeyboardUse Keys(qApp);
        open();
        QSignalSpy Connect(Screen, &TSelDvcWidget::SignSetDvcConnect);
        // A Tivor-II needs no password, so the one key press leads straight to connecting.
        Bench->Announce(UsbDevice(DvcModel::TivorII, QString()));
        QVERIFY(QTest::qWaitForWindowActive(Screen));
        Screen->FocusDevices();
        QVERIFY(KeyboardDrive::TabTo(QStringLiteral("Подключиться")));
        QVERIFY(KeyboardDrive::Press(Qt::Key_Return));
        QCOMPARE(Connect.count(), 1);
        QCOMPARE(button()->text(), QStringLiteral("Отмена"));
        // The same button cancels, by Enter too, once the guard time is over.
        QSignalSpy Cancel(Screen, &TSelDvcWidget::SignDisconnectCmd);
        QTest::qWait(TSelDvcWidget::kCancelGuardMs + 100);
        // No new search for the button: the focus has stayed on it while its text changed from
        // connecting to cancelling.
        QVERIFY(KeyboardDrive::Press(Qt::Key_Enter));
        QCOMPARE(Cancel.count(), 1);
    }

    // State 0 needs no word to the user, while 1 brings up the warning. The first call shows that
    // the balloon depends on the state and not on the call.
    void discoveryWarningBalloon()
    {
        open();
        Screen->OnDiscoveryState(0);
        QCOMPARE(BalloonTip, nullptr);
        Screen->OnDiscoveryState(1);
        QCOMPARE(BalloonTexts(), QStringList{QStringLiteral(
                                     "Геопозиционирование отключено, поэтому обнаружение Bluetooth устройств может не работать")});
        QVERIFY(BalloonHasIcon());
    }

    void waitingStandsStillMinimised()
    {
        // Searching with nothing found: the animation turns while the window is shown...
        open();
        QLabel *Waiting = Screen->findChild<QLabel *>(QStringLiteral("Waiting"));
        QVERIFY(Waiting->isVisible());
        // One frame is kept as a picture, and any later frame that differs proves the animation is
        // running. The 5 seconds are an upper limit, as the wait ends with the first difference.
        const QImage Shown = Waiting->grab().toImage();
        QTRY_VERIFY_WITH_TIMEOUT(Waiting->grab().toImage() != Shown, 5000);

        // ...not while it is minimised (several frames' time, 80 ms each)...
        Screen->showMinimized();
        // Grabbed after minimising, since the animation may have moved on since the first picture.
        // The half second below would have room for about six frames.
        const QImage Still = Waiting->grab().toImage();
        QTest::qWait(500);
        QCOMPARE(Waiting->grab().toImage(), Still);

        // ...and again once it is back.
        Screen->showNormal();
        QTRY_VERIFY_WITH_TIMEOUT(Waiting->grab().toImage() != Still, 5000);
    }
};

QTEST_MAIN(TestSelDvcWidget)
#include "tst_seldvcwidget.moc"
