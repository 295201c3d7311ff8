/*
 * Drives a real main window with the link layer played by hand: the bench announces devices and
 * reports link states and command results, and the tests read back the page, caption, status text,
 * balloon and password dialog. A session starts from a listed device and a click on connect, and
 * the answer to "V" opens the panel. The same report can mean different things before, during and
 * after a session, so the order of the reports is what most tests are about. Stored passwords and
 * the global pointers to window, dialog and balloon are checked as well.
 */
#include "app/MainWin.h"
#include "connect/DvcWidget.h"
#include "ui/PwdDialog.h"
#include "connect/SelDvcWidget.h"
#include "settings/PasswordRules.h"
#include "tests/support/BalloonText.h"
#include "tests/support/ScreensBench.h"
#include "ui/Balloons.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Error 0 stands for success; failed commands are built with an empty answer and a non-zero code.
TCmdData result(const QString &Cmd, const QString &Answer, int Error = 0)
{
    TCmdData C(Cmd);
    C.Answer = Answer;
    C.Error = Error;
    return C;
}

} // namespace

// Qt Test runs init() and cleanup() around each test function and each data row, so every case
// gets its own bench and window.
class TestMainWin : public QObject {
    Q_OBJECT

    std::unique_ptr<TScreensBench> Bench;
    // Declared after Bench because it is built on Bench->Hub: members are destroyed in reverse
    // order, so the window goes first here too, as in cleanup().
    std::unique_ptr<TMainWin> Win;

    // Recognises the caption as the first label of the panel whose text can be selected by mouse.
    // Another selectable label found ahead of it would be read instead; with none the result is
    // empty and the comparisons fail.
    QString header() const
    {
        for (QLabel *L : Win->DevicePanel()->findChildren<QLabel *>())
            if (L->textInteractionFlags() & Qt::TextSelectableByMouse)
                return L->text();
        return QString();
    }
    QString status() const { return Win->SelectionScreen()->findChild<QLabel *>(QStringLiteral("Status"))->text(); }
    /// Lists the device, connects it with a remembered password and lets it answer "V".
    void connectDevice(const TDvcSelInfo &DI, const QString &Identity)
    {
        // Stored before the click, so that connecting goes ahead without a password dialog.
        Bench->Params.SetPassword(PasswordKey(DI), QStringLiteral("1234"));
        Bench->Announce(DI);
        Win->SelectionScreen()->OnConnectClick();
        // The "V" below counts only while a connection is under way, so this state has to be
        // reached first. A failed comparison leaves this helper only; the calling test runs on to
        // its own checks.
        QCOMPARE(Win->SelectionScreen()->ConnState(), int(TSelDvcWidget::Connecting));
        Bench->ReportState(DvcStat::Busy);
        Bench->ReportResult(result(QStringLiteral("V"), Identity));
        Bench->ReportState(DvcStat::Ok);
    }

private slots:
    void init()
    {
        Bench = std::make_unique<TScreensBench>();
        Win = std::make_unique<TMainWin>(Bench->Hub);
        Win->show();
        // Visibility checks on the dialog and the balloon's position need a window that is really
        // on screen.
        QVERIFY(QTest::qWaitForWindowExposed(Win.get()));
    }
    void cleanup()
    {
        // The balloon is reached through a global pointer, so one left over would fail the next
        // case that expects none.
        HideBalloon();
        Win.reset();
        QCOMPARE(MainWin, nullptr);
        // Deferred deletions left by the window run while the bench still exists.
        FlushDeletions();
        Bench.reset();
    }

    void startsOnSelectionDisconnected()
    {
        QCOMPARE(MainWin, Win.get());
        QCOMPARE(Win->objectName(), QStringLiteral("MainWin"));
        QCOMPARE(Win->size(), QSize(540, 880));
        QCOMPARE(Win->CurrentPage(), int(TMainWin::SelectionPage));
        QCOMPARE(header(), QStringLiteral("Нет подключения"));
    }

