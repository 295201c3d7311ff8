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
namespace {
constexpr int kLongText = 60; ///< characters: more than a row of the journal holds
} // namespace

// Uses the button that Back clicks, so the parameters have to be showing, not a page.
bool Menu(const QString &Dir)
{
    const ProgramRig::TWindowDriver Ui;
    QTest::mouseClick(Ui.Panel()->findChild<QToolButton *>(QStringLiteral("GrayButton")), Qt::LeftButton);
    QMenu *M = Ui.Panel()->findChild<QMenu *>();
    const bool Ok = WaitUntil([M] { return M->isVisible(); }, kWaitMs) && Save(Dir, QStringLiteral("menu.png"));
    // Hidden even after a failure, so that the menu does not cover the next picture.
    M->hide();
    return Ok;
}

// Visits the journal and then the module state, going Back between them because the menu is
// reached from the parameters. Both widgets are looked up first, so a panel lacking either gives
// false before any page is opened.
bool TivorScreens(const QString &Dir)
{
    const ProgramRig::TWindowDriver Ui;
    auto *Jrn = Ui.Panel()->findChild<TJrnWidget *>();
    auto *State = Ui.Panel()->findChild<TStateDvcWidget *>();
    if (!Jrn || !State || !Ui.ChooseMenu(QStringLiteral("Журнал")))
        return false;
    QListView *List = Jrn->findChild<QListView *>();
    // Waits for several records, so that the picture is not of a list still empty or barely begun.
    bool Ok = WaitUntil([&] { return List->model()->rowCount() >= 6; }, kWaitMs)
        && Save(Dir, QStringLiteral("journal.png"));
    // A record too long for its row, opened by a tap.
    QModelIndex Long;
    // The text is the first value of the list a row returns; a missing one counts as empty. The
    // first text of 61 characters or more is taken.
    for (int Row = 0; Row < List->model()->rowCount() && !Long.isValid(); ++Row)
        if (List->model()->index(Row, 0).data().toList().value(0).toString().size() > kLongText)
            Long = List->model()->index(Row, 0);
    if (!Long.isValid())
        return false;
    // Measured before the tap, as the mark to compare with. If the closed row is 40 high with its
    // top at 100, the wait below needs a height above 40 and the next row starting below 140. For
    // the last row the height alone decides.
    const int Closed = List->visualRect(Long).height();
    const int Below = Long.row() + 1;
    QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, List->visualRect(Long).center());
    // Open once the rows below have made room.
    Ok = WaitUntil([&] { return List->visualRect(Long).height() > Closed
                                && (Below >= List->model()->rowCount()
                                    || List->visualRect(List->model()->index(Below, 0)).top() > List->visualRect(Long).top() + Closed); },
                   kWaitMs)
        && Save(Dir, QStringLiteral("journal-open.png")) && Ok;
    // A second tap on the record closes it again, before the page is left.
    QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, List->visualRect(Long).center());
    Back();
    if (!Ui.ChooseMenu(QStringLiteral("Состояние")))
        return false;
    // The label's text is awaited as the sign that the device's state has come in; the page opens
    // before that.
    const auto *EthValues = State->findChild<QLabel *>(QStringLiteral("EthValues"));
    Ok = WaitUntil([&] { return EthValues->text().contains(QStringLiteral("192.168.0.5")); }, kWaitMs)
        && Save(Dir, QStringLiteral("state.png")) && Ok;
    Back();
    return Ok;
}

} // namespace Shots
