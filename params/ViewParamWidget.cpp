/*
 * Puts a tree above a summary panel and keeps the two in step. A new current row, a tap, or a
 * refresh of the current row or of one of its children refills the panel. Folders open and close
 * through one handler, which serves both the delegate's signal and the activation keys, and the
 * view's own signals then bring the sound. The current row lives in the view alone; no second copy
 * of it is kept here.
 */
#include "params/ViewParamWidget.h"

#include "model/DvcParamsModel.h"
#include "params/ParamDelegate.h"
#include "params/SelectedParamFrame.h"
#include "ui/KeyFocus.h"
#include "ui/KineticScroll.h"
#include "ui/ScreenParams.h"
#include "ui/Sound.h"
#include "ui/WidgetHelpers.h"

#include <QKeyEvent>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
const QColor kBackground(0xFE, 0xF9, 0xE1);
constexpr double kIndentShare = 0.08; // of the window width

// A long press before a drag: a finger resting on a row selects it rather than scrolling.
const TKineticScroll kTreeScroll{1.0, 0.001, 1.0, 1.0, 0.1, 0.5, 1.0};
} // namespace

TViewParamWidget::TViewParamWidget(QAbstractItemModel *Model, QWidget *Parent)
    : QWidget(Parent), View(new QTreeView(this)), RowDelegate(new TParamDelegate(View, this)),
      Summary(new TSelectedParamFrame(this))
{
    auto *Box = new QVBoxLayout(this);
    Box->setContentsMargins(0, 0, 0, 0);
    Box->setSpacing(0);
    Box->addWidget(View);
    Box->addWidget(Summary);
    Summary->hide();

    // Has to run before the selection is connected below: setModel replaces the view's selection
    // model, and a connection made earlier would stay on the old one.
    setUpTree(Model);
    View->installEventFilter(this);

    connect(View, &QTreeView::collapsed, this, &TViewParamWidget::OnNodeViewChanged);
    connect(View, &QTreeView::expanded, this, &TViewParamWidget::OnNodeViewChanged);
    connect(View, &QTreeView::clicked, this, &TViewParamWidget::OnTreeClicked);
    if (View->selectionModel())
        connect(View->selectionModel(), &QItemSelectionModel::currentChanged, this,
                &TViewParamWidget::OnCurrentChanged);
    // Any item model can be shown; only a TDvcParamsModel is connected for refreshes of single
    // rows.
    if (auto *Params = qobject_cast<TDvcParamsModel *>(Model))
        connect(Params, &TDvcParamsModel::SignRefreshData, this, &TViewParamWidget::OnRefreshData);
    connect(RowDelegate, &TParamDelegate::SignExpandCollapse, this, &TViewParamWidget::OnCmdExpandCollapse);
    connect(RowDelegate, &TParamDelegate::SignSetCurrentIndex, View, &QTreeView::setCurrentIndex);
}

void TViewParamWidget::setUpTree(QAbstractItemModel *Model)
{
    View->setModel(Model);
    View->setAccessibleName(QStringLiteral("Параметры устройства"));
    View->setHeaderHidden(true);
    // Folders are toggled through OnCmdExpandCollapse; the view's own double-click toggling would
    // come on top of it.
    View->setExpandsOnDoubleClick(false);
    View->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    View->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    View->setSelectionMode(QAbstractItemView::SingleSelection);
    View->setSelectionBehavior(QAbstractItemView::SelectRows);
    View->setAnimated(true);
    View->setRootIsDecorated(true);
    // With a window 1000 pixels wide the share of 0.08 makes about 80 pixels for each tree level.
    const int W = ScreenParams->WinSize.width();
    View->setIndentation(TScreenParams::Scaled(W, kIndentShare));
    View->setFrameShape(QFrame::NoFrame);
    View->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    View->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    SetBackgroundColour(View, kBackground);
    SetBackgroundColour(View->viewport(), kBackground);
    View->setItemDelegate(RowDelegate);
    kTreeScroll.Apply(View);
}

// Only key presses of the tree itself are looked at. An activation key is swallowed even when no
// row is current, so the view never handles it in its own way; other keys go on to the view.
bool TViewParamWidget::eventFilter(QObject *Watched, QEvent *E)
{
    if (Watched != View || E->type() != QEvent::KeyPress)
        return QWidget::eventFilter(Watched, E);
    if (!IsActivateKey(static_cast<QKeyEvent *>(E)))
        return false;
    const QModelIndex Row = View->currentIndex();
    if (!Row.isValid())
        return true;
    if (View->model()->hasChildren(Row))
        OnCmdExpandCollapse(Row);
    else
        RowDelegate->OpenEditor(Row);
    return true;
}

// No sound is played here: collapse and expand emit the view's signals, which lead to
// OnNodeViewChanged.
void TViewParamWidget::OnCmdExpandCollapse(QModelIndex index)
{
    if (!View->model() || !View->model()->hasChildren(index))
        return;
    if (View->isExpanded(index))
        View->collapse(index);
    else
        View->expand(index);
}

void TViewParamWidget::ShowRow(const QModelIndex &Row)
{
    // An index of another model means nothing to this view, so it is dropped like an invalid one.
    if (!Row.isValid() || Row.model() != View->model())
        return;
    for (QModelIndex P = Row.parent(); P.isValid(); P = P.parent())
        View->expand(P);
    View->scrollTo(Row, QAbstractItemView::PositionAtCenter);
    // Making the row current fills the panel through OnCurrentChanged; if it was current already,
    // no signal comes and the panel stays as it is.
    View->setCurrentIndex(Row);
}

void TViewParamWidget::OnNodeViewChanged(QModelIndex)
{
    PlaySound(TSound::Switch);
}

void TViewParamWidget::OnCurrentChanged(QModelIndex current, QModelIndex)
{
    Summary->UpdateFrame(current);
}

void TViewParamWidget::OnTreeClicked(QModelIndex index)
{
    // The view reports a click for a press its delegate took (a folder opened or closed).
    if (RowDelegate->TookPress(index))
        return;
    // A tap on the row that is already current changes no selection, so the panel is refilled from
    // here.
    Summary->UpdateFrame(index);
}

void TViewParamWidget::OnRefreshData(QModelIndex index)
{
    const QModelIndex Parent = index.parent();
    View->update(index);
    if (Parent.isValid())
        View->update(Parent);
    // With a folder current, a refresh of its direct child refills the panel, while a refresh
    // deeper down does not.
    const QModelIndex Current = View->currentIndex();
    if (Current.isValid() && (Current == index || Current == Parent))
        Summary->UpdateFrame(Current);
}
