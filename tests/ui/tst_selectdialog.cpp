/*
 * Drives a selection card as a user and its callers would, and checks what it reports. The fixture
 * builds a fresh page; Open puts a dialog on it, stores it in the SelectDialog global and shows
 * it. Tests then tap, press keys or close it while a spy records SignFinish, whose two arguments
 * are a success flag and an entry index. Closing only schedules the deletion, so after a close
 * FlushDeletions has to run before a QPointer to the dialog can be expected to be null. The
 * geometry tests recompute width and place from Screen->Params.
 */
#include "tests/support/KeyboardDrive.h"
#include "tests/support/TestScreen.h"
#include "ui/CustomShadowEffect.h"
#include "ui/KeyFocus.h"
#include "ui/ScreenParams.h"
#include "ui/SelectDialog.h"

#include <QAction>
#include <QFontMetrics>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

#include <memory>

namespace {
// Expected values depend on the count and order: index 2 is where End and repeated Down stop, and
// "Ramsel" at index 1 is the one Tab stop in the Tab test.
const QStringList kItems{QStringLiteral("Все"), QStringLiteral("Ramsel"), QStringLiteral("Pelkan")};
}

class TestSelectDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<TTestPage> Screen;

    /// Opens a dialog on the page the way callers do: marker set, then shown.
    TSelectDialog *Open(const QStringList &Items, const QString &Title, int Preselect = -1)
    {
        // The page is the parent, so a dialog that a failing test leaves open is destroyed with
        // the page.
        auto *D = new TSelectDialog(&Screen->Page, Items, Title);
        SelectDialog = D;
        // The default of -1 matches no entry, so nothing is checked. The choice is made before
        // show(), and the focus tests expect the focus to start on it.
        D->SelectIndex(Preselect);
        D->show();
        return D;
    }

    // Finds an entry by its index property, so the tests need not rely on the order in which
    // findChildren returns the buttons. Callers use the result unchecked, so Idx has to name an
    // existing entry.
    static QRadioButton *Entry(TSelectDialog *D, int Idx)
    {
        for (QRadioButton *B : D->findChildren<QRadioButton *>()) {
            if (B->property("PropSelectIdx").toInt() == Idx)
                return B;
        }
        return nullptr;
    }

    // Clicks near the left edge at mid-height. The default point is the centre, which in a row
    // much wider than its text can fall outside the area where a radio button accepts clicks.
    static void Tap(QRadioButton *B) { QTest::mouseClick(B, Qt::LeftButton, {}, QPoint(6, B->height() / 2)); }


