// The whole program worked from the keyboard alone, as an installer at a desktop without a
// mouse: a Pelkan on the in-process serial ports is connected, a zone opened, its type
// changed and saved, and the device disconnected; every key goes to whatever holds the
// focus, and the simulator's store shows what reached the device.

#include "connect/DvcWidget.h"
#include "link/LinkTypes.h"
#include "params/ParamEdit.h"
#include "tests/support/KeyboardDrive.h"
#include "tests/support/ParamsScreen.h"
#include "tests/support/ProgramRig.h"
#include "tests/support/TempSettings.h"
#include "tools/devsim/SimDevice.h"
#include "ui/SelectDialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTreeView>
#include <QtTest>

#include <memory>

namespace {

constexpr int kWaitMs = 10000;
const QString kPassword = QStringLiteral("1234");
const QString kSerial = QStringLiteral("42");

using namespace KeyboardDrive;

QTreeView *focusedTree()
{
    return qobject_cast<QTreeView *>(QApplication::focusWidget());
}

QString currentCaption()
{
    QTreeView *Tree = focusedTree();
    return Tree ? Tree->currentIndex().data().toString() : QString();
}

/// Down the tree until the row with that caption is current.
bool arrowTo(const QString &Caption)
{
    for (int I = 0; I < kMostPresses && currentCaption() != Caption; ++I)
        Press(Qt::Key_Down);
    return currentCaption() == Caption;
}

/// Return on a folder row opens it; the tree takes the next key once it has drawn it open.
bool openFolder(const QString &Caption)
{
    if (!arrowTo(Caption))
        return false;
    Press(Qt::Key_Return);
    QTest::qWait(kTreeAnimationMs);
    return focusedTree() && focusedTree()->isExpanded(focusedTree()->currentIndex());
}

int checkedEntry()
{
    for (const QRadioButton *B : SelectDialog->findChildren<QRadioButton *>())
        if (B->isChecked())
            return B->property("PropSelectIdx").toInt();
    return -1;
}

/// From the selection screen to the device panel: Tab to "Подключиться", Return, the
/// password typed, "Запомнить" unticked by Space, Tab to OK and Return, all inside the card.
TParamsWidget *connectByKeys(const ProgramRig::TWindowDriver &Ui)
{
    if (!QTest::qWaitForWindowActive(Ui.Win()) || !Ui.WaitListed(QStringLiteral("УОО Пелкан № 42")))
        return nullptr;
    // The selection screen starts on the device list; Tab goes on to the button.
    if (QApplication::focusWidget() != Ui.List() || !TabTo(QStringLiteral("Подключиться")))
        return nullptr;
    Press(Qt::Key_Return);
    if (!QTest::qWaitFor([] { return PwdDialog != nullptr; }, kWaitMs) || FocusName() != QStringLiteral("Пароль"))
        return nullptr;
    Type(kPassword);
    if (!TabTo(QStringLiteral("Запомнить")))
        return nullptr;
    Press(Qt::Key_Space);
    if (!TabTo(QStringLiteral("OK")))
        return nullptr;
    Press(Qt::Key_Return);
    if (!Ui.WaitPanel() || !QTest::qWaitFor([] { return focusedTree() != nullptr; }, kWaitMs))
        return nullptr;
    return Ui.Panel()->findChild<TParamsWidget *>();
}

/// The tree has the keys: down to zone 1, whose editor Return opens once its values are
/// there; the folders above it open on the way (the first time only).
bool openZoneByKeys(TParamsWidget *Screen)
{
    QTreeView *Tree = focusedTree();
    if (!Tree)
        return false;
    const QModelIndex Zone = RowAt(*Tree->model(), {QStringLiteral("Датчики"), QStringLiteral("Зоны охраны"),
                                                    QStringLiteral("Зона 1")});
    if (!Tree->isExpanded(Zone.parent()) && (!openFolder(QStringLiteral("Датчики")) || !openFolder(QStringLiteral("Зоны охраны"))))
        return false;
    if (!arrowTo(QStringLiteral("Зона 1"))
        || !QTest::qWaitFor([Tree] { return Tree->currentIndex().data(ReadyRole).toBool(); }, kWaitMs))
        return false;
    Press(Qt::Key_Return);
    return Screen->CurrentPage() == TParamsWidget::EditPage;
}

QStringList writesTo(const TSimDevice &Device)
{
    QStringList Writes;
    for (const QString &Frame : Device.Requests())
        if (Frame.startsWith(QLatin1Char('W')))
            Writes << Frame;
    return Writes;
}

} // namespace

class TestKeyboardProgram : public QObject
{
    Q_OBJECT

    std::unique_ptr<TTempSettings> Settings;

private slots:
    void init()
    {
        Settings = std::make_unique<TTempSettings>();
        QVERIFY(Settings->IsValid());
    }
    void cleanup() { Settings.reset(); }

