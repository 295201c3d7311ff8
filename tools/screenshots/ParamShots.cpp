// The parameters screen: the tree with a zone's summary, an editor of each input kind and the
// selection dialog of a choice.
#include "tools/screenshots/Shots.h"

#include "app/MainWin.h"
#include "model/DvcParamsModel.h"
#include "model/ParamNode.h"
#include "params/ParamEdit.h"
#include "tests/support/ProgramDriver.h"
#include "tools/devsim/SimDevice.h"
#include "ui/SelectDialog.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTreeView>

#include <cstdio>
#include <functional>
#include <memory>

namespace Shots {
namespace {
// Added after OpenRow reports the row ready, because that report does not cover values that arrive
// separately.
constexpr int kLateValuesMs = 300;

/// An editor to show: the file's kind and how to recognise a row that has it.
struct TShot {
    // Goes into the picture's name, so "number" gives params-edit-number.png, and into the failure
    // messages. Two shots of one model with the same kind would overwrite each other.
    const char *Kind;
    // Called for each row the search passes, folders included, so it has to cope with an empty
    // list.
    std::function<bool(const QList<TParamEditItem> &)> Fits;
    bool AtEnd = false; ///< the inputs to show are at the end of a long editor
};

// Judges a row by its first item alone; Alone also demands that it has no other. A Flag of 0 asks
// for no flag, with one exception: a plain Number must not be a slider. An item of kind Number
// with UseSlider thus fits the "slider" shot and is passed over for "number".
bool firstIs(const QList<TParamEditItem> &Items, int Kind, quint32 Flag = 0, bool Alone = false)
{
    if (Items.isEmpty() || (Alone && Items.size() != 1))
        return false;
    const TParamEditItem &I = Items.first();
    return I.EditKind == Kind && (Flag == 0 || I.HasFlag(Flag)) && !(Kind == EditKind::Number && !Flag && I.HasFlag(UseSlider));
}

// Looks through the whole list, unlike firstIs, for inputs that may stand after others in their
// editor.
bool has(const QList<TParamEditItem> &Items, int Kind)
{
    for (const TParamEditItem &I : Items)
        if (I.EditKind == Kind)
            return true;
    return false;
}

/// The first row, depth first, whose editor items fit.
QModelIndex findRow(const QAbstractItemModel &M, const QModelIndex &Parent,
                    const std::function<bool(const QList<TParamEditItem> &)> &Fits)
{
    // A row is tested before its children, and its whole branch before the next sibling, so the
    // result is the topmost fit in the tree. An invalid index means that nothing fits.
    for (int r = 0; r < M.rowCount(Parent); ++r) {
        const QModelIndex I = M.index(r, 0, Parent);
        if (Fits(ParseEditItems(I.data(EditItemsRole).toStringList())))
            return I;
        const QModelIndex Below = findRow(M, I, Fits);
        if (Below.isValid())
            return Below;
    }
    return QModelIndex();
}

/// What the device holds for an input of the kind, so that the shot shows a filled editor;
/// empty: the factory value does.
QString sampleValue(int Kind)
{
    // These strings go to the simulated device as they stand, hence the commas within the address
    // and the quotes that are part of the phone.
    switch (Kind) {
    case EditKind::BoundKey:
    case EditKind::BoundRadioSensor:
        return QStringLiteral("1234567");
    case EditKind::BoundThermo:
        return QStringLiteral("6485183495025857064");
    case EditKind::Address:
        return QStringLiteral("192,168,1,100");
    case EditKind::Phone:
        return QStringLiteral("\"88001234567\"");
    default:
        return QString();
    }
}

// Has to run before the row is opened, so that the reading finds these values. Inputs without a
// sample keep what the device already holds.
void seedValues(TSimDevice &Device, const QModelIndex &Row)
{
    const QString Number = Row.data(NumberRole).toString();
    for (const TParamEditItem &I : ParseEditItems(Row.data(EditItemsRole).toStringList())) {
        const QString Value = sampleValue(I.EditKind);
        if (Value.isEmpty())
            continue;
        // A row's number is appended to the parameter name once: ZNM in row 3 is set as ZNM-3. A
        // name that already has a hyphen, or a row without a number, is used unchanged, which
        // avoids names such as ZNM-3-3.
        const bool Plain = Number.isEmpty() || I.USBName.contains(QLatin1Char('-'));
        Device.SetParam(Plain ? I.USBName : I.USBName + QLatin1Char('-') + Number, Value);
    }
}

// Once the editor is open, OnBack runs even if the picture could not be written, so the next shot
// starts from the tree again. The earlier returns come before anything was opened.
bool shootEditor(TSimDevice &Device, TParamsWidget &Screen, const TShot &Shot, const QString &Dir)
{
    const QModelIndex Row = findRow(*DvcParamsModel, QModelIndex(), Shot.Fits);
    if (!Row.isValid()) {
        std::printf("no row for %s\n", Shot.Kind);
        return false;
    }
    seedValues(Device, Row);

    if (!OpenRow(Screen, Row, kWaitMs)) {
        std::printf("could not open the row for %s\n", Shot.Kind);
        return false;
    }
    // The values of bindings may come just after the row is ready.
    QTest::qWait(kLateValuesMs);
    if (Shot.AtEnd) {
        // Scrolled after the wait, so that the maximum takes in any height the late values added.
        QScrollBar *Bar = Screen.EditArea()->verticalScrollBar();
        Bar->setValue(Bar->maximum());
    }
    const bool Ok = Save(Dir, QStringLiteral("params-edit-%1.png").arg(QLatin1String(Shot.Kind)));
    Screen.OnBack();
    return Ok;
}

/// The editors to show of each model the tour visits.
QList<TShot> shotsOf(int DvcType)
{
    // Each entry takes the first fitting row of the whole tree, so two entries may show the same
    // row. The ones ending in true are found by has and are scrolled to the end.
    if (DvcType == DvcModel::Pelkan)
        return {
            {"number", [](const auto &I) { return firstIs(I, EditKind::Number, 0, true); }},
            {"slider", [](const auto &I) { return firstIs(I, EditKind::Number, UseSlider); }},
            {"choice", [](const auto &I) { return firstIs(I, EditKind::Choice, 0, true); }},
            {"switch", [](const auto &I) { return firstIs(I, EditKind::Switch, 0, true); }},
            {"bitfields", [](const auto &I) { return firstIs(I, EditKind::BitSet); }},
            {"text", [](const auto &I) { return firstIs(I, EditKind::Text, 0, true); }},
            {"phone", [](const auto &I) { return firstIs(I, EditKind::Phone); }},
            {"address", [](const auto &I) { return firstIs(I, EditKind::Address); }},
            {"list", [](const auto &I) { return firstIs(I, EditKind::ListHeader); }},
            {"key", [](const auto &I) { return has(I, EditKind::BoundKey); }, true},
            {"sensor", [](const auto &I) { return has(I, EditKind::BoundRadioSensor); }, true},
            {"thermo", [](const auto &I) { return has(I, EditKind::BoundThermo); }, true},
            {"wifi", [](const auto &I) { return has(I, EditKind::WiFiButton); }, true},
        };
    if (DvcType == DvcModel::TivorII)
        return {
            {"mac", [](const auto &I) { return firstIs(I, EditKind::Mac); }},
            {"bitlist", [](const auto &I) {
                 // The kind and the flag share a name but are separate tests: the flag narrows
                 // this to some of the list editors, while "list" above accepts any.
                 return firstIs(I, EditKind::ListHeader) && I.first().HasFlag(ListHeader);
             }},
        };
    // Another model has no editors to show, and Editors then returns true without a picture.
    return {};
}

} // namespace

bool Tree(TParamsWidget &Screen, const QString &Dir)
{
    const QModelIndex Zone = RowAt(*DvcParamsModel, {QStringLiteral("Датчики"), QStringLiteral("Зоны охраны"),
                                                    QStringLiteral("Зона 2")});
    if (!SelectReadyRow(Screen, Zone, kWaitMs))
        return false;
    QTest::qWait(kTreeAnimationMs);
    return Save(Dir, QStringLiteral("params-tree.png"));
}

bool Editors(TSimDevice &Device, TParamsWidget &Screen, const QString &Dir)
{
    bool All = true;
    // The call stands before "&& All", so it runs even after a failure: one missing kind does not
    // cost the remaining pictures.
    for (const TShot &S : shotsOf(Device.DvcType()))
        All = shootEditor(Device, Screen, S, Dir) && All;
    return All;
}

// Within this namespace the plain name means this function, so the dialog's global pointer has to
// be written as ::SelectDialog.
bool SelectDialog(TParamsWidget &Screen, const QString &Dir)
{
    const QModelIndex Row = findRow(*DvcParamsModel, QModelIndex(),
                                    [](const auto &I) { return firstIs(I, EditKind::Choice, 0, true); });
    if (!OpenRow(Screen, Row, kWaitMs))
        return false;
    // The choice's value is a link; a tap on it opens the dialog.
    for (QLabel *L : Screen.EditArea()->findChildren<QLabel *>()) {
        if (L->text().contains(QLatin1String("<a ")) && L->isVisible()) {
            // The signal is emitted directly, which spares finding where in the text the link is
            // drawn. The loop stops at the first visible link, so one dialog is asked for.
            emit L->linkActivated(QStringLiteral("0"));
            break;
        }
    }
    // The comma expression puts the pause inside the condition: it is spent only when the dialog
    // has appeared, and the result is that of Save.
    const bool Ok = WaitUntil([] { return ::SelectDialog != nullptr && ::SelectDialog->isVisible(); }, kWaitMs)
        && (QTest::qWait(kTreeAnimationMs), Save(Dir, QStringLiteral("select-dialog.png")));
    // Escape leaves the dialog without picking an entry. It is sent even when the picture failed,
    // as the editor beneath is left next.
    if (::SelectDialog)
        QTest::keyClick(::SelectDialog, Qt::Key_Escape);
    Screen.OnBack();
    return Ok;
}

} // namespace Shots
