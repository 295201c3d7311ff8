/*
 * Drives the panel of one connected device or opened file and checks its caption, state lamp,
 * system menu, pages and keys. init() builds a page, a parameter model and a panel for every test
 * row, and cleanup() takes them down in the opposite order. The link hub has no links, so the
 * tests play the device by calling the panel's slots, and they read the outcome from child
 * widgets, signal spies and the model. A connection needs the model's schema loaded before the
 * panel is told of the device, which connectType() takes care of.
 */
#include "connect/DvcWidget.h"
#include "connect/StateDvcWidget.h"
#include "journal/JrnWidget.h"
#include "link/LinkHub.h"
#include "link/LinkTypes.h"
#include "model/DvcParamsModel.h"
#include "model/OfflineConfig.h"
#include "panel/FileSession.h"
#include "tests/support/BalloonText.h"
#include "tests/support/KeyboardDrive.h"
#include "tests/support/TestScreen.h"
#include "ui/AppStyle.h"
#include "ui/BalloonTip.h"
#include "ui/Balloons.h"
#include "ui/KeyboardUse.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// Both this picture and the lamp's pixmap are brought to ARGB32 before they are compared, because
// QImage's comparison looks at the format as well as at the pixels.
QImage ledImage(const QString &Name)
{
    return QImage(QStringLiteral(":/Resource/Images/") + Name).convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot with a _data companion
// once for each of its rows. init() and cleanup() run around each row, so rows share no panel and
// may be reordered freely.
class TestDvcWidget : public QObject {
    Q_OBJECT

    std::unique_ptr<TTestPage> Screen;
    // Not passed to the panel's constructor, yet opening a file in the panel changes the type this
    // model reports. It is therefore made before the panel and destroyed after it.
    std::unique_ptr<TDvcParamsModel> Model;
    // Held by value, so one hub serves the whole run, unlike the members that init() remakes. The
    // file test puts a virtual device into it and checks that it is gone again after the Back key.
    TLinkHub Hub; ///< without links: the test plays them
    // A child of the page, but cleanup() deletes it by hand, so that it goes before the model and
    // the page do.
    TDvcWidget *Panel = nullptr;

    // The object name stays the same in both modes of the button. Its accessible name does not: it
    // changes between "Меню" and "Назад", so the tests use that to tell the mode and not to find
    // the button.
    QToolButton *sysButton() const { return Panel->findChild<QToolButton *>(QStringLiteral("GrayButton")); }
    // Found by the name a screen reader gets; the keyboard tests look for the same name when they
    // tab to the lamp.
    QLabel *lamp() const
    {
        for (QLabel *L : Panel->findChildren<QLabel *>())
            if (L->accessibleName() == QStringLiteral("Состояние связи"))
                return L;
        return nullptr;
    }
    // The caption is recognised by its text being selectable with the mouse. Another selectable
    // label placed earlier among the panel's children would be returned in its stead.
    QLabel *header() const
    {
        for (QLabel *L : Panel->findChildren<QLabel *>())
            if (L->textInteractionFlags() & Qt::TextSelectableByMouse)
                return L;
        return nullptr;
    }
    QMenu *menu() const { return Panel->findChild<QMenu *>(); }
    // The list begins with the separator, so it can be appended straight to whatever entries a
    // panel has of its own. The order counts, since whole lists are compared.
    static QStringList wholeDeviceEntries()
    {
        return {QStringLiteral("-"), QStringLiteral("Прочитать все"), QStringLiteral("Найти"),
                QStringLiteral("История изменений"), QStringLiteral("Объект")};
    }
    /// The file entries, in their own block after the whole-device ones.
    static QStringList fileEntries()
    {
        return {QStringLiteral("-"), QStringLiteral("Сохранить в файл…"), QStringLiteral("Сохранить как шаблон…"),
                QStringLiteral("Загрузить из файла…"), QStringLiteral("Сравнить с файлом…"), QStringLiteral("Отчёт…")};
    }
    // Gives the entries in menu order with each separator as "-", so one list comparison covers
    // texts, order and grouping.
    QStringList menuTexts() const
    {
        QStringList Texts;
        for (const QAction *A : menu()->actions())
            Texts << (A->isSeparator() ? QStringLiteral("-") : A->text());
        return Texts;
    }
    // Searches every action below the panel, not just those in the menu, so the result may be one
    // that the menu does not hold at the moment. The text must match in full: while a file is
    // shown, the live entries are found only with their suffix.
    QAction *action(const QString &Text) const
    {
        for (QAction *A : Panel->findChildren<QAction *>())
            if (A->text() == Text)
                return A;
        return nullptr;
    }
    /// Connects a device of the type, as the selection screen does.
    void connectType(int DvcType)
    {
        // The schema goes in first, so the model already has the new type when the panel handles
        // the connection and rebuilds its menu.
        Model->LoadSchema(DvcType);
        TDvcSelInfo DI;
        DI.DvcType = DvcType;
        Panel->OnSetDvcConnect(DI);
    }
    /// Opens the menu with the system button and clicks the entry.
    void chooseFromMenu(const QString &Text)
    {
        // The button must be in its menu mode here; in back mode the same click would leave the
        // page and the wait below would time out.
        clickSysButton();
        QTRY_VERIFY(menu()->isVisible());
        QAction *A = action(Text);
        QVERIFY(A != nullptr);
        // action() can return an entry that is not in the menu, and such an entry has no place
        // there to click on.
        QVERIFY(menu()->actions().contains(A));
        QTest::mouseClick(menu(), Qt::LeftButton, Qt::NoModifier, menu()->actionGeometry(A).center());
        // The caller goes on once the popup is gone, so its next click on the system button starts
        // from a closed menu.
        QTRY_VERIFY(!menu()->isVisible());
    }
    /// The menu entries of the work screens and their pages, as test rows.
    static void addWorkScreenRows()
    {
        // Shared by two tests. The columns are declared before the rows, as Qt Test demands, and
        // the page is stored as int because the tests fetch it as int.
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("page");
        QTest::newRow("journal") << "Журнал" << int(TDvcWidget::JournalPage);
        QTest::newRow("state") << "Состояние" << int(TDvcWidget::StatePage);
    }
    // A press without a release is enough: the balloon comes up on the press.
    void pressLamp() { QTest::mousePress(lamp(), Qt::LeftButton); }
    bool HoldsKeys() const
    {
        // Focus in another window, such as an open popup, does not count, because isAncestorOf()
        // stops at window borders.
        const QWidget *F = QApplication::focusWidget();
        return F && Panel->isAncestorOf(F);
    }
    void clickSysButton() { QTest::mouseClick(sysButton(), Qt::LeftButton); }

private slots:
    void init()
    {
        // The page comes first, since its metrics give the panel its size and it is the panel's
        // parent.
        Screen = std::make_unique<TTestPage>();
        Model = std::make_unique<TDvcParamsModel>();
        Panel = new TDvcWidget(Hub, &Screen->Page);
        Panel->resize(Screen->Params.WinSize);
        Panel->show();
        // Many checks ask isVisible(), which is true only when the widget and all its parents are
        // shown, and the menu and balloon checks need real positions.
        QVERIFY(QTest::qWaitForWindowExposed(Panel));
    }
    void cleanup()
    {
        // The balloon is reached through a global pointer, and tests expect that pointer to be
        // null where no balloon is due, so one left over would spoil the next test.
        HideBalloon();
        delete Panel;
        Panel = nullptr;
        Model.reset();
        // Deletions still pending are carried out while the page exists, not in the middle of the
        // next test.
        FlushDeletions();
        Screen.reset();
    }

    void headerShowsCaption()
    {
        QCOMPARE(Panel->objectName(), QStringLiteral("DvcWidget"));
        Panel->SetHeaderText(QStringLiteral("Нет подключения"));
        QCOMPARE(header()->text(), QStringLiteral("Нет подключения"));
        // Until the first state arrives the lamp is hidden; lampTable() then finds it visible
        // after a single state change.
        QVERIFY(!lamp()->isVisible());
        QCOMPARE(sysButton()->accessibleName(), QStringLiteral("Меню"));
    }

    // The lamp's colour alone does not tell the state: 3 and 5 share the grey lamp and differ in
    // their texts, while 2, 4, the negative states and the unknown 17 share the red one. Of the
    // red ones, just state 2 has something to say when pressed.
    void lampTable_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("balloon");
        QTest::addColumn<bool>("errorIcon");
        QTest::newRow("0 ok") << 0 << "GreenLed.png" << "Связь с устройством OK" << false;
        QTest::newRow("1 busy") << 1 << "YellowLed.png" << "Устройство выполняет команду" << false;
        QTest::newRow("2 no link") << 2 << "RedLed.png" << "Нет связи с устройством" << true;
        QTest::newRow("3 wrong password") << 3 << "GreyLed.png" << "Неверный пароль" << true;
        QTest::newRow("4") << 4 << "RedLed.png" << "" << false;
        QTest::newRow("5 denied") << 5 << "GreyLed.png" << "Доступ не разрешен" << true;
        QTest::newRow("-3 connecting") << -3 << "RedLed.png" << "" << false;
        QTest::newRow("-1") << -1 << "RedLed.png" << "" << false;
        QTest::newRow("17 unknown") << 17 << "RedLed.png" << "" << false;
    }
    void lampTable()
    {
        QFETCH(int, state);
        QFETCH(QString, image);
        QFETCH(QString, balloon);
        QFETCH(bool, errorIcon);

        Panel->OnDvcStateChanged(state);
        QVERIFY(lamp()->isVisible());
        QCOMPARE(lamp()->pixmap(Qt::ReturnByValue).toImage().convertToFormat(QImage::Format_ARGB32), ledImage(image));

        pressLamp();
        // Where no text is expected, the press must bring up no balloon at all, and the errorIcon
        // column is not looked at.
        if (balloon.isEmpty()) {
            QVERIFY(BalloonTip == nullptr);
            return;
        }
        QVERIFY(BalloonTip != nullptr);
        QCOMPARE(BalloonTexts(), QStringList{balloon});
        QCOMPARE(BalloonHasIcon(), errorIcon);
        // Bottom centre of the panel.
        const QRect B = BalloonTip->geometry();
        // One pixel of play allows for the rounding when odd widths are halved. Vertically the
        // balloon's lower edge just has to lie in the lower half, so its distance from the edge
        // may change freely.
        QVERIFY(qAbs(B.center().x() - Panel->width() / 2) <= 1);
        QVERIFY(B.bottom() > Panel->height() / 2);
    }

    void sameStateTwiceRedrawsNothing()
    {
        Panel->OnDvcStateChanged(DvcStat::Ok);
        // Copies of a pixmap share its cache key, and a newly made pixmap gets another. An equal
        // key therefore shows that the label was left alone, which comparing pixels could not
        // show. The Busy step at the end proves that the key does change when the lamp does.
        const qint64 Key = lamp()->pixmap(Qt::ReturnByValue).cacheKey();
        Panel->OnDvcStateChanged(DvcStat::Ok);
        QCOMPARE(lamp()->pixmap(Qt::ReturnByValue).cacheKey(), Key);
        Panel->OnDvcStateChanged(DvcStat::Busy);
        QVERIFY(lamp()->pixmap(Qt::ReturnByValue).cacheKey() != Key);
    }

    // After UnLink() the panel shows the Reset state, which has the red lamp but no text. The
    // press that would have said "Связь с устройством OK" a moment earlier must stay silent.
    void noBalloonAfterDisconnect()
    {
        QSignalSpy Disconnect(Panel, &TDvcWidget::SignDisconnectCmd);
        Panel->OnDvcStateChanged(DvcStat::Ok);
        Panel->UnLink();
        QCOMPARE(Disconnect.count(), 1);
        QCOMPARE(Panel->ShownDvcState(), int(DvcStat::Reset));
        QCOMPARE(lamp()->pixmap(Qt::ReturnByValue).toImage().convertToFormat(QImage::Format_ARGB32), ledImage("RedLed.png"));
        pressLamp();
        QVERIFY(BalloonTip == nullptr);
    }

    void menuPerDeviceType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("entries");
        // The whole-device entries follow every panel's own, below a separator, and the file
        // entries stand in their own block after them.
        const QStringList Files = fileEntries();
        // The menu of a type without screens of its own: 1 entry, 5 for the whole device and 6 for
        // files, 12 in all with separators. Tivor-II adds two separators, the journal, the state
        // and a last entry for saving the journal, which makes 17.
        const QStringList Alone = QStringList{QStringLiteral("Отключиться")} + wholeDeviceEntries() + Files;
        QTest::newRow("Ramsel") << int(DvcModel::Ramsel) << Alone;
        QTest::newRow("Tivor-II") << int(DvcModel::TivorII)
                                  << QStringList{QStringLiteral("Отключиться"), QStringLiteral("-"),
                                                 QStringLiteral("Журнал"), QStringLiteral("-"),
                                                 QStringLiteral("Состояние")}
                                         + wholeDeviceEntries() + Files
                                         + QStringList{QStringLiteral("Сохранить журнал…")};
        QTest::newRow("Nemba-III") << int(DvcModel::NembaIII) << Alone;
        QTest::newRow("Pelkan") << int(DvcModel::Pelkan) << Alone;
    }
    void menuPerDeviceType()
    {
        QFETCH(int, type);
        // Before any connection the menu is already the plain one, the same as for the types
        // without work screens.
        QCOMPARE(menuTexts(), QStringList{QStringLiteral("Отключиться")} + wholeDeviceEntries() + fileEntries());
        // A Tivor-II first, so that the rebuild for another type must take its entries away.
        connectType(DvcModel::TivorII);
        // Connects over the first device without a disconnect between them. In the Tivor-II row
        // the type repeats, so the rebuild must not double the entries either.
        connectType(type);
        QTEST(menuTexts(), "entries");

        clickSysButton();
        QTRY_VERIFY(menu()->isVisible());
        // Just below the header, near its left edge.
        const QPoint At = Panel->mapFromGlobal(menu()->pos());
        QVERIFY(At.x() < Panel->width() / 4);
        QVERIFY(At.y() >= Screen->Params.Unit);
        // No entry is chosen here, so the popup is closed by hand before cleanup() deletes the
        // panel under it.
        menu()->hide();
    }

    // Calls the slot directly, so the test does not lean on the menu leaving these entries out.
    // The slot itself has to refuse: page and button mode stay as they were.
    void journalAndStateNeverActForOtherTypes()
    {
        connectType(DvcModel::Pelkan);
        Panel->OnMenuTriggered(action(QStringLiteral("Журнал")));
        Panel->OnMenuTriggered(action(QStringLiteral("Состояние")));
        QCOMPARE(Panel->CurrentPage(), int(TDvcWidget::ParamsPage));
        QCOMPARE(Panel->SysMenuMode(), SysMenuOpen);
    }

    void workScreenPagesAndBack_data() { addWorkScreenRows(); }
    void workScreenPagesAndBack()
    {
        QFETCH(QString, entry);
        QFETCH(int, page);
        connectType(DvcModel::TivorII);
        QSignalSpy Back(Panel, &TDvcWidget::SignBack);

        // Chosen from the menu (the popup itself is left out: its going takes the window's
        // activation on a round of its own here).
        Panel->OnMenuTriggered(action(entry));
        QCOMPARE(Panel->CurrentPage(), page);
        QCOMPARE(Panel->SysMenuMode(), SysMenuBack);
        QCOMPARE(sysButton()->accessibleName(), QStringLiteral("Назад"));

        clickSysButton();
        QCOMPARE(Panel->CurrentPage(), int(TDvcWidget::ParamsPage));
        QCOMPARE(Panel->SysMenuMode(), SysMenuOpen);
        QCOMPARE(sysButton()->accessibleName(), QStringLiteral("Меню"));
        // Leaving a work screen is settled inside the panel. SignBack is for the back button on
        // the parameters page, so it must not be sent here.
        QCOMPARE(Back.count(), 0);
        QVERIFY(!menu()->isVisible());
    }

    void workScreensRunOnlyWhileShown_data() { addWorkScreenRows(); }
    void workScreensRunOnlyWhileShown()
    {
        QFETCH(QString, entry);
        QFETCH(int, page);
        // Both screens exist before any device is connected; connecting and choosing pages merely
        // starts and stops them.
        auto *Jrn = Panel->findChild<TJrnWidget *>();
        auto *State = Panel->findChild<TStateDvcWidget *>();
        QVERIFY(Jrn && State);
        // Each screen has its own flag for being at work, and the row's page decides which of the
        // two is asked.
        const auto running = [&] { return page == TDvcWidget::JournalPage ? Jrn->IsPolling() : State->IsActive(); };
        connectType(DvcModel::TivorII);

        chooseFromMenu(entry);
        QVERIFY(running());
        clickSysButton();
        QVERIFY(!running());

        // A disconnect stops the screen and keeps the page; the next connection, of any type,
        // starts on the parameters.
        chooseFromMenu(entry);
        Panel->UnLink();
        // Both screens are checked in both rows, so a disconnect must leave neither of them
        // running, whichever was on show.
        QVERIFY(!Jrn->IsPolling() && !State->IsActive());
        QCOMPARE(Panel->CurrentPage(), page);
        connectType(DvcModel::Pelkan);
        QCOMPARE(Panel->CurrentPage(), int(TDvcWidget::ParamsPage));
        QCOMPARE(Panel->SysMenuMode(), SysMenuOpen);
        QCOMPARE(sysButton()->accessibleName(), QStringLiteral("Меню"));
    }

    void backOnParamsPageGoesToParamsScreen()
    {
        connectType(DvcModel::Pelkan);
        QSignalSpy Back(Panel, &TDvcWidget::SignBack);
        // The mode is set from outside here, the way it stands while the parameters screen has its
        // editor open.
        Panel->OnSetSysMenu(SysMenuBack);
        QCOMPARE(sysButton()->accessibleName(), QStringLiteral("Назад"));

        clickSysButton();
        QCOMPARE(Back.count(), 1);
        // The parameters screen decides: the panel keeps its page, and the screen, back on its
        // tree, asks for the menu button again.
        QCOMPARE(Panel->CurrentPage(), int(TDvcWidget::ParamsPage));
        QCOMPARE(Panel->SysMenuMode(), SysMenuOpen);
        QVERIFY(!menu()->isVisible());

        Panel->OnSetSysMenu(SysMenuOpen);
        QCOMPARE(sysButton()->accessibleName(), QStringLiteral("Меню"));
        // An unknown mode is kept but changes no icon; the button then does nothing.
        Panel->OnSetSysMenu(TSysMenuMode(7));
        QCOMPARE(sysButton()->accessibleName(), QStringLiteral("Меню"));
        clickSysButton();
        QCOMPARE(Back.count(), 1);
        QVERIFY(!menu()->isVisible());
    }

    void disconnectByMenuAndBackKey()
    {
        connectType(DvcModel::TivorII);
        QSignalSpy Disconnect(Panel, &TDvcWidget::SignDisconnectCmd);
        chooseFromMenu(QStringLiteral("Отключиться"));
        QCOMPARE(Disconnect.count(), 1);

        chooseFromMenu(QStringLiteral("Журнал"));
        QCOMPARE(Panel->CurrentPage(), int(TDvcWidget::JournalPage));
        // Puts the lamp on Ok again, so that the Reset seen after the Back key is the work of this
        // second disconnect and not left from the first.
        Panel->OnDvcStateChanged(DvcStat::Ok);
        // The platform's Back key disconnects even though the system button is in back mode. It is
        // not the same as pressing that button, which would just leave the journal.
        QTest::keyClick(Panel, Qt::Key_Back);
        QCOMPARE(Disconnect.count(), 2);
        // Disconnecting changes neither page nor mode.
        QCOMPARE(Panel->CurrentPage(), int(TDvcWidget::JournalPage));
        QCOMPARE(Panel->SysMenuMode(), SysMenuBack);

        QCOMPARE(Panel->ShownDvcState(), int(DvcStat::Reset));
        // Escape is no second name for the Back key: it sends no disconnect command, so the count
        // stays at 2.
        QTest::keyClick(Panel, Qt::Key_Escape);
        QCOMPARE(Disconnect.count(), 2);
    }

    void backKeysLeaveEveryPage_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mods");
        // Plain character pointers serve twice, for the printf-like row name and for the QString
        // made from it. Four pages with two keys each give eight rows, and a new page needs one
        // line here.
        const struct {
            const char *Entry;
            int Page;
        } Pages[] = {{"Журнал", TDvcWidget::JournalPage},
                     {"Состояние", TDvcWidget::StatePage},
                     {"Найти", TDvcWidget::SearchPage},
                     {"История изменений", TDvcWidget::HistoryPage}};
        for (const auto &P : Pages) {
            QTest::addRow("%s, Escape", P.Entry) << QString::fromUtf8(P.Entry) << P.Page << int(Qt::Key_Escape) << 0;
            QTest::addRow("%s, Alt+Left", P.Entry)
                << QString::fromUtf8(P.Entry) << P.Page << int(Qt::Key_Left) << int(Qt::AltModifier);
        }
    }
    void backKeysLeaveEveryPage()
    {
        QFETCH(int, page);
        QFETCH(int, key);
        QFETCH(int, mods);
        // Qt gives keyboard focus to a widget only in an active window, so without this wait
        // neither the focus checks nor the key presses would mean anything.
        QVERIFY(QTest::qWaitForWindowActive(&Screen->Page));
        connectType(DvcModel::TivorII);
        QFETCH(QString, entry);
        // Chosen from the menu (the popup itself is left out: its going takes the window's
        // activation on a round of its own here).
        Panel->OnMenuTriggered(action(entry));
        QCOMPARE(Panel->CurrentPage(), page);
        QCOMPARE(Panel->SysMenuMode(), SysMenuBack);
        // The page has the keys, wherever on it they are.
        QVERIFY(HoldsKeys());
        QVERIFY(KeyboardDrive::Press(key, Qt::KeyboardModifiers(mods)));
        QCOMPARE(Panel->CurrentPage(), int(TDvcWidget::ParamsPage));
        QCOMPARE(Panel->SysMenuMode(), SysMenuOpen);
        QCOMPARE(sysButton()->accessibleName(), QStringLiteral("Меню"));
        // Checked for every page, so leaving the other three must not start the journal's polling
        // either.
        QVERIFY(!Panel->findChild<TJrnWidget *>()->IsPolling());
        // Back on the parameters, which have the keys now.
        QCOMPARE(KeyboardDrive::FocusName(), QStringLiteral("Параметры устройства"));
    }

    // Escape and Alt+Left do what the button shows. In menu mode they do nothing, not even open
    // the menu; in back mode each press sends one SignBack, so the count goes 0, 1, 2.
    void backKeysOnlyWithTheBackButton()
    {
        QVERIFY(QTest::qWaitForWindowActive(&Screen->Page));
        connectType(DvcModel::Pelkan);
        Panel->FocusWork();
        QSignalSpy Back(Panel, &TDvcWidget::SignBack);
        // The menu button shows: the keys leave nothing.
        QVERIFY(KeyboardDrive::Press(Qt::Key_Escape));
        QVERIFY(KeyboardDrive::Press(Qt::Key_Left, Qt::AltModifier));
        QCOMPARE(Back.count(), 0);
        QVERIFY(!menu()->isVisible());
        // The parameters screen opened its editor (the back button shows): each key is one
        // back press for it to decide.
        Panel->OnSetSysMenu(SysMenuBack);
        QVERIFY(KeyboardDrive::Press(Qt::Key_Escape));
        QCOMPARE(Back.count(), 1);
        // (Its parameters screen, with nothing open, has just set the menu button again.)
        QCOMPARE(Panel->SysMenuMode(), SysMenuOpen);
        Panel->OnSetSysMenu(SysMenuBack);
        QVERIFY(KeyboardDrive::Press(Qt::Key_Left, Qt::AltModifier));
        QCOMPARE(Back.count(), 2);
        QCOMPARE(Panel->CurrentPage(), int(TDvcWidget::ParamsPage));
    }

    void headerByKeys()
    {
        // Held on the application until the test ends, as in the other tests that tab to a button
        // or link and work it with Return.
        TKeyboardUse Keys(qApp);
        QVERIFY(QTest::qWaitForWindowActive(&Screen->Page));
        connectType(DvcModel::Pelkan);
        // Without a state the lamp is hidden and would be no tab stop; with this one it also has a
        // text for its balloon.
        Panel->OnDvcStateChanged(DvcStat::NoLink);
        Panel->FocusWork();
        QCOMPARE(KeyboardDrive::FocusName(), QStringLiteral("Параметры устройства"));
        // The focus is seen on each of them (with the program's style sheet).
        qApp->setStyleSheet(AppStyleSheet(Screen->Params));
        // The style sheet belongs to the whole application. The guard takes it off even when a
        // failed check returns early, so the later tests run without it.
        const auto Plain = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        QCOMPARE(KeyboardDrive::StopsWithUnseenFocus(), QStringList());
        QVERIFY(KeyboardDrive::TabTo(QStringLiteral("Параметры устройства")));
        // Header first, in reading order: the menu button, the lamp; then the work screen, the
        // tree and under it the summary of its current row (named by the row).
        QCOMPARE(KeyboardDrive::TabRound(true),
                 (QStringList{QStringLiteral("Параметры устройства"), QStringLiteral("Состояние связи"),
                              QStringLiteral("Меню"), QStringLiteral("Датчики")}));
        QVERIFY(KeyboardDrive::TabTo(QStringLiteral("Состояние связи")));
        QVERIFY(KeyboardDrive::Press(Qt::Key_Return));
        QCOMPARE(BalloonTexts(), QStringList{QStringLiteral("Нет связи с устройством")});
        // The first balloon is taken away before Space is pressed, so the same text seen again
        // must come from the second key.
        HideBalloon();
        QVERIFY(KeyboardDrive::Press(Qt::Key_Space));
        QCOMPARE(BalloonTexts(), QStringList{QStringLiteral("Нет связи с устройством")});
        HideBalloon();

        QVERIFY(KeyboardDrive::TabTo(QStringLiteral("Меню")));
        QVERIFY(KeyboardDrive::Press(Qt::Key_Return));
        QTRY_VERIFY(menu()->isVisible());
        QVERIFY(KeyboardDrive::Press(Qt::Key_Down));
        QCOMPARE(menu()->activeAction(), action(QStringLiteral("Отключиться")));
        QSignalSpy Disconnect(Panel, &TDvcWidget::SignDisconnectCmd);
        QVERIFY(KeyboardDrive::Press(Qt::Key_Return));
        QCOMPARE(Disconnect.count(), 1);
    }

    // Neither a long caption nor a window twice as wide may stretch the button; the header takes
    // up the room instead.
    void sysButtonKeepsItsSize()
    {
        const QSize Before = sysButton()->size();
        Panel->SetHeaderText(QStringLiteral("УОО Пелкан  № <FONT COLOR=GREEN>00042<FONT COLOR=BLACK><BR>(1.00, "
                                            "через  USB) и ещё очень длинный текст заголовка"));
        Panel->resize(Screen->Params.WinSize.width() * 2, Panel->height());
        // Layouts are recalculated through posted events, so the sizes are read after these have
        // been handled.
        QCoreApplication::processEvents();
        QCOMPARE(sysButton()->size(), Before);
        const int R = Screen->Params.Unit;
        const int s = Screen->Params.Gap();
        // The button is a square whose side is the unit less three gaps. With a unit of 60 and a
        // gap of 4, for example, it would be 60 - 12 = 48.
        QCOMPARE(Before, QSize(R - 3 * s, R - 3 * s));
        QVERIFY(header()->width() > Panel->width() / 2);
    }

    // A configuration file in the device's place: its caption and lamp, and a menu whose
    // live-only entries are there, disabled, saying why.
    void fileShownInThePanel()
    {
        QSignalSpy Left(Panel, &TDvcWidget::SignFileLeft);
        QVERIFY(Panel->Files()->OpenNew(DvcModel::TivorII));
        QVERIFY(Panel->ShowsFile());
        // The hub holds the very device object of the open file, so the panel and the model work
        // on the file as if a device were linked.
        QCOMPARE(Hub.Virtual(), Panel->Files()->Current()->Device());
        QCOMPARE(Model->DvcType(), int(DvcModel::TivorII));
        QCOMPARE(header()->text(), QStringLiteral("Новая конфигурация · Коммуникатор Тивор-II"));
        // kFileLamp is reported through the same getter as the link states, so code that reads
        // ShownDvcState() has to expect it too.
        QCOMPARE(Panel->ShownDvcState(), int(TDvcWidget::kFileLamp));
        QCOMPARE(lamp()->pixmap(Qt::ReturnByValue).toImage().convertToFormat(QImage::Format_ARGB32),
                 ledImage(QStringLiteral("FileLed.png")));
        pressLamp();
        QCOMPARE(BalloonTexts(), QStringList{QStringLiteral("Открыт файл, прибор не подключён")});
        HideBalloon();

        const QString Live = QStringLiteral(" (нужен подключённый прибор)");
        // Two entries for leaving the file take the place of "Отключиться", and plain saving has a
        // block of its own. "Объект" and saving the journal are not offered, and the suffix marks
        // the four entries that need a device.
        QCOMPARE(menuTexts(), (QStringList{QStringLiteral("Закрыть файл"), QStringLiteral("К выбору прибора"),
                                           QStringLiteral("-"), QStringLiteral("Журнал") + Live, QStringLiteral("-"),
                                           QStringLiteral("Состояние") + Live, QStringLiteral("-"),
                                           QStringLiteral("Прочитать все") + Live, QStringLiteral("Найти"),
                                           QStringLiteral("История изменений") + Live, QStringLiteral("-"),
                                           QStringLiteral("Сохранить"), QStringLiteral("Сохранить как…"),
                                           QStringLiteral("-"), QStringLiteral("Сохранить как шаблон…"),
                                           QStringLiteral("Загрузить из файла…"), QStringLiteral("Сравнить с файлом…"),
                                           QStringLiteral("Отчёт…")}));
        for (const QAction *A : menu()->actions()) {
            // Ties the two marks together: an entry is disabled exactly when its text ends with
            // the suffix. Separators go through this check as well and have to be enabled.
            QCOMPARE(A->isEnabled(), !A->text().endsWith(Live));
            if (!A->isEnabled())
                QCOMPARE(A->toolTip(), QStringLiteral("Нужен подключённый прибор"));
        }
        // A disabled entry opens nothing, even when triggered.
        Panel->OnMenuTriggered(action(QStringLiteral("Журнал") + Live));
        QCOMPARE(Panel->CurrentPage(), int(TDvcWidget::ParamsPage));

        // The platform's Back key goes to the selection; the file stays open.
        QTest::keyClick(Panel, Qt::Key_Back);
        QCOMPARE(Left.count(), 1);
        QVERIFY(!Panel->ShowsFile());
        // Leaving takes the file's device out of the hub and the type out of the model, while the
        // file session keeps the file, ready to be returned to.
        QCOMPARE(Hub.Virtual(), nullptr);
        QCOMPARE(Model->DvcType(), int(DvcModel::None));
        QVERIFY(Panel->Files()->Current());

        // A device of the file's model is offered it; one of another model is not.
        connectType(DvcModel::TivorII);
        QVERIFY(menuTexts().contains(QStringLiteral("Загрузить открытый файл «Новая конфигурация»")));
        QVERIFY(menuTexts().contains(QStringLiteral("Прочитать все")));
        QVERIFY(action(QStringLiteral("Журнал"))->isEnabled());
        connectType(DvcModel::Pelkan);
        // contains() on a list compares whole entries. Joined into one string, the menu can be
        // searched for a part of a text, whatever the file is called.
        QVERIFY(!menuTexts().join(QLatin1Char('|')).contains(QStringLiteral("открытый файл")));
    }
};

// Makes the QApplication that widgets need. The .moc file is included below because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_MAIN(TestDvcWidget)
#include "tst_dvcwidget.moc"
