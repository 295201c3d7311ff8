/*
 * Drives the password card through real key presses and mouse clicks and checks what it reports,
 * where it stands and when it disappears. Open puts a dialog on the page made by init, a signal
 * spy records SignFinish, and the test then confirms, cancels or closes the card. The dialog
 * destroys itself some time after closing, so tests hold it in a QPointer and call FlushDeletions
 * before they expect it to be gone. PwdDialog is the marker shared with the program; it has to be
 * null again once a dialog has died, and cleanup checks that after every test.
 */
#include "tests/support/KeyboardDrive.h"
#include "tests/support/TestScreen.h"
#include "ui/CustomShadowEffect.h"
#include "ui/KeyFocus.h"
#include "ui/KeyboardUse.h"
#include "ui/PwdDialog.h"
#include "ui/ScreenParams.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

#include <algorithm>
#include <memory>

class TestPwdDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<TTestPage> Screen;

    /// Opens a dialog on the page the way callers do: marker set, then shown.
    TPwdDialog *Open(int Mode)
    {
        auto *D = new TPwdDialog(&Screen->Page, Mode);
        // The marker is set by the caller and not by this test's later steps, so a test that
        // builds its own dialog has to set it too, as receiverMayRemoveTheParent does.
        PwdDialog = D;
        D->show();
        return D;
    }

    // The search takes the first match among all descendants, so this is reliable only while the
    // card holds a single line edit; the same goes for the check box below.
    static QLineEdit *Field(TPwdDialog *D) { return D->findChild<QLineEdit *>(); }
    static QCheckBox *SaveBox(TPwdDialog *D) { return D->findChild<QCheckBox *>(); }
    // Finds a button by its exact caption and returns null when none matches. Callers use the
    // result unchecked, so a changed caption has to be changed in the tests as well.
    static QPushButton *Button(TPwdDialog *D, const QString &Text)
    {
        for (QPushButton *B : D->findChildren<QPushButton *>()) {
            if (B->text() == Text)
                return B;
        }
        return nullptr;
    }


