// Work without a device: the model choice of "Новая конфигурация…", the new configuration
// open as a device with a changed row, a binding the file cannot make, and the rows of a
// template being chosen.
#include "tools/screenshots/Shots.h"

#include "connect/DvcWidget.h"
#include "connect/SelDvcWidget.h"
#include "model/DvcParamsModel.h"
#include "panel/ConfigActions.h"
#include "panel/FileSession.h"
#include "panel/TemplateDialog.h"
#include "params/ParamsWidget.h"
#include "tests/support/ProgramDriver.h"
#include "ui/SelectDialog.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTreeView>

namespace Shots {
namespace {

const QStringList kZone3{QStringLiteral("Датчики"), QStringLiteral("Зоны охраны"), QStringLiteral("Зона 3")};
const QStringList kThermo{QStringLiteral("Датчики"), QStringLiteral("Термодатчики"),
                          QStringLiteral("Термодатчик 201")};

bool chooseModel(int Entry)
{
    for (QRadioButton *B : ::SelectDialog->findChildren<QRadioButton *>()) {
        if (B->property("PropSelectIdx").toInt() == Entry) {
            QTest::mouseClick(B, Qt::LeftButton, {}, QPoint(6, B->height() / 2));
            return true;
        }
    }
    return false;
}

/// Opens the zone's editor, renames it and saves, as the installer does.
bool renameZone(TParamsWidget &Screen)
{
    TParamEdit *Edit = OpenRowAt(Screen, kZone3, kWaitMs);
    auto *Name = Edit ? qobject_cast<QLineEdit *>(Edit->FindInput(QStringLiteral("P6"))) : nullptr;
    if (!Name)
        return false;
    Name->selectAll();
    // Cyrillic has no key codes of its own: each letter goes as its text.
    for (const QChar Ch : QStringLiteral("Склад"))
        QTest::sendKeyEvent(QTest::Click, Name, Qt::Key_unknown, QString(Ch), Qt::NoModifier);
    QTest::mouseClick(VisibleButton(Edit, QStringLiteral("Сохранить")), Qt::LeftButton);
    return WaitUntil([&] { return RowAt(*DvcParamsModel, kZone3).data(WriteMarkRole).toInt() == WrittenMark; }, kWaitMs);
}

bool templateShot(const ProgramRig::TWindowDriver &Ui, const QString &Dir)
{
    TConfigActions *Files = Ui.Panel()->FileActions();
    const TConfigActions::TPrompts Saved = Files->Prompts;
    bool Ok = false;
    Files->Prompts.ChooseTemplate = [&](QWidget *Parent, const TParamNode &Root, const QStringList &Changed,
                                        QStringList *, bool *) {
        TTemplateDialog Dialog(Root, Changed, Parent->window());
        Dialog.SetFolderTicked(QStringLiteral("Датчики › Зоны охраны"), true);
        Dialog.SetFolderTicked(QStringLiteral("Разделы"), true);
        Dialog.show();
        QTest::qWait(kTreeAnimationMs);
        Ok = Save(Dir, QStringLiteral("template-save.png"));
        return false;
    };
    Ok = Ui.ChooseMenu(QStringLiteral("Сохранить как шаблон…")) && WaitUntil([&] { return Ok; }, kWaitMs);
    Files->Prompts = Saved;
    return Ok;
}

} // namespace

bool Offline(const QString &Dir)
{
    const ProgramRig::TWindowDriver Ui;
    if (!Ui.ChooseMenu(QStringLiteral("Отключиться")) || !Ui.WaitSelection(kWaitMs))
        return false;
    // The device is found again before the picture, as an installer would see the list.
    QTest::qWait(kTreeAnimationMs);
    if (!WaitUntil([&] { return !Ui.Listed().isEmpty() && Ui.ConnectButton()->isEnabled(); }, kWaitMs))
        return false;
    auto *New = Ui.Selection()->findChild<QPushButton *>(QStringLiteral("NewConfigButton"));
    QTest::mouseClick(New, Qt::LeftButton);
    if (!WaitUntil([] { return ::SelectDialog != nullptr && ::SelectDialog->isVisible(); }, kWaitMs))
        return false;
    bool Ok = Save(Dir, QStringLiteral("offline-new.png"));
    if (!chooseModel(3) || !Ui.WaitPanel(kWaitMs))
        return false;
    // Saved under the name the site has, then changed once more.
    TFileSession *Files = Ui.Panel()->Files();
    const TFileSession::TPrompts Saved = Files->Prompts;
    QTemporaryDir Work;
    const QString Path = QDir(Work.path()).filePath(QStringLiteral("site-12.json"));
    Files->Prompts.ChooseFile = [Path](QWidget *, const QString &, const QString &, bool) { return Path; };
    Files->Prompts.Ask = [](QWidget *, const QString &, const QStringList &) { return 1; };
    if (!Files->Save())
        return false;
    auto *Screen = Ui.Panel()->findChild<TParamsWidget *>();
    if (!renameZone(*Screen))
        return false;
    Screen->View()->ShowRow(RowAt(*DvcParamsModel, kZone3));
    QTest::qWait(kTreeAnimationMs);
    Ok = Save(Dir, QStringLiteral("offline-panel.png")) && Ok;

    if (!OpenRowAt(*Screen, kThermo, kWaitMs))
        return false;
    Ok = Save(Dir, QStringLiteral("offline-disabled.png")) && Ok;
    Back();
    Ok = templateShot(Ui, Dir) && Ok;

    // Closed without the last change.
    Ok = Files->Close() && Ok;
    Files->Prompts = Saved;
    return Ok;
}

} // namespace Shots