    void connectEditSaveDisconnectByKeys()
    {
        auto Device = std::make_shared<TSimDevice>(DvcModel::Pelkan, kSerial, kPassword);
        Device->SetParam(QStringLiteral("ZBR-1"), QStringLiteral("1"));
        ProgramRig::Run(ProgramRig::UsbSeams(Device), [&] {
            const ProgramRig::TWindowDriver Ui;
            TParamsWidget *Screen = connectByKeys(Ui);
            QVERIFY(Screen);
            QVERIFY(openZoneByKeys(Screen));

            // The zone's type is the editor's first control: Return opens its choice, the
            // arrows move it to "Круглосуточная", Return takes it.
            TParamEdit *Edit = Screen->Editor();
            QCOMPARE(QApplication::focusWidget(), Edit->FindInput(QStringLiteral("P0")));
            Press(Qt::Key_Return);
            QVERIFY(SelectDialog);
            QCOMPARE(checkedEntry(), 1);
            Press(Qt::Key_Down);
            Press(Qt::Key_Down);
            QCOMPARE(checkedEntry(), 3);
            Press(Qt::Key_Return);
            FlushDeletions();
            QVERIFY(!SelectDialog);
            QCOMPARE(QApplication::focusWidget(), Edit->FindInput(QStringLiteral("P0")));
            QVERIFY(qobject_cast<QLabel *>(QApplication::focusWidget())->text().contains(QStringLiteral("Круглосуточная")));

            QVERIFY(TabTo(QStringLiteral("Сохранить")));
            Press(Qt::Key_Return);
            QCOMPARE(Screen->CurrentPage(), int(TParamsWidget::TreePage));
            QVERIFY(focusedTree());
            QTRY_COMPARE_WITH_TIMEOUT(Device->Param(QStringLiteral("ZBR-1")), QStringLiteral("3"), kWaitMs);

            // Back up to the menu button; Return opens the menu, Down and Return disconnect.
            QVERIFY(TabTo(QStringLiteral("Меню"), true));
            Press(Qt::Key_Return);
            QMenu *Menu = Ui.Panel()->findChild<QMenu *>();
            QTRY_VERIFY_WITH_TIMEOUT(Menu->isVisible(), kWaitMs);
            Press(Qt::Key_Down);
            QCOMPARE(Menu->activeAction()->text(), QStringLiteral("Отключиться"));
            Press(Qt::Key_Return);
            QVERIFY(Ui.WaitSelection());
            QTRY_COMPARE_WITH_TIMEOUT(Device->SaveCount(), 1, kWaitMs);
            QCOMPARE(QApplication::focusWidget(), Ui.List());
        });
        // One write of the one changed value, kept by the device.
        QCOMPARE(writesTo(*Device).size(), 1);
        QVERIFY(!Device->HasUnsavedWrites());
        QCOMPARE(Device->Param(QStringLiteral("ZBR-1")), QStringLiteral("3"));
        QCOMPARE(Device->Mistakes(), QStringList());
    }

    void escapeAndAltLeftGoBack()
    {
        auto Device = std::make_shared<TSimDevice>(DvcModel::Pelkan, kSerial, kPassword);
        ProgramRig::Run(ProgramRig::UsbSeams(Device), [&] {
            const ProgramRig::TWindowDriver Ui;
            TParamsWidget *Screen = connectByKeys(Ui);
            QVERIFY(Screen);
            // On the tree the panel has its menu button, no back one: Escape changes nothing.
            Press(Qt::Key_Escape);
            QVERIFY(Ui.PanelShown());
            QCOMPARE(Screen->CurrentPage(), int(TParamsWidget::TreePage));

            QVERIFY(openZoneByKeys(Screen));
            TParamEdit *Edit = Screen->Editor();
            // Escape in the choice closes the choice only.
            Press(Qt::Key_Return);
            QVERIFY(SelectDialog);
            Press(Qt::Key_Down);
            Press(Qt::Key_Escape);
            FlushDeletions();
            QVERIFY(!SelectDialog);
            QCOMPARE(Screen->CurrentPage(), int(TParamsWidget::EditPage));
            QCOMPARE(QApplication::focusWidget(), Edit->FindInput(QStringLiteral("P0")));

            // Typed into a field, then Alt+Left: back on the tree, nothing written.
            QVERIFY(TabTo(Edit->EditItems().value(6).Label));
            QVERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()));
            Type(QStringLiteral("Sklad"));
            Press(Qt::Key_Left, Qt::AltModifier);
            QCOMPARE(Screen->CurrentPage(), int(TParamsWidget::TreePage));
            QVERIFY(focusedTree());

            // And Escape from the editor opened again, with its focus on a button.
            QVERIFY(openZoneByKeys(Screen));
            QVERIFY(TabTo(QStringLiteral("Сохранить")));
            Press(Qt::Key_Escape);
            QCOMPARE(Screen->CurrentPage(), int(TParamsWidget::TreePage));
            // The model wrote nothing, and whatever the screens sent has reached the links.
            QVERIFY(!DvcParamsModel->HasWrites());
            QVERIFY(ProgramRig::LinksCaughtUp());
            QCOMPARE(writesTo(*Device), QStringList());
            QVERIFY(Ui.PanelShown());
        });
        QCOMPARE(Device->Mistakes(), QStringList());
    }
};

QTEST_APPLESS_MAIN(TestKeyboardProgram)
#include "tst_keyboardprogram.moc"