private slots:
    void init()
    {
        // QtTest calls init before every data row, so a test may alter Screen->Params without
        // affecting the next one.
        Screen = std::make_unique<TTestPage>();
    }

    void cleanup()
    {
        // Closed dialogs are destroyed first, while their page still exists. A check that fails
        // returns from its test early and can leave a card open; that one dies with the page as
        // its child. Only after both steps must the marker be null.
        FlushDeletions();
        Screen.reset();
        QCOMPARE(PwdDialog, nullptr);
    }

    void modes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("placeholder");
        QTest::addColumn<bool>("boxShown");
        QTest::addColumn<bool>("digitsOnly");
        QTest::newRow("digits password") << 0 << QStringLiteral("Введите пароль установщика")
                                         << QStringLiteral("Пароль") << true << true;
        QTest::newRow("text password") << 1 << QStringLiteral("Введите пароль установщика")
                                       << QStringLiteral("Пароль") << true << false;
        QTest::newRow("network key") << 2 << QStringLiteral("Введите ключ сети")
                                     << QStringLiteral("Ключ сети") << false << false;
    }
    void modes()
    {
        QFETCH(int, mode);
        QPointer<TPwdDialog> D = Open(mode);
        QTEST(D->findChild<QLabel *>()->text(), "prompt");
        QLineEdit *F = Field(D);
        QTEST(F->placeholderText(), "placeholder");
        QCOMPARE(F->echoMode(), QLineEdit::Password);
        QTEST(SaveBox(D)->isVisible(), "boxShown");
        QCOMPARE(SaveBox(D)->text(), QStringLiteral("Запомнить"));
        QCOMPARE(SaveBox(D)->checkState(), Qt::Checked);
        // Only mode 0 asks for a digit keyboard. Setting input hints replaces the whole set, so a
        // digits hint assigned on its own would drop the secrecy hints that are checked further
        // down.
        QTEST(bool(F->inputMethodHints() & Qt::ImhDigitsOnly), "digitsOnly");
        // The card is a child widget and not a window, so it is the page that has to become active
        // before the field can receive focus.
        Screen->Page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&Screen->Page));
        QTRY_VERIFY(F->hasFocus());
        // The keyboard must still treat what is typed as a secret.
        QVERIFY(F->inputMethodHints() & Qt::ImhSensitiveData);
        QVERIFY(F->inputMethodHints() & Qt::ImhHiddenText);
        QCOMPARE(D->width(), Screen->Params.DialogWidth());
        // The card is centred with whole pixels: a width of 459 in a 540-pixel page leaves 81,
        // which gives x = 40.
        QCOMPARE(D->x(), (540 - D->width()) / 2);
        QVERIFY(!D->isWindow());
        QCOMPARE(D->palette().color(QPalette::Active, QPalette::Base), QColor(196, 255, 245));
        const auto *Shadow = qobject_cast<TCustomShadowEffect *>(D->graphicsEffect());
        QVERIFY(Shadow);
        QCOMPARE(Shadow->Distance(), 20.0);
        QCOMPARE(Shadow->Colour(), QColor(0, 0, 0, 150));
        QCOMPARE(Button(D, QStringLiteral("OK"))->height(), Screen->Params.ControlPx());
        QCOMPARE(Button(D, QStringLiteral("Отмена"))->height(), Screen->Params.ControlPx());
        D->close();
    }

    void okReportsTrimmedText_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("untick");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("reported");
        QTest::addColumn<bool>("save");
        // The digits hint only advises the on-screen keyboard and filters nothing, so blanks can
        // still be typed in mode 0 and have to be trimmed from the result.
        QTest::newRow("blanks around") << 0 << false << QStringLiteral("  1234 ") << QStringLiteral("1234") << true;
        QTest::newRow("inner blank kept") << 1 << false << QStringLiteral(" ab cd\t") << QStringLiteral("ab cd") << true;
        QTest::newRow("not remembered") << 1 << true << QStringLiteral("secret") << QStringLiteral("secret") << false;
        // The hidden box keeps its initial tick, so a network key is reported with save set to
        // true.
        QTest::newRow("network key, box hidden") << 2 << false << QStringLiteral(" key ") << QStringLiteral("key") << true;
        // Blank input is still a confirmation: ok is true and the text is empty, so receivers have
        // to deal with an empty password themselves.
        QTest::newRow("all blank") << 0 << false << QStringLiteral("   ") << QString() << true;
    }
    void okReportsTrimmedText()
    {
        QFETCH(int, mode);
        QFETCH(QString, typed);
        QPointer<TPwdDialog> D = Open(mode);
        QSignalSpy Finish(D.data(), &TPwdDialog::SignFinish);
        QTest::keyClicks(Field(D), typed);
        QFETCH(bool, untick);
        // The click goes near the left edge, where the indicator is. The default point, the middle
        // of the widget, can miss the part that toggles when the box is wider than its text.
        if (untick)
            QTest::mouseClick(SaveBox(D), Qt::LeftButton, {}, QPoint(6, SaveBox(D)->height() / 2));
        QTest::mouseClick(Button(D, QStringLiteral("OK")), Qt::LeftButton);
        // One result only, although closing passes through the rejection.
        QCOMPARE(Finish.count(), 1);
        QCOMPARE(Finish.at(0).at(0).toBool(), true);
        QTEST(Finish.at(0).at(1).toString(), "reported");
        QTEST(Finish.at(0).at(2).toBool(), "save");
        FlushDeletions();
        QVERIFY(D.isNull());
    }

    void enterConfirms()
    {
        QPointer<TPwdDialog> D = Open(0);
        QSignalSpy Finish(D.data(), &TPwdDialog::SignFinish);
        QTest::keyClicks(Field(D), QStringLiteral("987 "));
        QTest::keyClick(Field(D), Qt::Key_Return);
        QCOMPARE(Finish.count(), 1);
        QCOMPARE(Finish.at(0).at(0).toBool(), true);
        QCOMPARE(Finish.at(0).at(1).toString(), QStringLiteral("987"));
        FlushDeletions();
        QVERIFY(D.isNull());
    }

    void cancels_data()
    {
        QTest::addColumn<bool>("backKey");
        QTest::newRow("Отмена") << false;
        QTest::newRow("Back key") << true;
    }
    void cancels()
    {
        QFETCH(bool, backKey);
        QPointer<TPwdDialog> D = Open(1);
        QSignalSpy Finish(D.data(), &TPwdDialog::SignFinish);
        QTest::keyClicks(Field(D), QStringLiteral("typed"));
        // The Back key is sent to the card itself, not to the field that was typed into.
        if (backKey)
            QTest::keyClick(D.data(), Qt::Key_Back);
        else
            QTest::mouseClick(Button(D, QStringLiteral("Отмена")), Qt::LeftButton);
        QCOMPARE(Finish.count(), 1);
        // A cancel carries nothing over: the typed text is withheld, and save is false although
        // the box was still ticked.
        QCOMPARE(Finish.at(0).at(0).toBool(), false);
        QCOMPARE(Finish.at(0).at(1).toString(), QString());
        QCOMPARE(Finish.at(0).at(2).toBool(), false);
        FlushDeletions();
        QVERIFY(D.isNull());
        QCOMPARE(PwdDialog, nullptr);
    }

    void receiverMayRemoveTheParent_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK") << QStringLiteral("OK") << true;
        QTest::newRow("Отмена") << QStringLiteral("Отмена") << false;
        QTest::newRow("Enter") << QString() << true;
    }
    void receiverMayRemoveTheParent()
    {
        // A caller that tears its page down on the result takes the dialog with it.
        QFETCH(QString, button);
        // The dialog gets a parent of its own, so the receiver can delete that parent while the
        // test page lives on for cleanup.
        auto *Holder = new QWidget(&Screen->Page);
        Holder->resize(Screen->Page.size());
        Holder->show();
        QPointer<TPwdDialog> D = new TPwdDialog(Holder, 1);
        PwdDialog = D;
        D->show();
        QList<bool> Results;
        // The result is stored before the delete, which destroys the dialog in the middle of its
        // own signal. TPwdDialog must therefore not touch its own members once it has emitted the
        // result.
        connect(D.data(), &TPwdDialog::SignFinish, Holder, [&Results, Holder](bool ok, const QString &, bool) {
            Results << ok;
            delete Holder;
        });
        QTest::keyClicks(Field(D), QStringLiteral("secret"));
        if (button.isEmpty())
            QTest::keyClick(Field(D), Qt::Key_Return);
        else
            QTest::mouseClick(Button(D, button), Qt::LeftButton);
        QFETCH(bool, ok);
        // Exactly one entry also shows that the dying dialog did not add a rejection of its own.
        QCOMPARE(Results, QList<bool>{ok});
        // No FlushDeletions is needed here: deleting the parent destroys its children at once.
        QVERIFY(D.isNull());
        QCOMPARE(PwdDialog, nullptr);
    }

    void escapeLeavesItOpen()
    {
        QPointer<TPwdDialog> D = Open(0);
        QSignalSpy Finish(D.data(), &TPwdDialog::SignFinish);
        // The key is tried on the field and on the card, because the two handle key events
        // separately. The flush that follows would expose a dialog that had closed and was only
        // waiting to be deleted.
        QTest::keyClick(Field(D), Qt::Key_Escape);
        QTest::keyClick(D.data(), Qt::Key_Escape);
        FlushDeletions();
        QVERIFY(!D.isNull());
        QVERIFY(D->isVisible());
        QCOMPARE(Finish.count(), 0);
        D->close();
    }

    void tabStaysInsideTheCard_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("stops");
        QTest::newRow("password") << 0
                                  << QStringList{QStringLiteral("Пароль"), QStringLiteral("Запомнить"),
                                                 QStringLiteral("Отмена"), QStringLiteral("OK")};
        // The hidden "Запомнить" is no stop.
        QTest::newRow("network key") << 2
                                     << QStringList{QStringLiteral("Ключ сети"), QStringLiteral("Отмена"),
                                                    QStringLiteral("OK")};
    }
    void tabStaysInsideTheCard()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, stops);
        // A control of the screen under the card, which Tab must never reach.
        auto *Under = new QPushButton(QStringLiteral("Под тенью"), &Screen->Page);
        Under->setAccessibleName(Under->text());
        Under->show();
        // This control has to own the focus before the card opens, or there would be nothing to
        // hand back at the end.
        Under->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&Screen->Page));
        QPointer<TPwdDialog> D = Open(mode);
        QCOMPARE(D->accessibleName(), mode == 2 ? QStringLiteral("Введите ключ сети") : QStringLiteral("Введите пароль установщика"));
        QTRY_COMPARE(KeyboardDrive::FocusName(), stops.first());
        QCOMPARE(KeyboardDrive::TabRound(), stops);
        // Going backwards also starts at the field, so only the rest is reversed: field, box,
        // Отмена, OK becomes field, OK, Отмена, box.
        QStringList Back = stops.mid(1);
        std::reverse(Back.begin(), Back.end());
        Back.prepend(stops.first());
        QCOMPARE(KeyboardDrive::TabRound(true), Back);
        D->close();
        FlushDeletions();
        // Closed, the card hands the keys back to the control that had them.
        QCOMPARE(QApplication::focusWidget(), Under);
    }

    void keysOnTheButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("ok");
        QTest::newRow("Return on OK") << "OK" << int(Qt::Key_Return) << true;
        QTest::newRow("Enter on OK") << "OK" << int(Qt::Key_Enter) << true;
        QTest::newRow("Space on OK") << "OK" << int(Qt::Key_Space) << true;
        // On this button Return has to cancel, although in the field the same key confirms.
        QTest::newRow("Return on Отмена") << "Отмена" << int(Qt::Key_Return) << false;
    }
    void keysOnTheButtons()
    {
        QFETCH(QString, button);
        QFETCH(int, key);
        TKeyboardUse Keys(qApp);
        QVERIFY(QTest::qWaitForWindowActive(&Screen->Page));
        QPointer<TPwdDialog> D = Open(0);
        QSignalSpy Finish(D.data(), &TPwdDialog::SignFinish);
        QVERIFY(KeyboardDrive::Type(QStringLiteral("1234")));
        QVERIFY(KeyboardDrive::TabTo(button));
        QVERIFY(KeyboardDrive::Press(key));
        FlushDeletions();
        QVERIFY(D.isNull());
        QCOMPARE(Finish.count(), 1);
        QTEST(Finish.at(0).at(0).toBool(), "ok");
        QCOMPARE(Finish.at(0).at(1).toString(), button == QLatin1String("OK") ? QStringLiteral("1234") : QString());
    }

    void backKeysStayInTheCard_data()
    {
        KeyboardDrive::AddBackKeyRows();
    }
    void backKeysStayInTheCard()
    {
        QFETCH(int, key);
        QFETCH(int, mods);
        // The screen under the card goes back on these keys; while the card is open they
        // are the card's, and it has no use for them.
        QAction *Back = AddBackKeys(&Screen->Page);
        QSignalSpy WentBack(Back, &QAction::triggered);
        QVERIFY(QTest::qWaitForWindowActive(&Screen->Page));
        Screen->Page.setFocus();
        // This press without a card proves that the action works. Without it, a count that stays
        // at 1 later on would show nothing.
        QTest::keyClick(&Screen->Page, Qt::Key(key), Qt::KeyboardModifiers(mods));
        QCOMPARE(WentBack.count(), 1);

        QPointer<TPwdDialog> D = Open(0);
        QSignalSpy Finish(D.data(), &TPwdDialog::SignFinish);
        QTRY_VERIFY(Field(D)->hasFocus());
        QVERIFY(KeyboardDrive::Press(key, Qt::KeyboardModifiers(mods)));
        QCOMPARE(WentBack.count(), 1);
        QCOMPARE(Finish.count(), 0);
        QVERIFY(D->isVisible());
        D->close();
    }

    void position()
    {
        // A large unit makes the dialog tall enough to test the rule with the window still
        // taller than wide, so that the dialog's width and height stay the same.
        Screen->Params.Unit = 300;
        int h = 0;
        {
            // The probe only measures the height, which then serves to choose the window heights.
            // It is closed and flushed so that a single card exists at a time.
            QPointer<TPwdDialog> Probe = Open(0);
            h = Probe->height();
            Probe->close();
            FlushDeletions();
        }
        // The smallest window tried is (3h - 8) / 2 high, and this keeps it at 540 or more, which
        // needs h to be at least 363.
        QVERIFY(3 * h - 8 >= 2 * 540);
        // Room is 2H - 3h; only every other value is reachable with whole window heights.
        for (int Room = -8; Room <= 8; ++Room) {
            // 2H is even, so Room must have the parity of 3h. With h = 401, 3h is 1203 and Room
            // runs over -7, -5 … 7, for window heights from 598 to 605.
            if ((3 * h + Room) % 2 != 0)
                continue;
            Screen->Params.WinSize = QSize(540, (3 * h + Room) / 2);
            QPointer<TPwdDialog> D = Open(0);
            QCOMPARE(D->height(), h);
            // This is Room / 6 truncated towards zero, with 100 in place of a negative result: 5
            // and -5 both give 0, 6 gives 1, and -6 would give -1, so y becomes 100.
            const int Expected = Room < -5 ? 100 : (Room >= 6 ? 1 : 0);
            QVERIFY2(D->y() == Expected, qPrintable(QStringLiteral("room %1: y %2").arg(Room).arg(D->y())));
            D->close();
            FlushDeletions();
        }
    }

    void positionInTallWindow()
    {
        QPointer<TPwdDialog> D = Open(0);
        // The formula puts the middle of the card a third of the way down the window, as y + h/2 =
        // H/3. A card 300 high would get y = 143 and its middle at 293 of 880.
        QCOMPARE(D->y(), (2 * 880 - 3 * D->height()) / 6);
        QVERIFY(D->y() > 0);
        D->close();
    }
};

QTEST_MAIN(TestPwdDialog)
#include "tst_pwddialog.moc"
