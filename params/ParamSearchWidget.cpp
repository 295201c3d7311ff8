/*
 * Searches the parameter tree as the user types and turns a chosen result back into a model index.
 * Each change of the text rebuilds the list from scratch, and every list item carries the address
 * of its tree row. Those addresses hold only as long as the tree does, so a model reset runs the
 * current query again. A click, Return in the field and Return or Enter in the list all end in
 * choose, which emits the index.
 */
#include "params/ParamSearchWidget.h"

#include "model/DvcParamsModel.h"
#include "model/ParamSearch.h"
#include "ui/ScreenParams.h"
#include "ui/Sound.h"
#include "ui/WidgetHelpers.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace {

const QColor kBackground(0xFE, 0xF9, 0xE1);
constexpr int kNodeRole = Qt::UserRole + 1;

} // namespace

TParamSearchWidget::TParamSearchWidget(TDvcParamsModel *Model, QWidget *Parent)
    : QWidget(Parent), Model(Model)
{
    setObjectName(QStringLiteral("ParamSearchWidget"));
    SetBackgroundColour(this, kBackground);
    const int m = ScreenParams ? ScreenParams->Gap() * 2 : 4;
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(m, m, m, m);
    Layout->setSpacing(m);

    Edit = new QLineEdit(this);
    Edit->setPlaceholderText(QStringLiteral("Название или значение параметра"));
    Edit->setAccessibleName(QStringLiteral("Найти"));
    Layout->addWidget(Edit);

    Count = new QLabel(this);
    Layout->addWidget(Count);

    List = new QListWidget(this);
    List->setAccessibleName(QStringLiteral("Найденные параметры"));
    List->setWordWrap(true);
    List->setTextElideMode(Qt::ElideMiddle);
    List->setAlternatingRowColors(true);
    Layout->addWidget(List, 1);

    connect(Edit, &QLineEdit::textChanged, this, &TParamSearchWidget::OnQueryChanged);
    connect(Edit, &QLineEdit::returnPressed, this, [this] {
        // Return in the field takes the current result, or the first one when none is current, so
        // a search can be finished without leaving the field.
        if (List->count() > 0)
            choose(List->currentItem() ? List->currentItem() : List->item(0));
    });
    connect(List, &QListWidget::itemClicked, this, &TParamSearchWidget::choose);
    List->installEventFilter(this);
    // The tree is replaced: the results name rows that are gone.
    connect(Model, &QAbstractItemModel::modelReset, this, [this] { OnQueryChanged(Edit->text()); });
}

bool TParamSearchWidget::eventFilter(QObject *Watched, QEvent *E)
{
    if (Watched != List || E->type() != QEvent::KeyPress)
        return QWidget::eventFilter(Watched, E);
    const int K = static_cast<QKeyEvent *>(E)->key();
    // Returning false lets the list handle its other keys, such as the arrows, itself.
    if (K != Qt::Key_Return && K != Qt::Key_Enter)
        return false;
    choose(List->currentItem());
    return true;
}

void TParamSearchWidget::Reset()
{
    Edit->clear();
    // Clearing a field that is already empty emits no textChanged, so the prompt and the empty
    // list are set by a direct call.
    OnQueryChanged(QString());
    Edit->setFocus();
}

QString TParamSearchWidget::CountText() const
{
    return Count->text();
}

void TParamSearchWidget::OnQueryChanged(const QString &Query)
{
    List->clear();
    // A query of spaces alone counts as empty; otherwise the text goes to the search untrimmed.
    if (Query.trimmed().isEmpty()) {
        Count->setText(QStringLiteral("Введите часть названия или значения"));
        return;
    }
    const QList<TSearchHit> Hits = FindParams(Model->RootNode(), Query);
    if (Hits.isEmpty()) {
        Count->setText(QStringLiteral("Ничего не найдено"));
        return;
    }
    // The label gives the full number of hits even when the list is cut: with 450 hits it says 450
    // and the first 300 are listed.
    Count->setText(Hits.size() > kMaxListed
                       ? QStringLiteral("Найдено: %1, показаны первые %2").arg(Hits.size()).arg(kMaxListed)
                       : QStringLiteral("Найдено: %1").arg(Hits.size()));
    for (int i = 0; i < Hits.size() && i < kMaxListed; ++i) {
        const TSearchHit &H = Hits.at(i);
        const QString Text = H.Value.isEmpty() ? H.Path : H.Path + QStringLiteral("\n= ") + H.Value;
        // Passing List as the parent appends the item and makes the list its owner, so
        // List->clear() deletes it.
        auto *Item = new QListWidgetItem(Text, List);
        Item->setData(kNodeRole, QVariant::fromValue(const_cast<void *>(static_cast<const void *>(H.Row))));
    }
}

void TParamSearchWidget::choose(QListWidgetItem *Item)
{
    if (!Item)
        return;
    const auto *Row = static_cast<const TParamNode *>(Item->data(kNodeRole).value<void *>());
    // A row the model cannot place gives an invalid index, and then there is neither a sound nor a
    // signal.
    const QModelIndex Index = Model->IndexOf(Row);
    if (!Index.isValid())
        return;
    PlaySound(TSound::Switch);
    emit SignChosen(Index);
}
