// Choosing a template's rows: whole folders (a folder takes what is in it) or the rows changed
// in this session; passwords, keys and bound sensors only when asked; by mouse or by keys,
// Return saving and Escape going back.
#include "model/ConfigValues.h"
#include "model/ParamNames.h"
#include "model/SchemaLoader.h"
#include "panel/TemplateDialog.h"
#include "tests/support/TestScreen.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

// Searches depth first: each child is compared, then everything below it, then the next child. The
// root's own caption is never compared. An empty result means the folder was not found, and a
// folder that holds nothing to save looks the same, so callers check that the list is not empty.
QStringList namesBelow(const TParamNode &Root, const QString &Caption)
{
    for (const TParamNode *Child : Root.Children) {
        if (Child->Type == Group && DisplayCaption(*Child) == Caption)
            return SavedParamNames(*Child);
        const QStringList Below = namesBelow(*Child, Caption);
        if (!Below.isEmpty())
            return Below;
    }
    return QStringList();
}

// Drops the names that belong to one device, keeping the order of the rest, since the results are
// compared as ordered lists. It loads a schema of its own because Root is loaded without an index.
// Each name must exist in schema 4: the result of Find is used unchecked.
QStringList withoutDeviceOwn(const QStringList &Names)
{
    TCmdIndex Index;
    TParamNode Copy;
    LoadDeviceSchema(Copy, 4, &Index);
    QStringList Out;
    for (const QString &N : Names)
        if (!IsDeviceOwnParam(*Index.Find(N)))
            Out << N;
    return Out;
}

// Looks through all levels of the tree for the exact caption and gives the first match, or a null
// pointer if there is none.
QTreeWidgetItem *item(QTreeWidget *Tree, const QString &Caption)
{
    const QList<QTreeWidgetItem *> Found = Tree->findItems(Caption, Qt::MatchExactly | Qt::MatchRecursive);
    return Found.value(0);
}

} // namespace

class TestTemplateDialog : public QObject {
    Q_OBJECT

    std::unique_ptr<TTestPage> Screen;
    // Shared by all the tests: init fills it and cleanup empties it. The dialog is built on it, so
    // it has to keep its contents as long as the dialog lives.
    TParamNode Root;
    std::unique_ptr<TTemplateDialog> Dialog;

