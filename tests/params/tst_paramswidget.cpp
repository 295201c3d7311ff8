/*
 * Drives the parameters screen through simulated presses, keys and signals, and checks what it
 * paints, sounds, sends and stores. Each test gets a fresh rig holding the screen, its model and a
 * fake device whose answers can be held back, so the state between a request and its reply can be
 * examined at leisure. The usual path is to find a row by its titles, make it current, wait for
 * its values, then open its editor and go back. Commands are checked through the fake device or a
 * spy on a sub-screen, and menu changes through a spy renewed for each test.
 */
#include "model/DvcParamsModel.h"
#include "params/ParamEdit.h"
#include "params/ParamsWidget.h"
#include "tests/params/EditorRows.h"
#include "tests/support/KeyboardDrive.h"
#include "tests/support/ParamsScreen.h"
#include "ui/ScreenParams.h"
#include "ui/Sound.h"

#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScroller>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {
/// Whether anything but the row fill is drawn in the arrow square of a row.
bool arrowDrawn(QTreeView *Tree, const QModelIndex &Row)
{
    // The row has to be laid out in the tree, because the square is cut from its visual rectangle
    // in viewport coordinates. Those coordinates index the grabbed image directly, which holds at
    // a device pixel ratio of 1.
    const QRect Square = TParamDelegate::OpenArea(Tree->visualRect(Row));
    const QImage Shot = Tree->viewport()->grab().toImage();
    // The pixel just inside the top left corner stands for the row's fill; a single pixel in the
    // square that differs from it counts as a drawn arrow.
    const QColor Fill = Shot.pixelColor(Square.left() + 1, Square.top() + 1);
    // The bottom rule runs through the square's last line.
    for (int y = Square.top(); y < Square.bottom(); ++y)
        for (int x = Square.left(); x <= Square.right(); ++x)
            if (Shot.pixelColor(x, y) != Fill)
                return true;
    return false;
}
} // namespace

// Fixture shared by all the tests. Nothing carries over from one test to the next, since init
// builds the whole rig anew and cleanup destroys it, so a test may change the fake device's store
// or refusals without restoring them.
class TestParamsWidget : public QObject
{
    Q_OBJECT

    std::unique_ptr<TParamsRig> Rig;
    // Shortcuts into the rig, which owns or supplies what they point to. They are set in init and
    // must not be used after cleanup, which frees the rig without clearing them.
    TParamsWidget *Screen = nullptr;
    TParamResponder *Device = nullptr;
    TDvcParamsModel *Model = nullptr;
    TSoundRecorder *Recorder = nullptr;
    std::unique_ptr<QSignalSpy> SysMenu;

    QTreeView *tree() const { return Rig->Tree(); }
    TSelectedParamFrame *frame() const { return Rig->Frame(); }
    QModelIndex row(const QStringList &Path) const { return Rig->Row(Path); }
    int readsOf(const QStringList &Names) const
    {
        // Sums over all the read commands sent since the rig was made, adding 1 for each whose
        // parameter is in the list. Repeated reads of one name therefore raise the total, which is
        // how tests prove that nothing is read twice.
        int N = 0;
        for (const TCmdData &C : Device->SentOf(QStringLiteral("R")))
            N += Names.contains(C.Prm);
        return N;
    }

private slots:
    // A check that fails here ends init early, and Qt Test then skips the test function, so no
    // test runs on a half-built rig.
    void init()
    {
        Rig = std::make_unique<TParamsRig>(EditorRowsFile(), EditorRowsStore());
        QVERIFY(Rig->Model.rowCount() > 10);
        Screen = &Rig->Screen;
        Device = &Rig->Device;
        Model = &Rig->Model;
        Recorder = Rig->Recorder;
        // Created after the rig, so menu signals sent while the screen was being built are not
        // counted. Tests rely on this when they expect exactly 0 or 1 of them.
        SysMenu = std::make_unique<QSignalSpy>(Screen, &TParamsWidget::SignSetSysMenu);
        QVERIFY(QTest::qWaitForWindowExposed(Screen));
    }

