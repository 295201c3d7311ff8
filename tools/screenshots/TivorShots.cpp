// What the device panel's menu opens on a Tivor-II: the menu itself, reading every row, the
// search, the history of changes, the journal and the module state.
#include "tools/screenshots/Shots.h"

#include "connect/HistoryWidget.h"
#include "connect/ProgressStrip.h"
#include "connect/StateDvcWidget.h"
#include "journal/JrnWidget.h"
#include "model/DvcParamsModel.h"
#include "params/ParamSearchWidget.h"
#include "tests/support/ProgramDriver.h"

#include <QListWidget>
#include <QMenu>

#include <QLabel>
#include <QListView>
#include <QToolButton>

namespace Shots {
namespace {

/// Back to the parameters with the panel's system button.
void back(const ProgramRig::TWindowDriver &Ui)
{
    QTest::mouseClick(Ui.Panel()->findChild<QToolButton *>(QStringLiteral("GrayButton")), Qt::LeftButton);
}

/// Writes as the editor does, until the device has confirmed it.
bool write(const QString &Cmd, const QString &Value)
{
    if (!DvcParamsModel->SetParamValueByCmd(Cmd, Value))
        return false;
    const QModelIndex Row = DvcParamsModel->IndexOf(DvcParamsModel->FindByCmd(Cmd));
    return WaitUntil([&] { return Row.data(WriteMarkRole).toInt() == int(WrittenMark); }, kWaitMs);
}

/// Types text of any script, one key press per character.
void typeText(QWidget *W, const QString &Text)
{
    for (const QChar Ch : Text)
        QTest::sendKeyEvent(QTest::Click, W, Qt::Key_unknown, QString(Ch), Qt::NoModifier);
}

} // namespace

bool PanelTools(const QString &Dir)
{
    const ProgramRig::TWindowDriver Ui;
    // The menu, open over the tree.
    QTest::mouseClick(Ui.Panel()->findChild<QToolButton *>(QStringLiteral("GrayButton")), Qt::LeftButton);
    QMenu *Menu = Ui.Panel()->findChild<QMenu *>();
    bool Ok = WaitUntil([Menu] { return Menu->isVisible(); }, kWaitMs) && Save(Dir, QStringLiteral("menu.png"));
    Menu->hide();

    if (!Ui.ChooseMenu(QStringLiteral("Прочитать все")))
        return false;
    TProgressStrip *Strip = Ui.Panel()->Progress();
    Ok = WaitUntil([Strip] { return Strip->IsFinished(); }, 3 * kWaitMs) && Save(Dir, QStringLiteral("read-all.png"))
        && Ok;
    if (QAbstractButton *Close = VisibleButton(Strip, QStringLiteral("Закрыть")))
        Close->click();

    // Two changes of this session, then their history.
    Ok = write(QStringLiteral("I01"), QStringLiteral("1234")) && write(QStringLiteral("M02"), QStringLiteral("7")) && Ok;
    if (!Ui.ChooseMenu(QStringLiteral("История изменений")))
        return false;
    auto *History = Ui.Panel()->findChild<THistoryWidget *>();
    if (History->SessionList()->count() > 0)
        History->SessionList()->setCurrentRow(0);
    Ok = Save(Dir, QStringLiteral("history.png")) && Ok;
    back(Ui);

    if (!Ui.ChooseMenu(QStringLiteral("Найти")))
        return false;
    auto *Search = Ui.Panel()->findChild<TParamSearchWidget *>();
    typeText(Search->Field(), QStringLiteral("отказ"));
    Ok = WaitUntil([Search] { return Search->Results()->count() > 0; }, kWaitMs)
        && Save(Dir, QStringLiteral("search.png")) && Ok;
    back(Ui);
    return Ok;
}

bool TivorScreens(const QString &Dir)
{
    const ProgramRig::TWindowDriver Ui;
    auto *Jrn = Ui.Panel()->findChild<TJrnWidget *>();
    auto *State = Ui.Panel()->findChild<TStateDvcWidget *>();
    if (!Jrn || !State || !Ui.ChooseMenu(QStringLiteral("Журнал")))
        return false;
    QListView *List = Jrn->findChild<QListView *>();
    bool Ok = WaitUntil([&] { return List->model()->rowCount() >= 6; }, kWaitMs)
        && Save(Dir, QStringLiteral("journal.png"));
    back(Ui);
    if (!Ui.ChooseMenu(QStringLiteral("Состояние")))
        return false;
    const auto *EthValues = State->findChild<QLabel *>(QStringLiteral("EthValues"));
    Ok = WaitUntil([&] { return EthValues->text().contains(QStringLiteral("192.168.0.5")); }, kWaitMs)
        && Save(Dir, QStringLiteral("state.png")) && Ok;
    back(Ui);
    return Ok;
}

} // namespace Shots