    void caption_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<int>("link");
        QTest::addColumn<QString>("caption");
        QTest::newRow("Pelkan over USB")
            << 4 << "2.1" << "12345" << 2 << "УОО Пелкан  № <FONT COLOR=GREEN>12345<FONT COLOR=BLACK><BR>(2.1, через  USB)";
        // An empty serial drops the whole "№" part, its colour tags included.
        QTest::newRow("no serial") << 2 << "3.0" << "" << 2 << "Коммуникатор Тивор-II<BR>(3.0, через  USB)";
        QTest::newRow("Bluetooth") << 1 << "1.5" << "7" << 1
                                   << "УОО Рамсел  № <FONT COLOR=GREEN>7<FONT COLOR=BLACK><BR>(1.5, через  Bluetooth)";
        QTest::newRow("unknown model, no link") << 0 << "" << "" << 0 << "Неизвестное устройство<BR>(";
        // The caption is rich text, so version and serial are escaped while its own tags stay:
        // "1<br>2" comes out as "1&lt;br&gt;2" and cannot break the line.
        QTest::newRow("device texts are not markup")
            << 4 << "<b>9</b>" << "1<br>2" << 2
            << "УОО Пелкан  № <FONT COLOR=GREEN>1&lt;br&gt;2<FONT COLOR=BLACK><BR>(&lt;b&gt;9&lt;/b&gt;, через  USB)";
    }
    void caption()
    {
        QFETCH(int, model);
        QFETCH(QString, version);
        QFETCH(QString, serial);
        QFETCH(int, link);
        TDvcSelInfo DI;
        DI.Number = serial;
        DI.Link = TDvcLink(link);
        QTEST(TMainWin::DeviceCaption(model, version, DI), "caption");
    }

    void identifiedDeviceShowsPanel()
    {
        connectDevice(UsbDevice(DvcModel::Pelkan, QStringLiteral("12345")), QStringLiteral("Pelkan 2.1"));
        QCOMPARE(Win->CurrentPage(), int(TMainWin::PanelPage));
        // The serial comes from the announced device, the version from the answer: "Pelkan 2.1"
        // gives "2.1".
        QCOMPARE(header(), QStringLiteral("УОО Пелкан  № <FONT COLOR=GREEN>12345<FONT COLOR=BLACK><BR>(2.1, через  USB)"));
        QCOMPARE(status(), QStringLiteral("Подключен"));

        // A later "V" of the same session refreshes the caption only.
        Bench->ReportResult(result(QStringLiteral("V"), QStringLiteral("Pelkan 2.2")));
        QVERIFY(header().contains(QStringLiteral("(2.2, ")));
        QCOMPARE(Win->CurrentPage(), int(TMainWin::PanelPage));

        // Disconnecting from the panel: back to the list, caption cleared, session closed.
        Win->DevicePanel()->UnLink();
        QCOMPARE(Win->CurrentPage(), int(TMainWin::SelectionPage));
        QCOMPARE(header(), QStringLiteral("Нет подключения"));
        QCOMPARE(Win->SelectionScreen()->ConnState(), int(TSelDvcWidget::Idle));
        QCOMPARE(Bench->Model.DvcType(), 0);
    }

    void failedIdentificationKeepsSelection()
    {
        // Passwords are kept under model and serial: model 4 with serial "1" gives "4-1".
        Bench->Params.SetPassword(QStringLiteral("4-1"), QStringLiteral("1234"));
        Bench->Announce(UsbDevice(DvcModel::Pelkan, QStringLiteral("1")));
        Win->SelectionScreen()->OnConnectClick();
        Bench->ReportResult(result(QStringLiteral("V"), QString(), 100));
        QCOMPARE(Win->CurrentPage(), int(TMainWin::SelectionPage));
    }

    void lateIdentificationAfterCancelIgnored()
    {
        Bench->Params.SetPassword(QStringLiteral("4-1"), QStringLiteral("1234"));
        Bench->Announce(UsbDevice(DvcModel::Pelkan, QStringLiteral("1")));
        Win->SelectionScreen()->OnConnectClick();
        Win->OnDisconnectCmd();
        // The device is still listed, but no connection is under way any more.
        QVERIFY(Win->SelectionScreen()->SelectedDevice().has_value());
        // The same answer opens the panel in identifiedDeviceShowsPanel(); here the cancelled
        // connection alone makes the difference.
        Bench->ReportResult(result(QStringLiteral("V"), QStringLiteral("Pelkan 2.1")));
        QCOMPARE(Win->CurrentPage(), int(TMainWin::SelectionPage));
        QCOMPARE(header(), QStringLiteral("Нет подключения"));
    }

    void writeErrorBalloon_data()
    {
        QTest::addColumn<QString>("cmd");
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("balloon");
        // Only a failed "W" or "GS" raises the balloon; success, or a failure of another command,
        // leaves the screen alone.
        QTest::newRow("failed W") << "W" << 2 << true;
        QTest::newRow("failed GS") << "GS" << 6 << true;
        QTest::newRow("W ok") << "W" << 0 << false;
        QTest::newRow("failed R") << "R" << 2 << false;
        QTest::newRow("failed V") << "V" << 100 << false;
    }
    void writeErrorBalloon()
    {
        QFETCH(QString, cmd);
        QFETCH(int, error);
        QFETCH(bool, balloon);
        Bench->ReportResult(result(cmd, QString(), error));
        if (!balloon) {
            QCOMPARE(BalloonTip, nullptr);
            return;
        }
        QCOMPARE(BalloonTexts(), (QStringList{QStringLiteral("Ошибка записи"), ErrorText(unsigned(error))}));
        QVERIFY(BalloonHasIcon());
        // At the top, centred.
        const QRect B = BalloonTip->geometry();
        // In a window of 540 by 880 the centre must lie within a pixel of 270 and the top edge
        // above 220.
        QVERIFY(qAbs(B.center().x() - Win->width() / 2) <= 1);
        QVERIFY(B.top() < Win->height() / 4);
    }

    void wrongPasswordWhileConnectingReturnsToSelection()
    {
        Bench->Params.SetPassword(QStringLiteral("4-12345"), QStringLiteral("1234"));
        Bench->Announce(UsbDevice(DvcModel::Pelkan, QStringLiteral("12345")));
        Win->SelectionScreen()->OnConnectClick();
        Bench->ReportState(DvcStat::Busy);
        // Refused before the device identified itself: no panel to stay on.
        Bench->ReportState(DvcStat::WrongPwd);
        QCOMPARE(Win->CurrentPage(), int(TMainWin::SelectionPage));
        QCOMPARE(status(), QStringLiteral("Неверный пароль"));
        QCOMPARE(header(), QStringLiteral("Нет подключения"));
        // The refused password is forgotten, so the next attempt cannot silently repeat it.
        QCOMPARE(Bench->Params.GetPassword(QStringLiteral("4-12345")), QString());
        QCOMPARE(PwdDialog, nullptr);
    }

    void wrongPasswordOnThePanelIsAskedAgainThere()
    {
        connectDevice(UsbDevice(DvcModel::Pelkan, QStringLiteral("12345")), QStringLiteral("Pelkan 2.1"));
        QCOMPARE(Win->CurrentPage(), int(TMainWin::PanelPage));
        // Set up after connecting, so it counts only keys entered in answer to a refusal.
        QSignalSpy NewKey(Win->SelectionScreen(), &TSelDvcWidget::SignNewKey);
        Bench->ReportState(DvcStat::WrongPwd);
        // The panel stays, the remembered password is forgotten, and a new one is asked for
        // over the panel.
        QCOMPARE(Win->CurrentPage(), int(TMainWin::PanelPage));
        QCOMPARE(Bench->Params.GetPassword(QStringLiteral("4-12345")), QString());
        QVERIFY(PwdDialog != nullptr);
        QCOMPARE(PwdDialog->parentWidget(), Win.get());
        QVERIFY(PwdDialog->isVisible());
        QCOMPARE(PwdDialog->findChild<QLabel *>()->text(), QStringLiteral("Неверный пароль. Введите пароль ещё раз"));
        // The model stays in this state until a new password is entered.
        QVERIFY(Bench->Model.IsKeyRefused());
        // The refused write's balloon would only say again what the dialog says.
        Bench->ReportResult(result(QStringLiteral("W"), QString(), DvcErr::Encryption));
        // Without the dialog, a failed "W" does raise a balloon, as writeErrorBalloon() checks.
        QCOMPARE(BalloonTip, nullptr);

        QTest::keyClicks(PwdDialog->findChild<QLineEdit *>(), QStringLiteral("4321"));
        QTest::keyClick(PwdDialog->findChild<QLineEdit *>(), Qt::Key_Return);
        // The closed dialog is deleted later, not at once; PwdDialog is checked for null only
        // after that has run.
        FlushDeletions();
        QCOMPARE(PwdDialog, nullptr);
        // The links get the new key for the same device; the model sends again.
        QCOMPARE(NewKey.size(), 1);
        const TDvcSelInfo DI = NewKey.first().first().value<TDvcSelInfo>();
        QCOMPARE(DI.Number, QStringLiteral("12345"));
        QCOMPARE(DI.Password, QStringLiteral("4321"));
        QVERIFY(!Bench->Model.IsKeyRefused());
        QCOMPARE(Bench->Params.GetPassword(QStringLiteral("4-12345")), QStringLiteral("4321"));
        QCOMPARE(Win->CurrentPage(), int(TMainWin::PanelPage));
        QCOMPARE(status(), QStringLiteral("Подключен"));

        // Disconnecting while it is asked closes the question with the session.
        Bench->ReportState(DvcStat::Ok);
        Bench->ReportState(DvcStat::WrongPwd);
        QVERIFY(PwdDialog != nullptr);
        Win->DevicePanel()->UnLink();
        FlushDeletions();
        QCOMPARE(PwdDialog, nullptr);
        QCOMPARE(Win->CurrentPage(), int(TMainWin::SelectionPage));
        // Still the one key from before: closing the question by disconnecting sends none.
        QCOMPARE(NewKey.size(), 1);
    }
};

// Creates the QApplication before any test runs; init() builds widgets directly and cannot do
// without it.
QTEST_MAIN(TestMainWin)
#include "tst_mainwin.moc"