    void cleanup()
    {
        // Undone in reverse order of creation: the spy goes before the screen it is connected to.
        SysMenu.reset();
        Rig.reset();
    }

    void pagesInOrder()
    {
        QCOMPARE(Screen->objectName(), QStringLiteral("ParamsWidget"));
        QCOMPARE(Screen->CurrentPage(), int(TParamsWidget::TreePage));
        QVERIFY(tree()->isHeaderHidden());
        // The expected indentation comes from the same scaling helper, with 0.08 of the window
        // width, so the check follows the rig's window size and not a fixed pixel count.
        QCOMPARE(tree()->indentation(), TScreenParams::Scaled(Rig->Params.WinSize.width(), 0.08));
        QCOMPARE(tree()->sizeHintForRow(0), Rig->Params.RowPx());
        QVERIFY(!tree()->accessibleName().isEmpty());
        // Nothing is read but the row the tree made current when it took the focus.
        const QList<TParamEditItem> Current = ParseEditItems(tree()->currentIndex().data(EditItemsRole).toStringList());
        // Passes as well when nothing has been sent. Any command sent must name the first value of
        // the current row; one for another row would mean the screen reads ahead.
        for (const TCmdData &C : Device->Sent)
            QCOMPARE(C.Prm, Current.value(0).USBName);
    }

    void unreadRowOpensOnlyOnceItsValuesArrive()
    {
        const QModelIndex User = row({QStringLiteral("Пользователь")});
        // Set before the press, because selecting the row is what sends the reads. With the
        // answers held back, the row stays unready for as long as the checks need.
        Device->Hold = true;
        PressRow(tree(), User, TRowSpot::Middle);
        QCOMPARE(tree()->currentIndex(), User);
        QVERIFY(frame()->isVisible());
        QVERIFY(!frame()->IsClickable());
        QVERIFY(FrameTexts(frame()).last().contains(QStringLiteral("Запрос...")));
        // One read per value of the row, the bound key included.
        QCOMPARE(readsOf({QStringLiteral("UPW"), QStringLiteral("UPR"), QStringLiteral("UKY")}), 3);
        QVERIFY(!arrowDrawn(tree(), User));

        // Three ways to open the editor are tried in turn: the arrow's area, the summary panel and
        // the slot called directly. Each must refuse while values are missing, and no menu signal
        // may slip out.
        PressRow(tree(), User, TRowSpot::Arrow);
        TapFrame(frame());
        Screen->OnStartEdit();
        QCOMPARE(Screen->CurrentPage(), int(TParamsWidget::TreePage));
        QCOMPARE(SysMenu->count(), 0);

        Device->Release();
        QTRY_VERIFY(frame()->IsClickable());
        QVERIFY(arrowDrawn(tree(), User));
        // The texts come in the order title, value names, values. Names and values are two
        // separate labels whose lines match up through the <BR> breaks.
        const QStringList Texts = FrameTexts(frame());
        QCOMPARE(Texts.at(0), QStringLiteral("Пользователь"));
        QCOMPARE(Texts.at(1), QStringLiteral("<FONT COLOR=maroon>Код:<BR>Раздел:"));
        // The code is masked with asterisks. Three values were read but two lines are shown: the
        // bound key has no line in the panel.
        QCOMPARE(Texts.at(2), QStringLiteral("<FONT COLOR=navy>****<BR>2"));
        // Asked again, nothing is read twice.
        QCOMPARE(readsOf({QStringLiteral("UPW"), QStringLiteral("UPR"), QStringLiteral("UKY")}), 3);

        TapFrame(frame());
        QCOMPARE(Screen->CurrentPage(), int(TParamsWidget::EditPage));
        // The one signal since the test began, which also shows that the refused attempts above
        // sent none.
        QCOMPARE(SysMenu->count(), 1);
        QCOMPARE(SysMenu->at(0).at(0).value<TSysMenuMode>(), SysMenuBack);
    }

