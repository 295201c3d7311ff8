#include "app/ScreenParams.h"
#include "app/Sound.h"
#include "model/DvcParamsModel.h"
#include "params/ParamEdit.h"
#include "params/ParamsWidget.h"
#include "tests/params/EditorRows.h"
#include "tests/support/ParamsScreen.h"

#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {
/// Whether anything but the row fill is drawn in the arrow square of a row.
bool arrowDrawn(QTreeView *Tree, const QModelIndex &Row)
{
    const QRect Square = TParamDelegate::OpenArea(Tree->visualRect(Row));
    const QImage Shot = Tree->viewport()->grab().toImage();
    const QColor Fill = Shot.pixelColor(Square.left() + 1, Square.top() + 1);
    // The bottom rule runs through the square's last line.
    for (int y = Square.top(); y < Square.bottom(); ++y)
        for (int x = Square.left(); x <= Square.right(); ++x)
            if (Shot.pixelColor(x, y) != Fill)
                return true;
    return false;
}
} // namespace

class TestParamsWidget : public QObject
{
    Q_OBJECT

    std::unique_ptr<TParamsRig> Rig;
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
        int N = 0;
        for (const TCmdData &C : Device->SentOf(QStringLiteral("R")))
            N += Names.contains(C.Prm);
        return N;
    }