    QTreeWidget *tree() const { return Dialog->findChild<QTreeWidget *>(); }
    // Goes by accessible name, not by the text on the button, so the tests also fail if the name a
    // screen reader gets is changed.
    QRadioButton *radio(const QString &Name) const
    {
        for (QRadioButton *B : Dialog->findChildren<QRadioButton *>())
            if (B->accessibleName() == Name)
                return B;
        return nullptr;
    }
    // The ticks in the tree are check states of its items, not widgets, so this search does not
    // run into them.
    QCheckBox *secrets() const { return Dialog->findChild<QCheckBox *>(); }
    /// Clicks a radio button or tick box on its mark.
    static void click(QAbstractButton *B) { QTest::mouseClick(B, Qt::LeftButton, {}, QPoint(6, B->height() / 2)); }
    QString count() const { return Dialog->findChild<QLabel *>(QStringLiteral("TemplateCount"))->text(); }
    QPushButton *button(const QString &Text) const
    {
        for (QPushButton *B : Dialog->findChildren<QPushButton *>())
            if (B->text() == Text)
                return B;
        return nullptr;
    }
    /// Ticks a folder by keys: it is made current, then Space.
    void tickByKeys(const QString &Caption)
    {
        QTreeWidgetItem *I = item(tree(), Caption);
        QVERIFY2(I, qPrintable(Caption));
        // Opens every folder above the item, so that it is on view when the keys go to it.
        for (QTreeWidgetItem *P = I->parent(); P; P = P->parent())
            P->setExpanded(true);
        tree()->setFocus();
        tree()->setCurrentItem(I);
        // Space toggles the tick of the current item, so a second call with the same caption
        // unticks the folder.
        QTest::keyClick(tree(), Qt::Key_Space);
    }

private slots:
    void init()
    {
        Screen = std::make_unique<TTestPage>();
        LoadDeviceSchema(Root, 4);
        // Two rows count as changed in the session: ZBR-1, an ordinary one, and UPW-1, which may
        // be taken only with secrets allowed.
        Dialog = std::make_unique<TTemplateDialog>(Root, QStringList{QStringLiteral("ZBR-1"), QStringLiteral("UPW-1")},
                                                   &Screen->Page);
        // Shown with show, not exec, so control comes straight back and the test can drive the
        // dialog itself.
        Dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(Dialog.get()));
    }
    void cleanup()
    {
        // The dialog goes first, as it was built on both Root and the page. Root is then cleared
        // so that the next init loads its schema into an empty tree.
        Dialog.reset();
        Root.Clear();
        Screen.reset();
    }

    void changedRowsFirstWithoutTheDevicesOwn()
    {
        QVERIFY(radio(QStringLiteral("Только изменённые строки"))->isChecked());
        // Two rows were changed but one is offered: UPW-1 waits for the tick box, and the count
        // follows with 1.
        QCOMPARE(Dialog->ChosenNames(), QStringList{QStringLiteral("ZBR-1")});
        QCOMPARE(count(), QStringLiteral("Строк в шаблоне: 1"));
        click(secrets());
        QCOMPARE(Dialog->ChosenNames(), (QStringList{QStringLiteral("ZBR-1"), QStringLiteral("UPW-1")}));
        QVERIFY(Dialog->WithSecrets());
    }

    void foldersTakeWhatIsInThem()
    {
        tickByKeys(QStringLiteral("Зоны охраны"));
        // Ticking a folder switches the choice over from the changed rows by itself; nobody
        // clicked this button.
        QVERIFY(radio(QStringLiteral("Папки целиком"))->isChecked());
        tickByKeys(QStringLiteral("Разделы"));
        const QStringList Zones = withoutDeviceOwn(namesBelow(Root, QStringLiteral("Зоны охраны")));
        const QStringList Parts = withoutDeviceOwn(namesBelow(Root, QStringLiteral("Разделы")));
        QVERIFY(!Zones.isEmpty() && !Parts.isEmpty());
        // Compared with order: the zones' names first, then the partitions', without the rows that
        // belong to one device.
        QCOMPARE(Dialog->ChosenNames(), Zones + Parts);
        QVERIFY(!Dialog->ChosenNames().contains(QStringLiteral("ZSN-1")));
        QCOMPARE(count(), QStringLiteral("Строк в шаблоне: %1").arg(Zones.size() + Parts.size()));

        // A folder ticked whole ticks what is in it; unticked, it takes it out again.
        tickByKeys(QStringLiteral("Датчики"));
        // The tick goes down to a folder that was never touched itself, and its rows join the
        // choice.
        QCOMPARE(item(tree(), QStringLiteral("Термодатчики"))->checkState(0), Qt::Checked);
        QVERIFY(Dialog->ChosenNames().contains(QStringLiteral("TMA-201")));
        // "Зоны охраны" lies inside this folder and was ticked on its own earlier. Unticking the
        // outer folder takes that tick away too, so only the rows of "Разделы" remain.
        tickByKeys(QStringLiteral("Датчики"));
        QCOMPARE(item(tree(), QStringLiteral("Зоны охраны"))->checkState(0), Qt::Unchecked);
        QCOMPARE(Dialog->ChosenNames(), Parts);
        // The changed rows again: the folders ticked stay as they are for later.
        click(radio(QStringLiteral("Только изменённые строки")));
        QCOMPARE(Dialog->ChosenNames(), QStringList{QStringLiteral("ZBR-1")});
    }

    void nothingChosenSavesNothing()
    {
        click(radio(QStringLiteral("Папки целиком")));
        QCOMPARE(Dialog->ChosenNames(), QStringList());
        // In the folder mode with no folder ticked there are no rows, and saving is disabled
        // rather than writing an empty template.
        QVERIFY(!button(QStringLiteral("Сохранить…"))->isEnabled());
        // Without changes there is nothing to offer but folders.
        TTemplateDialog Fresh(Root, QStringList(), &Screen->Page);
        // Looks in Fresh directly, because the radio helper searches only the dialog made by init.
        for (QRadioButton *B : Fresh.findChildren<QRadioButton *>())
            if (B->accessibleName() == QStringLiteral("Только изменённые строки"))
                QVERIFY(!B->isEnabled());
    }

    void keysAlone()
    {
        // Tab goes in reading order: the choice of folders, the folders, the changed rows,
        // the tick box, saving, cancelling.
        const QList<QWidget *> Expected{radio(QStringLiteral("Папки целиком")), tree(),
                                        radio(QStringLiteral("Только изменённые строки")), secrets(),
                                        button(QStringLiteral("Сохранить…")), button(QStringLiteral("Отмена"))};
        for (QWidget *W : Expected)
            QVERIFY2(!W->accessibleName().isEmpty(), qPrintable(W->objectName()));
        QWidget *W = Expected.first();
        for (int I = 1; I < Expected.size(); ++I) {
            // Follows Qt's own focus chain from the first control. The chain also holds widgets
            // Tab does not stop at, so those that take no focus or are hidden are passed over
            // before comparing.
            W = W->nextInFocusChain();
            while (W->focusPolicy() == Qt::NoFocus || !W->isVisible())
                W = W->nextInFocusChain();
            QCOMPARE(W, Expected.at(I));
        }

        QSignalSpy Done(Dialog.get(), &QDialog::finished);
        secrets()->setFocus();
        // Return is pressed on the tick box, not on the save button, and must still accept the
        // dialog. ZBR-1 is chosen from the start, so there is something to save.
        QTest::keyClick(secrets(), Qt::Key_Return);
        QCOMPARE(Done.count(), 1);
        QCOMPARE(Done.at(0).at(0).toInt(), int(QDialog::Accepted));

        // Accepting hid the dialog, so it is shown again for Escape. The spy keeps its first
        // entry, hence the count of 2 and the result taken from index 1.
        Dialog->show();
        QTest::keyClick(Dialog.get(), Qt::Key_Escape);
        QCOMPARE(Done.count(), 2);
        QCOMPARE(Done.at(1).at(0).toInt(), int(QDialog::Rejected));
    }
};

QTEST_MAIN(TestTemplateDialog)
#include "tst_templatedialog.moc"