    void pressAreas()
    {
        const QModelIndex Other = row({QStringLiteral("Прочее")});
        const QModelIndex Leaf = row({QStringLiteral("Задержка")});
        QVERIFY(Other.isValid() && Leaf.isValid());

        // The left strip opens and closes a folder without selecting it.
        Recorder->Played.clear();
        PressRow(tree(), Other, TRowSpot::ExpandStrip);
        QVERIFY(tree()->isExpanded(Other));
        QVERIFY(tree()->currentIndex() != Other);
        QCOMPARE(Recorder->Played, QList<int>{TSound::Switch});
        // Lets the opening animation finish, so the second press meets a settled tree and is taken
        // as a press on the same strip.
        QTest::qWait(kTreeAnimationMs);
        PressRow(tree(), Other, TRowSpot::ExpandStrip);
        QVERIFY(!tree()->isExpanded(Other));

        // On a row without children it does nothing at all.
        PressRow(tree(), Leaf, TRowSpot::ExpandStrip);
        QVERIFY(tree()->currentIndex() != Leaf);
        QVERIFY(!tree()->isExpanded(Leaf));
        // Making a row current reads it, so zero reads confirm that the press did not select the
        // leaf even for a moment.
        QCOMPARE(readsOf({QStringLiteral("DLY")}), 0);

        // The middle selects; once read, the arrow opens the editor.
        QVERIFY(SelectReadyRow(*Screen, Leaf));
        // Moves the selection away from the leaf, whose values are already in. The arrow press
        // below must then both select the leaf and open it, with no wait for an answer.
        const QModelIndex Volt = row({QStringLiteral("Прочее"), QStringLiteral("Напряжение")});
        QVERIFY(SelectReadyRow(*Screen, Volt));
        Recorder->Played.clear();
        PressRow(tree(), Leaf, TRowSpot::Arrow);

        QCOMPARE(tree()->currentIndex(), Leaf);
        QCOMPARE(Screen->CurrentPage(), int(TParamsWidget::EditPage));
        // Looks at the first sound alone, as opening the editor may play more. With an empty list,
        // value(0) yields a default instead of reading out of range.
        QCOMPARE(Recorder->Played.value(0), int(TSound::Switch));
        QCOMPARE(Screen->Editor()->EditItems().size(), 1);
    }