private slots:
    void init()
    {
        Rig = std::make_unique<TParamsRig>(EditorRowsFile(), EditorRowsStore());
        QVERIFY(Rig->Model.rowCount() > 10);
        Screen = &Rig->Screen;
        Device = &Rig->Device;
        Model = &Rig->Model;
        Recorder = Rig->Recorder;
        SysMenu = std::make_unique<QSignalSpy>(Screen, &TParamsWidget::SignSetSysMenu);
        QVERIFY(QTest::qWaitForWindowExposed(Screen));
    }

    void cleanup()
    {
        SysMenu.reset();
        Rig.reset();
    }

    void pagesInOrder()
    {
        QCOMPARE(Screen->objectName(), QStringLiteral("ParamsWidget"));
        QCOMPARE(Screen->CurrentPage(), int(TParamsWidget::TreePage));
        QVERIFY(tree()->isHeaderHidden());
        QCOMPARE(tree()->indentation(), TScreenParams::Scaled(Rig->Params.WinSize.width(), 0.08));
        QCOMPARE(tree()->sizeHintForRow(0), Rig->Params.RowPx());
        QVERIFY(!tree()->accessibleName().isEmpty());
        // Nothing is read but the row the tree made current when it took the focus.
        const QList<TParamEditItem> Current = ParseEditItems(tree()->currentIndex().data(EditItemsRole).toStringList());
        for (const TCmdData &C : Device->Sent)
            QCOMPARE(C.Prm, Current.value(0).USBName);
    }

    void unreadRowOpensOnlyOnceItsValuesArrive()
    {
        const QModelIndex User = row({QStringLiteral("Пользователь")});
        Device->Hold = true;
        PressRow(tree(), User, TRowSpot::Middle);
        QCOMPARE(tree()->currentIndex(), User);
        QVERIFY(frame()->isVisible());
        QVERIFY(!frame()->IsClickable());
        QVERIFY(FrameTexts(frame()).last().contains(QStringLiteral("Запрос...")));
        // One read per value of the row, the bound key included.
        QCOMPARE(readsOf({QStringLiteral("UPW"), QStringLiteral("UPR"), QStringLiteral("UKY")}), 3);
        QVERIFY(!arrowDrawn(tree(), User));

        PressRow(tree(), User, TRowSpot::Arrow);
        TapFrame(frame());
        Screen->OnStartEdit();
        QCOMPARE(Screen->CurrentPage(), int(TParamsWidget::TreePage));
        QCOMPARE(SysMenu->count(), 0);

        Device->Release();
        QTRY_VERIFY(frame()->IsClickable());
        QVERIFY(arrowDrawn(tree(), User));
        const QStringList Texts = FrameTexts(frame());
        QCOMPARE(Texts.at(0), QStringLiteral("Пользователь"));
        QCOMPARE(Texts.at(1), QStringLiteral("<FONT COLOR=maroon>Код:<BR>Раздел:"));
        QCOMPARE(Texts.at(2), QStringLiteral("<FONT COLOR=navy>****<BR>2"));
        // Asked again, nothing is read twice.
        QCOMPARE(readsOf({QStringLiteral("UPW"), QStringLiteral("UPR"), QStringLiteral("UKY")}), 3);

        TapFrame(frame());
        QCOMPARE(Screen->CurrentPage(), int(TParamsWidget::EditPage));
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
        QTest::qWait(kTreeAnimationMs);
        PressRow(tree(), Other, TRowSpot::ExpandStrip);
        QVERIFY(!tree()->isExpanded(Other));

        // On a row without children it does nothing at all.
        PressRow(tree(), Leaf, TRowSpot::ExpandStrip);
        QVERIFY(tree()->currentIndex() != Leaf);
        QVERIFY(!tree()->isExpanded(Leaf));
        QCOMPARE(readsOf({QStringLiteral("DLY")}), 0);

        // The middle selects; once read, the arrow opens the editor.
        QVERIFY(SelectReadyRow(*Screen, Leaf));
        const QModelIndex Volt = row({QStringLiteral("Прочее"), QStringLiteral("Напряжение")});
        QVERIFY(SelectReadyRow(*Screen, Volt));
        Recorder->Played.clear();
        PressRow(tree(), Leaf, TRowSpot::Arrow);

        QCOMPARE(tree()->currentIndex(), Leaf);
        QCOMPARE(Screen->CurrentPage(), int(TParamsWidget::EditPage));
        QCOMPARE(Recorder->Played.value(0), int(TSound::Switch));
        QCOMPARE(Screen->Editor()->EditItems().size(), 1);
    }

    void singleValueCentredWithoutLabels()
    {
        const QModelIndex Leaf = row({QStringLiteral("Задержка")});
        QVERIFY(SelectReadyRow(*Screen, Leaf));
        const QList<QLabel *> Labels = frame()->findChildren<QLabel *>();
        QVERIFY(!Labels.at(1)->isVisible());
        QCOMPARE(Labels.at(2)->alignment(), Qt::AlignTop | Qt::AlignHCenter);
        QCOMPARE(Labels.at(2)->text(), QStringLiteral("<FONT COLOR=navy>250"));
    }

    void dragOutOfFrameOpensNothing()
    {
        QVERIFY(SelectReadyRow(*Screen, row({QStringLiteral("Задержка")})));
        QVERIFY(frame()->IsClickable());
        SendMouse(frame(), QEvent::MouseButtonPress, frame()->rect().center());
        QVERIFY(frame()->IsPressed());
        SendMouse(frame(), QEvent::MouseMove, QPoint(frame()->width() / 2, -5));
        QVERIFY(!frame()->IsPressed());
        SendMouse(frame(), QEvent::MouseButtonRelease, QPoint(frame()->width() / 2, -5));
        QCOMPARE(Screen->CurrentPage(), int(TParamsWidget::TreePage));
    }

    void deviceTextsShownAsTyped()
    {
        Device->Store.insert(QStringLiteral("TXT"), QStringLiteral("\"<b>A&B\""));
        QVERIFY(SelectReadyRow(*Screen, row({QStringLiteral("Название")})));
        QCOMPARE(FrameTexts(frame()).at(2), QStringLiteral("<FONT COLOR=navy>&lt;b&gt;A&amp;B"));
    }

    void refreshFollowsArrivingValues()
    {
        QVERIFY(SelectReadyRow(*Screen, row({QStringLiteral("Термодатчик")})));
        QVERIFY(FrameTexts(frame()).at(2).contains(QStringLiteral("21.5")));
        // A new reading of the live child refreshes the panel of its one-row group.
        TCmdData C(QStringLiteral("R"), QStringLiteral("TMD"));
        C.Answer = QStringLiteral("\"22.0\"");
        Model->OnCmdResult(C);
        QVERIFY(FrameTexts(frame()).at(2).contains(QStringLiteral("22.0")));
    }

    void routing_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("call");
        QTest::newRow("WiFi list") << QStringLiteral("USBNAME_WIFI_LIST") << int(TParamsWidget::WiFiPage)
                                   << QStringLiteral("StartWiFi");
        QTest::newRow("sensor") << QStringLiteral("USBNAME_SENS_PARAM") << int(TParamsWidget::SensParamPage)
                                << QStringLiteral("Start 5");
        QTest::newRow("thermo") << QStringLiteral("TMC") << int(TParamsWidget::TermoPage)
                                << QStringLiteral("Start 5");
        QTest::newRow("key") << QStringLiteral("UKY") << int(TParamsWidget::WaitLinkPage)
                             << QStringLiteral("Start UKY 5");
        QTest::newRow("other code") << QStringLiteral("XYZ") << int(TParamsWidget::WaitLinkPage)
                                    << QStringLiteral("Start XYZ 5");
    }
    void routing()
    {
        QFETCH(QString, code);
        QFETCH(int, page);
        QFETCH(QString, call);
        QVERIFY(OpenRow(*Screen, row({QStringLiteral("Задержка")})));
        Screen->OnStartWaitForm(code, QStringLiteral("5"));
        QCOMPARE(Screen->CurrentPage(), page);
        // The editor was cleared on the way.
        QVERIFY(Screen->Editor()->EditItems().isEmpty());
        const QStringList Expected{call};
        QList<const TPendingSubScreen *> Subs{Screen->WaitLinkScreen(), Screen->WiFiScreen(), Screen->PollsScreen(),
                                              Screen->SensParamScreen(), Screen->TermoScreen()};
        const TPendingSubScreen *Shown = Subs.at(page - TParamsWidget::WaitLinkPage);
        QCOMPARE(Shown->Calls(), Expected);
        // No new system menu state: the back button of the editor stays.
        QCOMPARE(SysMenu->count(), 1);

        emit const_cast<TPendingSubScreen *>(Shown)->SignBack();
        QCOMPARE(Screen->CurrentPage(), int(TParamsWidget::TreePage));
        QCOMPARE(Shown->Calls().size(), 2);
        QCOMPARE(SysMenu->last().at(0).value<TSysMenuMode>(), SysMenuOpen);
    }

    void pollsScreenOnlyForWiFiState()
    {
        Screen->OnStartPollsForm(PollsNone);
        QCOMPARE(Screen->CurrentPage(), int(TParamsWidget::TreePage));
        QVERIFY(Screen->PollsScreen()->Calls().isEmpty());
        Screen->OnStartPollsForm(PollsWiFiState);
        QCOMPARE(Screen->CurrentPage(), int(TParamsWidget::PollsPage));
        Screen->OnBack();
        QCOMPARE(Screen->PollsScreen()->Calls(),
                 (QStringList{QStringLiteral("SetPollsMode 1"), QStringLiteral("SetPollsMode 0")}));
        QCOMPARE(Screen->CurrentPage(), int(TParamsWidget::TreePage));
    }

    void backIgnoredWhileHidden()
    {
        QVERIFY(OpenRow(*Screen, row({QStringLiteral("Задержка")})));
        Screen->hide();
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

    void refusedWriteShowsErrorAndIsReadAgainOnOpen()
    {
        const QModelIndex Row = row({QStringLiteral("Задержка")});
        QVERIFY(OpenRow(*Screen, Row));
        auto *Edit = qobject_cast<QLineEdit *>(Screen->Editor()->FindInput(QStringLiteral("P0")));
        QVERIFY(Edit);
        Device->RefusedWrites.insert(QStringLiteral("DLY"));
        Edit->clear();
        QTest::keyClicks(Edit, QStringLiteral("300"));
        QTest::mouseClick(VisibleButton(Screen->Editor(), QStringLiteral("Сохранить")), Qt::LeftButton);
        QCOMPARE(Screen->CurrentPage(), int(TParamsWidget::TreePage));
        QTRY_COMPARE(FrameTexts(frame()).at(2), QStringLiteral("<FONT COLOR=navy>Ошибка!"));
        QVERIFY(frame()->IsClickable());
        QCOMPARE(Device->Store.value(QStringLiteral("DLY")), QStringLiteral("25"));

        // Opening it again asks the device what it holds first.
        Device->RefusedWrites.clear();
        TapFrame(frame());
        QCOMPARE(Screen->CurrentPage(), int(TParamsWidget::TreePage));
        QTRY_COMPARE(FrameTexts(frame()).at(2), QStringLiteral("<FONT COLOR=navy>250"));
        QVERIFY(OpenRow(*Screen, Row));
        Edit = qobject_cast<QLineEdit *>(Screen->Editor()->FindInput(QStringLiteral("P0")));
        QCOMPARE(Edit->text(), QStringLiteral("250"));
    }
};

QTEST_MAIN(TestParamsWidget)
#include "tst_paramswidget.moc"
