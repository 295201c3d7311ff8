// The device panel's menu, and what it opens on a Tivor-II: the journal and the module state.
#include "tools/screenshots/Shots.h"

#include "connect/StateDvcWidget.h"
#include "journal/JrnWidget.h"
#include "tests/support/ProgramDriver.h"

#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QToolButton>

namespace Shots {

bool Menu(const QString &Dir)
{
    const ProgramRig::TWindowDriver Ui;
    QTest::mouseClick(Ui.Panel()->findChild<QToolButton *>(QStringLiteral("GrayButton")), Qt::LeftButton);
    // Takes the first menu found under the panel and waits for it, as the click may return before
    // it is visible.
    QMenu *M = Ui.Panel()->findChild<QMenu *>();
    const bool Ok = WaitUntil([M] { return M->isVisible(); }, kWaitMs) && Save(Dir, QStringLiteral("menu.png"));
    // Hidden whether or not the picture was saved, so an open menu does not get into later
    // pictures.
    M->hide();
    return Ok;
}

// Visits the journal and then the module state, going back to the parameters after each. A page
// that cannot be opened ends the function, while a page that opens but fails to fill only makes
// the result false.
bool TivorScreens(const QString &Dir)
{
    const ProgramRig::TWindowDriver Ui;
    auto *Jrn = Ui.Panel()->findChild<TJrnWidget *>();
    auto *State = Ui.Panel()->findChild<TStateDvcWidget *>();
    if (!Jrn || !State || !Ui.ChooseMenu(QStringLiteral("Журнал")))
        return false;
    QListView *List = Jrn->findChild<QListView *>();
    // Six rows are the least that make a picture worth taking; more may have come by then.
    bool Ok = WaitUntil([&] { return List->model()->rowCount() >= 6; }, kWaitMs)
        && Save(Dir, QStringLiteral("journal.png"));
    Back();
    if (!Ui.ChooseMenu(QStringLiteral("Состояние")))
        return false;
    const auto *EthValues = State->findChild<QLabel *>(QStringLiteral("EthValues"));
    // The wait stands to the left of Ok, so state.png is still taken after the journal has failed.
    // The label's text must hold the expected address, not just be filled.
    Ok = WaitUntil([&] { return EthValues->text().contains(QStringLiteral("192.168.0.5")); }, kWaitMs)
        && Save(Dir, QStringLiteral("state.png")) && Ok;
    Back();
    return Ok;
}

} // namespace Shots