private slots:
    // Qt Test runs this before every data row as well, so rows share neither page nor dialog.
    void init()
    {
        Screen = std::make_unique<TTestPage>();
    }

    void cleanup()
    {
        // Dialogs already closed are deleted here, while their parent page still exists. Resetting
        // the page then takes any dialog still open, so the global is checked last.
        FlushDeletions();
        Screen.reset();
        QCOMPARE(SelectDialog, nullptr);
    }

    void entries()
    {
        QPointer<TSelectDialog> D = Open(kItems, QStringLiteral("Тип"), 1);
        const QList<QRadioButton *> Buttons = D->findChildren<QRadioButton *>();
        QCOMPARE(Buttons.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(Entry(D, i)->text(), kItems.at(i));
            QCOMPARE(Entry(D, i)->height(), Screen->Params.RowPx());
            QCOMPARE(Entry(D, i)->isChecked(), i == 1);
        }
        // The card is a plain child of the page and not a window of its own, yet close() still
        // schedules its deletion through WA_DeleteOnClose.
        QVERIFY(D->parentWidget() == &Screen->Page);
        QVERIFY(!D->isWindow());
        QVERIFY(D->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(D->palette().color(QPalette::Inactive, QPalette::Window), QColor(0xC4, 0xFF, 0xF5));
        const auto *Shadow = qobject_cast<TCustomShadowEffect *>(D->graphicsEffect());
        QVERIFY(Shadow);
        QCOMPARE(Shadow->Distance(), 20.0);
        QCOMPARE(Shadow->BlurRadius(), 60.0);
        QCOMPARE(Shadow->Colour(), QColor(0, 0, 0, 150));

        // A position matching no entry leaves every entry unselected.
        D->SelectIndex(7);
        for (int i = 0; i < 3; ++i)
            QVERIFY(!Entry(D, i)->isChecked());
        D->close();
    }

    void tapReportsEntry_data()
    {
        QTest::addColumn<int>("preselect");
        QTest::addColumn<int>("tapped");
        QTest::newRow("other entry") << 0 << 2;
        // Tapping the entry that is already checked changes no check state, so a dialog that
        // reported only on toggles would fail this row.
        QTest::newRow("preselected entry") << 1 << 1;
        QTest::newRow("nothing preselected") << -1 << 0;
    }
    void tapReportsEntry()
    {
        QFETCH(int, preselect);
        QFETCH(int, tapped);
        QPointer<TSelectDialog> D = Open(kItems, QStringLiteral("Тип"), preselect);
        QSignalSpy Finish(D.data(), &TSelectDialog::SignFinish);
        Tap(Entry(D, tapped));
        QCOMPARE(Finish.count(), 1);
        QCOMPARE(Finish.at(0).at(0).toBool(), true);
        QCOMPARE(Finish.at(0).at(1).toInt(), tapped);
        // The dialog hides at once but still exists, so D can be read here; the object goes when
        // FlushDeletions runs.
        QVERIFY(!D->isVisible());
        FlushDeletions();
        QVERIFY(D.isNull());
        QCOMPARE(SelectDialog, nullptr);
    }

    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("preselect");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("idx");
        QTest::newRow("Return, preselected") << int(Qt::Key_Return) << 2 << true << 2;
        QTest::newRow("Enter, preselected") << int(Qt::Key_Enter) << 0 << true << 0;
        // Return without a choice reports false with -1, while Escape and Back report false with 0
        // whatever was preselected. The index therefore means an entry only when the flag is true.
        QTest::newRow("Return, nothing selected") << int(Qt::Key_Return) << -1 << false << -1;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << 2 << false << 0;
        QTest::newRow("Back") << int(Qt::Key_Back) << -1 << false << 0;
    }
    void keys()
    {
        QFETCH(int, key);
        QFETCH(int, preselect);
        QPointer<TSelectDialog> D = Open(kItems, QStringLiteral("Тип"), preselect);
        QSignalSpy Finish(D.data(), &TSelectDialog::SignFinish);
        // The key goes to the dialog itself and not to the focused entry, so this test needs no
        // active window.
        QTest::keyClick(D.data(), Qt::Key(key));
        QCOMPARE(Finish.count(), 1);
        QTEST(Finish.at(0).at(0).toBool(), "ok");
        QTEST(Finish.at(0).at(1).toInt(), "idx");
        FlushDeletions();
        QVERIFY(D.isNull());
    }

    void arrowsMoveTheChoice_data()
    {
        QTest::addColumn<int>("preselect");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("choice");
        const int Up = Qt::Key_Up, Down = Qt::Key_Down, Left = Qt::Key_Left, Right = Qt::Key_Right;
        QTest::newRow("down") << 0 << QList<int>{Down} << 1;
        QTest::newRow("up at the top stays") << 0 << QList<int>{Up} << 0;
        // From 1 the first Down reaches 2, the last entry, and the other two leave it there; the
        // choice does not wrap round to 0.
        QTest::newRow("down past the end stays") << 1 << QList<int>{Down, Down, Down} << 2;
        // Left and Right act like Up and Down: 1 goes to 2, back to 1, then to 0.
        QTest::newRow("right, left, left") << 1 << QList<int>{Right, Left, Left} << 0;
        QTest::newRow("end") << 0 << QList<int>{int(Qt::Key_End)} << 2;
        QTest::newRow("home") << 2 << QList<int>{int(Qt::Key_Home)} << 0;
        // With no choice the focus stands on the first entry, which an arrow takes.
        QTest::newRow("down from no choice") << -1 << QList<int>{Down} << 0;
        QTest::newRow("up from no choice") << -1 << QList<int>{Up} << 0;
        // The first Down only takes entry 0, where the focus already stands; the second moves on
        // to 1.
        QTest::newRow("down, down from no choice") << -1 << QList<int>{Down, Down} << 1;
    }
    void arrowsMoveTheChoice()
    {
        QFETCH(int, preselect);
        QFETCH(QList<int>, keys);
        QFETCH(int, choice);
        // QApplication::focusWidget() reports a widget only while its window is active, so the
        // page has to be active before focus is compared.
        QVERIFY(QTest::qWaitForWindowActive(&Screen->Page));
        QPointer<TSelectDialog> D = Open(kItems, QStringLiteral("Тип"), preselect);
        QSignalSpy Finish(D.data(), &TSelectDialog::SignFinish);
        // The keys start on the choice, or on the first entry without one.
        QTRY_COMPARE(QApplication::focusWidget(), Entry(D, qMax(0, preselect)));
        for (const int Key : keys)
            QVERIFY(KeyboardDrive::Press(Key));
        // Moving the choice reports nothing; it stays open.
        QCOMPARE(Finish.count(), 0);
        // Check mark and focus have to move together: Return reports the checked entry, while
        // Space acts on the focused one.
        QVERIFY(Entry(D, choice)->isChecked());
        QCOMPARE(QApplication::focusWidget(), Entry(D, choice));
        QVERIFY(KeyboardDrive::Press(Qt::Key_Return));
        QCOMPARE(Finish.count(), 1);
        QCOMPARE(Finish.at(0).at(0).toBool(), true);
        QCOMPARE(Finish.at(0).at(1).toInt(), choice);
    }

    void spaceTakesTheFocusedEntry()
    {
        QVERIFY(QTest::qWaitForWindowActive(&Screen->Page));
        QPointer<TSelectDialog> D = Open(kItems, QStringLiteral("Тип"), 0);
        QSignalSpy Finish(D.data(), &TSelectDialog::SignFinish);
        QTRY_COMPARE(QApplication::focusWidget(), Entry(D, 0));
        QVERIFY(KeyboardDrive::Press(Qt::Key_Down));
        // Down has already checked entry 1, so Space lands on a checked button and must still
        // report it.
        QVERIFY(KeyboardDrive::Press(Qt::Key_Space));
        QCOMPARE(Finish.count(), 1);
        QCOMPARE(Finish.at(0).at(1).toInt(), 1);
    }

    void tabAndBackKeysStayInTheCard_data()
    {
        KeyboardDrive::AddBackKeyRows();
    }
    void tabAndBackKeysStayInTheCard()
    {
        QFETCH(int, key);
        QFETCH(int, mods);
        // The screen under the card: a control Tab must not reach, and back keys of its own.
        auto *Opener = new QPushButton(QStringLiteral("Тип зоны"), &Screen->Page);
        // A child added to a page already on show stays hidden until shown itself, and a hidden
        // button could not take the focus that is checked at the end.
        Opener->show();
        QAction *Back = AddBackKeys(&Screen->Page);
        QSignalSpy WentBack(Back, &QAction::triggered);
        QVERIFY(QTest::qWaitForWindowActive(&Screen->Page));
        // Focus is set before the card opens, so that there is a control for it to return to.
        Opener->setFocus();

        QPointer<TSelectDialog> D = Open(kItems, QStringLiteral("Тип"), 1);
        QCOMPARE(D->accessibleName(), QStringLiteral("Тип"));
        QSignalSpy Finish(D.data(), &TSelectDialog::SignFinish);
        QTRY_COMPARE(QApplication::focusWidget(), Entry(D, 1));
        // The entries are one Tab stop, the choice (the arrows move within), and Tab never
        // leaves the card for the screen under it.
        QCOMPARE(KeyboardDrive::TabRound(), QStringList{QStringLiteral("Ramsel")});
        QCOMPARE(KeyboardDrive::TabRound(true), QStringList{QStringLiteral("Ramsel")});

        QVERIFY(KeyboardDrive::Press(key, Qt::KeyboardModifiers(mods)));
        QCOMPARE(Finish.count(), 1);
        QCOMPARE(Finish.at(0).at(0).toBool(), false);
        QCOMPARE(Finish.at(0).at(1).toInt(), 0);
        // The page listens for the same back keys. If the press got through to it as well, one key
        // would close the card and also leave the screen below.
        QCOMPARE(WentBack.count(), 0);
        FlushDeletions();
        QVERIFY(D.isNull());
        // The keys are back on the control that opened the card.
        QCOMPARE(QApplication::focusWidget(), Opener);
    }

    void otherKeysLeaveItOpen()
    {
        QPointer<TSelectDialog> D = Open(kItems, QStringLiteral("Тип"), 1);
        QSignalSpy Finish(D.data(), &TSelectDialog::SignFinish);
        QTest::keyClick(D.data(), Qt::Key_A);
        QTest::keyClick(D.data(), Qt::Key_Down);
        QCOMPARE(Finish.count(), 0);
        QVERIFY(D->isVisible());
        D->close();
    }

    void closedFromOutsideReportsNothing()
    {
        QPointer<TSelectDialog> D = Open(kItems, QStringLiteral("Тип"), 1);
        QSignalSpy Finish(D.data(), &TSelectDialog::SignFinish);
        // A direct close() differs from Escape: Escape emits SignFinish with false, this emits
        // nothing. The spy stays connected through the deletion, so a late signal would be counted
        // too.
        D->close();
        FlushDeletions();
        QVERIFY(D.isNull());
        QCOMPARE(Finish.count(), 0);
        QCOMPARE(SelectDialog, nullptr);
    }

    void receiverMayRemoveTheParent_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("tap") << false;
        QTest::newRow("Return") << true;
    }
    void receiverMayRemoveTheParent()
    {
        // A caller that tears its page down on the result takes the dialog with it.
        QFETCH(bool, byKey);
        // Open is not used here because it parents the dialog to the page; this dialog needs a
        // parent that the receiver can delete.
        auto *Holder = new QWidget(&Screen->Page);
        Holder->resize(Screen->Page.size());
        Holder->show();
        QPointer<TSelectDialog> D = new TSelectDialog(Holder, kItems, QStringLiteral("Тип"));
        SelectDialog = D;
        D->SelectIndex(1);
        D->show();
        int Results = 0;
        connect(D.data(), &TSelectDialog::SignFinish, Holder, [&Results, Holder](bool ok, int idx) {
            ++Results;
            QVERIFY(ok);
            QCOMPARE(idx, 1);
            // Comes last because a failed check above returns from the lambda early. It destroys
            // the dialog, and in the tap case the clicked button, while their event handling is
            // still on the stack, so the dialog may not touch its own members after emitting.
            delete Holder;
        });
        if (byKey)
            QTest::keyClick(D.data(), Qt::Key_Return);
        else
            Tap(Entry(D, 1));
        QCOMPARE(Results, 1);
        // No FlushDeletions is needed, since deleting the parent destroys the dialog immediately.
        QVERIFY(D.isNull());
        QCOMPARE(SelectDialog, nullptr);
    }

    void width_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("title");
        QTest::newRow("entries widest") << kItems << QStringLiteral("Т");
        QTest::newRow("long title") << kItems << QStringLiteral("Заголовок гораздо длиннее любого из пунктов");
        QTest::newRow("wider than the window") << QStringList{QString(200, QLatin1Char('W'))} << QStringLiteral("Т");
    }
    void width()
    {
        QFETCH(QStringList, items);
        QFETCH(QString, title);
        QPointer<TSelectDialog> D = Open(items, title);
        const QFontMetrics FM(D->font());
        int Entries = 0;
        for (const QString &T : items)
            Entries = qMax(Entries, FM.horizontalAdvance(T));
        const int W = Screen->Params.WinSize.width();
        // 880 * 0.03 is 26.4, cut to 26, so Pad is 52.
        const int Pad = 2 * int(880 * 0.03);
        // The padding belongs to the entries alone and the title is measured bare. With entries
        // 100 wide and a title of 140, the entries win with 152. ControlPx is then added, and the
        // window width caps the sum.
        const int Expected = qMin(Screen->Params.ControlPx() + qMax(Entries + Pad, FM.horizontalAdvance(title)), W);
        QCOMPARE(D->width(), Expected);
        QVERIFY(D->width() <= W);
        // Makes sure this row really takes the title branch; with another font the title might not
        // exceed the padded entries, and the row would repeat the first one.
        if (QString(QTest::currentDataTag()) == QLatin1String("long title"))
            QVERIFY(D->width() > Screen->Params.ControlPx() + Entries + Pad);
        // Integer division leaves an odd spare pixel on the right: 101 spare pixels give x = 50.
        QCOMPARE(D->x(), (W - D->width()) / 2);
        D->close();
    }

    // Checks the vertical place where it changes. The dialog's centre belongs a third of the way
    // down the window, so y = H/3 - h/2, which in whole numbers is Room / 6.
    void position()
    {
        // Enough entries to make the dialog tall; its height does not depend on the window height.
        QStringList Many;
        for (int i = 0; i < 30; ++i)
            Many << QStringLiteral("Пункт %1").arg(i);
        int h = 0;
        {
            QPointer<TSelectDialog> Probe = Open(Many, QStringLiteral("Тип"));
            h = Probe->height();
            Probe->close();
            FlushDeletions();
        }
        // The lowest window tried is about (3h - 8) / 2 high; this keeps it at least as tall as
        // its width of 540.
        QVERIFY(3 * h - 8 >= 2 * 540);
        // Room is 2H - 3h; only every other value is reachable with whole window heights.
        for (int Room = -8; Room <= 8; ++Room) {
            // An even h leaves the even values, with the limits -6 and 6; an odd h leaves the odd
            // ones, with -7, -5, 5 and 7. Either way both sides of each limit are tried.
            if ((3 * h + Room) % 2 != 0)
                continue;
            Screen->Params.WinSize = QSize(540, (3 * h + Room) / 2);
            QPointer<TSelectDialog> D = Open(Many, QStringLiteral("Тип"));
            QCOMPARE(D->height(), h);
            // Division truncates towards zero, so Room from -5 to 5 gives 0 and 6 to 8 gives 1.
            // From -6 down the result would be negative, and the dialog takes a third of Unit
            // instead.
            const int Expected = Room < -5 ? Screen->Params.Unit / 3 : (Room >= 6 ? 1 : 0);
            QVERIFY2(D->y() == Expected, qPrintable(QStringLiteral("room %1: y %2").arg(Room).arg(D->y())));
            D->close();
            FlushDeletions();
        }
    }

    void positionInTallWindow()
    {
        QPointer<TSelectDialog> D = Open(kItems, QStringLiteral("Тип"));
        // The same rule with plenty of room: a dialog 200 high would get (1760 - 600) / 6 = 193,
        // which puts its centre at 293, a third of 880.
        QCOMPARE(D->y(), (2 * 880 - 3 * D->height()) / 6);
        QVERIFY(D->y() > 0);
        D->close();
    }
};

// The Q_OBJECT class is defined in a source file, so the generated moc code has to be included
// after it.
QTEST_MAIN(TestSelectDialog)
#include "tst_selectdialog.moc"