    // One run for each key that should act like a tap. Every run gets its own rig, so the folder
    // starts closed and the leaf unread each time.
    void rowsOpenByKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }
    void rowsOpenByKeys()
    {
        QFETCH(int, key);
        // Keys go to the focused widget of the active window, so the test waits for activation
        // before it sets the focus.
        QVERIFY(QTest::qWaitForWindowActive(Screen));
        const QModelIndex Other = row({QStringLiteral("Прочее")});
        const QModelIndex Leaf = row({QStringLiteral("Задержка")});
        tree()->setFocus();

        // A folder opens and closes, as a tap on its strip does.
        tree()->setCurrentIndex(Other);
        // Emptied after the row is made current, so that the comparison below covers the key press
        // and nothing before it.
        Recorder->Played.clear();
        QVERIFY(KeyboardDrive::Press(key));
        QVERIFY(tree()->isExpanded(Other));
        QCOMPARE(Recorder->Played, QList<int>{TSound::Switch});
        QTest::qWait(kTreeAnimationMs);
        QVERIFY(KeyboardDrive::Press(key));
        QVERIFY(!tree()->isExpanded(Other));
        QCOMPARE(Screen->CurrentPage(), int(TParamsWidget::TreePage));

        // A row whose values are still coming opens nothing yet.
        Device->Hold = true;
        // The hold comes first, since making the leaf current sends its read. In the other order
        // the answer might arrive before the key is pressed.
        tree()->setCurrentIndex(Leaf);
        QVERIFY(KeyboardDrive::Press(key));
        QCOMPARE(Screen->CurrentPage(), int(TParamsWidget::TreePage));
        Device->Release();
        QTRY_VERIFY(Leaf.data(ReadyRole).toBool());

        // Once read, the key opens its editor as a tap on its arrow does.
        Recorder->Played.clear();
        QVERIFY(KeyboardDrive::Press(key));
        QCOMPARE(Screen->CurrentPage(), int(TParamsWidget::EditPage));
        QCOMPARE(Recorder->Played.value(0), int(TSound::Switch));
        // Still one signal: toggling the folder and pressing the key on the unready row left the
        // system menu alone.
        QCOMPARE(SysMenu->count(), 1);
        QCOMPARE(Screen->Editor()->EditItems().value(0).USBName, QStringLiteral("DLY"));
        // Back on the tree, on the row that was opened.
        Screen->OnBack();
        QCOMPARE(QApplication::focusWidget(), tree());
        QCOMPARE(tree()->currentIndex(), Leaf);
    }

    void summaryPanelByKeys()
    {
        QVERIFY(QTest::qWaitForWindowActive(Screen));
        const QModelIndex Leaf = row({QStringLiteral("Задержка")});
        Device->Hold = true;
        tree()->setFocus();
        // Selecting the row brings up its panel, which then joins the tab order under the row's
        // title. The held answer keeps it unclickable for the first key press.
        tree()->setCurrentIndex(Leaf);
        // The tree and the summary of its current row: two stops.
        QCOMPARE(KeyboardDrive::TabRound(), (QStringList{tree()->accessibleName(), QStringLiteral("Задержка")}));
        QVERIFY(KeyboardDrive::Tab());
        QCOMPARE(QApplication::focusWidget(), frame());
        // Grey while the values come: the keys open nothing.
        QVERIFY(KeyboardDrive::Press(Qt::Key_Return));
        QCOMPARE(Screen->CurrentPage(), int(TParamsWidget::TreePage));
        Device->Release();
        // The focus is still on the panel when it becomes clickable, so the next key acts without
        // tabbing again.
        QTRY_VERIFY(frame()->IsClickable());
        QVERIFY(KeyboardDrive::Press(Qt::Key_Space));
        QCOMPARE(Screen->CurrentPage(), int(TParamsWidget::EditPage));
    }

    void rowAndPanelColours()
    {
        const QModelIndex Held = row({QStringLiteral("Задержка")});
        const QModelIndex Other = row({QStringLiteral("Раздел")});
        Device->Hold = true;
        tree()->setCurrentIndex(Held);
        // Samples the row at half its width, two pixels below its top edge. For a row at left 0,
        // top 40 and width 200 that is the pixel (100, 42).
        const auto fillOf = [this](const QModelIndex &I) {
            const QRect r = tree()->visualRect(I);
            return tree()->viewport()->grab().toImage().pixelColor(r.left() + r.width() / 2, r.top() + 2);
        };
        // The current row is blue and any other cream, whether or not its values have arrived;
        // here the current one is still waiting.
        QCOMPARE(fillOf(Held), QColor(0xB6, 0xC8, 0xF2));
        QCOMPARE(fillOf(Other), QColor(0xFE, 0xF9, 0xE1));
        // Grey while the values are on the way, green once they are there.
        const auto panelMiddle = [this] {
            return frame()->grab().toImage().pixelColor(frame()->width() / 2, frame()->height() / 2);
        };
        QCOMPARE(panelMiddle(), QColor(0xE6, 0xE6, 0xE6));
        Device->Release();
        QTRY_VERIFY(frame()->IsClickable());
        QCOMPARE(panelMiddle(), QColor(0xEC, 0xFF, 0xFA));
    }

    void writtenAndFailedRowsAreMarked()
    {
        const QModelIndex Written = row({QStringLiteral("Задержка")});
        const QModelIndex Refused = row({QStringLiteral("Раздел")});
        // Both rows are read before anything is written, so the marks seen later come from the
        // writes and not from a first reading.
        QVERIFY(SelectReadyRow(*Screen, Written));
        QVERIFY(SelectReadyRow(*Screen, Refused));
        // Takes the pixel one step in from the row's left edge, at half its height, where the
        // coloured bar is drawn.
        const auto markOf = [this](const QModelIndex &I) {
            const QRect r = tree()->visualRect(I);
            return tree()->viewport()->grab().toImage().pixelColor(r.left() + 1, r.center().y());
        };
        // Taken before the writes as a baseline. The later comparison with it shows that the bar
        // appeared because of the write and was not part of the row's look.
        const QColor Plain = markOf(Written);
        // The refusal is keyed by the parameter name, so of the two writes that follow one fails
        // and the other goes through.
        Device->RefusedWrites.insert(QStringLiteral("NUM"));
        QVERIFY(Model->SetParamValue(Written, QStringLiteral("260"), QString()));
        QVERIFY(Model->SetParamValue(Refused, QStringLiteral("3"), QString()));
        QTRY_COMPARE(Refused.data(WriteMarkRole).toInt(), int(FailedMark));
        // Green once the row has been read back holding what was written.
        QTRY_COMPARE(Written.data(WriteMarkRole).toInt(), int(WrittenMark));
        // A green bar and a red one at the left edge; the rows' own fill beside them.
        QCOMPARE(markOf(Written), QColor(0x2E, 0x9E, 0x3E));
        QCOMPARE(markOf(Refused), QColor(0xC6, 0x28, 0x28));
        QVERIFY(Plain != markOf(Written));
        const QRect r = tree()->visualRect(Written);
        QCOMPARE(tree()->viewport()->grab().toImage().pixelColor(r.left() + r.width() / 2, r.top() + 2),
                 QColor(0xFE, 0xF9, 0xE1));
    }

    void singleValueCentredWithoutLabels()
    {
        const QModelIndex Leaf = row({QStringLiteral("Задержка")});
        QVERIFY(SelectReadyRow(*Screen, Leaf));
        // Found in the order title, names, values. With a single value the names label is hidden
        // but still exists, so the value stays at index 2.
        const QList<QLabel *> Labels = frame()->findChildren<QLabel *>();
        QVERIFY(!Labels.at(1)->isVisible());
        QCOMPARE(Labels.at(2)->alignment(), Qt::AlignTop | Qt::AlignHCenter);
        QCOMPARE(Labels.at(2)->text(), QStringLiteral("<FONT COLOR=navy>250"));
    }

    void dragOutOfFrameOpensNothing()
    {
        QVERIFY(SelectReadyRow(*Screen, row({QStringLiteral("Задержка")})));
        QVERIFY(frame()->IsClickable());
        // The mouse events are sent one at a time, so the pressed state can be checked between
        // them; a whole tap would hide it.
        SendMouse(frame(), QEvent::MouseButtonPress, frame()->rect().center());
        QVERIFY(frame()->IsPressed());
        // A y of -5 lies above the panel's top edge. Leaving it must drop the pressed state at
        // once, and the release outside must then open nothing.
        SendMouse(frame(), QEvent::MouseMove, QPoint(frame()->width() / 2, -5));
        QVERIFY(!frame()->IsPressed());
        SendMouse(frame(), QEvent::MouseButtonRelease, QPoint(frame()->width() / 2, -5));
        QCOMPARE(Screen->CurrentPage(), int(TParamsWidget::TreePage));
    }

    void deviceTextsShownAsTyped()
    {
        // Stored before the row is selected, as the value is fetched at that moment. The quotes
        // around it belong to the device's answer.
        Device->Store.insert(QStringLiteral("TXT"), QStringLiteral("\"<b>A&B\""));
        QVERIFY(SelectReadyRow(*Screen, row({QStringLiteral("Название")})));
        // The outer quotes are removed and the rest is escaped. The panel's text is itself markup,
        // so an unescaped <b> would turn into formatting and vanish from view.
        QCOMPARE(FrameTexts(frame()).at(2), QStringLiteral("<FONT COLOR=navy>&lt;b&gt;A&amp;B"));
    }

    void refreshFollowsArrivingValues()
    {
        QVERIFY(SelectReadyRow(*Screen, row({QStringLiteral("Термодатчик")})));
        QVERIFY(FrameTexts(frame()).at(2).contains(QStringLiteral("21.5")));
        // A new reading of the live child refreshes the panel of its one-row group.
        TCmdData C(QStringLiteral("R"), QStringLiteral("TMD"));
        // The answer goes straight into the model without passing the fake device. The panel has
        // to follow within that call, so the check after it does not wait.
        C.Answer = QStringLiteral("\"22.0\"");
        Model->OnCmdResult(C);
        QVERIFY(FrameTexts(frame()).at(2).contains(QStringLiteral("22.0")));
    }

    void routing_data()
    {
        // Each row gives the code that starts a sub-screen, the page expected, and the commands
        // that screen sends on starting and on leaving. An empty list means that it must send
        // nothing.
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("sentOnStart");
        QTest::addColumn<QStringList>("sentOnBack");
        QTest::newRow("WiFi list") << QStringLiteral("USBNAME_WIFI_LIST") << int(TParamsWidget::WiFiPage)
                                   << QStringList{"MW"} << QStringList{"MS"};
        QTest::newRow("sensor") << QStringLiteral("USBNAME_SENS_PARAM") << int(TParamsWidget::SensParamPage)
                                << QStringList{"MP 5"} << QStringList{"MS"};
        QTest::newRow("thermo") << QStringLiteral("TMC") << int(TParamsWidget::TermoPage)
                                << QStringList{"TS"} << QStringList();
        QTest::newRow("key") << QStringLiteral("UKF") << int(TParamsWidget::WaitLinkPage)
                             << QStringList{"MK"} << QStringList{"MS"};
        // A code no detection belongs to: the binding screen, which puts the device in no mode.
        QTest::newRow("other code") << QStringLiteral("XYZ") << int(TParamsWidget::WaitLinkPage)
                                    << QStringList() << QStringList{"MS"};
    }
    void routing()
    {
        QFETCH(QString, code);
        QFETCH(int, page);
        QFETCH(QStringList, sentOnStart);
        QFETCH(QStringList, sentOnBack);
        // Opening a row first gives the editor contents to lose and accounts for the single menu
        // signal expected further down.
        QVERIFY(OpenRow(*Screen, row({QStringLiteral("Задержка")})));
        // Must list the sub-screens in the order of their page numbers, starting with the binding
        // page, because the page minus WaitLinkPage is the index. The binding page gives 0 and the
        // polls page 2; a page added or moved without changing this list would put the spy on the
        // wrong widget.
        const QList<QWidget *> Subs{Screen->WaitLinkScreen(), Screen->WiFiScreen(), Screen->PollsScreen(),
                                    Screen->SensParamScreen(), Screen->TermoScreen()};
        QWidget *Shown = Subs.at(page - TParamsWidget::WaitLinkPage);
        // The signal is named as text because the screen is known here just as a QWidget. The spy
        // must exist before the start call, or the first command would be missed.
        QSignalSpy Sent(Shown, SIGNAL(SignSendCmd(TCmdData)));
        // Rebuilds the list from everything the spy has caught so far. For the WiFi row it gives
        // MW after the start, then MW and MS after going back, which is why the last check joins
        // both lists.
        const auto sentCmds = [&Sent] {
            QStringList Cmds;
            for (const QList<QVariant> &Args : Sent)
                Cmds << Args.at(0).value<TCmdData>().Cmd;
            return Cmds;
        };
        // Of the rows above, the sensor one is where the second argument shows up in the command:
        // 5 becomes "MP 5".
        Screen->OnStartWaitForm(code, QStringLiteral("5"));
        QCOMPARE(Screen->CurrentPage(), page);
        QVERIFY(Shown->isVisible());
        // The editor was cleared on the way.
        QVERIFY(Screen->Editor()->EditItems().isEmpty());
        QCOMPARE(sentCmds(), sentOnStart);
        // No new system menu state: the back button of the editor stays.
        QCOMPARE(SysMenu->count(), 1);

        // Fires the screen's own back signal by name; the call returns false if the widget has no
        // such signal.
        QVERIFY(QMetaObject::invokeMethod(Shown, "SignBack"));
        QCOMPARE(Screen->CurrentPage(), int(TParamsWidget::TreePage));
        QCOMPARE(sentCmds(), sentOnStart + sentOnBack);
        QCOMPARE(SysMenu->last().at(0).value<TSysMenuMode>(), SysMenuOpen);
    }

    void pollsScreenOnlyForWiFiState()
    {
        QWidget *Polls = Screen->PollsScreen();
        const auto *Timer = Polls->findChild<QTimer *>();
        // With nothing to poll the request is ignored: the tree stays in front and the timer does
        // not start.
        Screen->OnStartPollsForm(PollsNone);
        QCOMPARE(Screen->CurrentPage(), int(TParamsWidget::TreePage));
        QVERIFY(!Timer->isActive());
        Screen->OnStartPollsForm(PollsWiFiState);
        QCOMPARE(Screen->CurrentPage(), int(TParamsWidget::PollsPage));
        QCOMPARE(LabelTexts(Polls), QStringList{QStringLiteral("Ожидание подключения...")});
        QVERIFY(Timer->isActive());
        // Leaving has to clear the text and stop the timer, otherwise the hidden screen would go
        // on polling.
        Screen->OnBack();
        QCOMPARE(LabelTexts(Polls), QStringList{QString()});
        QVERIFY(!Timer->isActive());
        QCOMPARE(Screen->CurrentPage(), int(TParamsWidget::TreePage));
    }

    void backIgnoredWhileHidden()
    {
        QVERIFY(OpenRow(*Screen, row({QStringLiteral("Задержка")})));
        Screen->hide();
        // A hidden screen must not react to going back: the page and the editor's items both stay,
        // and the same call works once it is shown again.
        Screen->OnBack();
        QCOMPARE(Screen->CurrentPage(), int(TParamsWidget::EditPage));
        QCOMPARE(Screen->Editor()->EditItems().size(), 1);
        Screen->show();
        // Shown again, the summary panel waits for a row to be chosen.
        QVERIFY(!frame()->isVisible());
        Screen->OnBack();
        QCOMPARE(Screen->CurrentPage(), int(TParamsWidget::TreePage));
        QVERIFY(Screen->Editor()->EditItems().isEmpty());
    }

    void newTreeLeavesNothingOpen()
    {
        QVERIFY(OpenRow(*Screen, row({QStringLiteral("Задержка")})));
        Screen->OnStartWaitForm(QStringLiteral("UKY"), QStringLiteral("1"));
        QCOMPARE(Screen->CurrentPage(), int(TParamsWidget::WaitLinkPage));
        // Created after the binding screen has started, so its start command is not recorded and
        // what the spy holds comes from reloading the tree.
        QSignalSpy Sent(Screen->WaitLinkScreen(), SIGNAL(SignSendCmd(TCmdData)));
        // Rebuilding the model drops the rows the open page was started from, so the screen must
        // return to the tree by itself and hide the panel.
        Model->LoadSchema(0);
        QCOMPARE(Screen->CurrentPage(), int(TParamsWidget::TreePage));
        // The binding screen was stopped: it ends the device's detection mode.
        QVERIFY(!Sent.isEmpty());
        QCOMPARE(Sent.last().at(0).value<TCmdData>().Cmd, QStringLiteral("MS"));
        QCOMPARE(SysMenu->last().at(0).value<TSysMenuMode>(), SysMenuOpen);
        QVERIFY(!frame()->isVisible());
    }

    void kineticScrolling()
    {
        const QScrollerProperties Tree = QScroller::scroller(tree())->scrollerProperties();
        // Qt measures this delay in seconds: a press is held back up to 1 s on the tree but 0.4 s
        // in the editor, while the scroller decides whether it is a drag.
        QCOMPARE(Tree.scrollMetric(QScrollerProperties::MousePressEventDelay).toDouble(), 1.0);
        QCOMPARE(Tree.scrollMetric(QScrollerProperties::MaximumVelocity).toDouble(), 0.5);
        QCOMPARE(Tree.scrollMetric(QScrollerProperties::VerticalOvershootPolicy)
                     .value<QScrollerProperties::OvershootPolicy>(),
                 QScrollerProperties::OvershootAlwaysOff);
        const QScrollerProperties Edit = QScroller::scroller(Screen->EditArea())->scrollerProperties();
        QCOMPARE(Edit.scrollMetric(QScrollerProperties::MousePressEventDelay).toDouble(), 0.4);
        // A distance in metres, so the editor starts to scroll after 3 mm of movement.
        QCOMPARE(Edit.scrollMetric(QScrollerProperties::DragStartDistance).toDouble(), 0.003);
        QVERIFY(Screen->EditArea()->widgetResizable());
        QCOMPARE(Screen->EditArea()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }

    void refusedWriteShowsErrorAndIsReadAgainOnOpen()
    {
        const QModelIndex Row = row({QStringLiteral("Задержка")});
        QVERIFY(OpenRow(*Screen, Row));
        auto *Edit = qobject_cast<QLineEdit *>(Screen->Editor()->FindInput(QStringLiteral("P0")));
        QVERIFY(Edit);
        // Set once the editor is open, so the first reading has succeeded and it is the write that
        // fails.
        Device->RefusedWrites.insert(QStringLiteral("DLY"));
        Edit->clear();
        QTest::keyClicks(Edit, QStringLiteral("300"));
        QTest::mouseClick(VisibleButton(Screen->Editor(), QStringLiteral("Сохранить")), Qt::LeftButton);
        // Saving returns to the tree at once, before the device has answered. The error can
        // therefore show up only later, in the panel, and is waited for.
        QCOMPARE(Screen->CurrentPage(), int(TParamsWidget::TreePage));
        QTRY_COMPARE(FrameTexts(frame()).at(2), QStringLiteral("<FONT COLOR=navy>Ошибка!"));
        // The row must stay clickable after a failure, or there would be no way to ask for its
        // value again.
        QVERIFY(frame()->IsClickable());
        // The store holds 25 for what the screen shows as 250. Unchanged, it proves that the
        // refused 300 never reached the device's data.
        QCOMPARE(Device->Store.value(QStringLiteral("DLY")), QStringLiteral("25"));

        // Opening it again asks the device what it holds first.
        Device->RefusedWrites.clear();
        // After a failed write the first tap sends a new read and leaves the tree in front; it
        // takes another opening, once the value is back, to reach the editor.
        TapFrame(frame());
        QCOMPARE(Screen->CurrentPage(), int(TParamsWidget::TreePage));
        QTRY_COMPARE(FrameTexts(frame()).at(2), QStringLiteral("<FONT COLOR=navy>250"));
        QVERIFY(OpenRow(*Screen, Row));
        // Looked up again because the editor has been filled anew, and the pointer from the first
        // opening may no longer be valid. It must show the device's 250, not the 300 typed
        // earlier.
        Edit = qobject_cast<QLineEdit *>(Screen->Editor()->FindInput(QStringLiteral("P0")));
        QCOMPARE(Edit->text(), QStringLiteral("250"));
    }
};

// Creates the QApplication that widgets need before running the tests. The generated moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestParamsWidget)
#include "tst_paramswidget.moc"
