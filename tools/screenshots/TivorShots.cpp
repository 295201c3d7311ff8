// The journal and the module state of a Tivor-II, chosen from the device panel's menu.
#include "tools/screenshots/Shots.h"

#include "connect/StateDvcWidget.h"
#include "journal/JrnWidget.h"
#include "tests/support/ProgramDriver.h"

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

} // namespace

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
