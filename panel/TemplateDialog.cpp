/*
 * Lets the user choose the command names that go into a template, either by ticking folders or by
 * taking the list of changed rows. The constructor builds the folder tree once and stores in each
 * item the names it stands for and its caption path. Changes of a tick, a radio button or the
 * secrets box end in updateButtons, which recomputes the choice through ChosenNames, shows the
 * count and enables saving. ChosenNames is also what the caller reads, so the number shown and the
 * result come from the same calculation.
 */
#include "panel/TemplateDialog.h"

#include "model/ConfigValues.h"
#include "model/ParamNames.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kNamesRole = Qt::UserRole;
constexpr int kPathRole = Qt::UserRole + 1;

/// A folder's own caption as plain text.
QString folderCaption(const TParamNode &Node)
{
    return PlainCaption(DisplayCaption(Node));
}

// Copies one state to the whole subtree. The caller has to block the tree's signals, since
// otherwise each setCheckState would enter onItemChanged again and start another walk.
void tickBelow(QTreeWidgetItem *Item, Qt::CheckState State)
{
    for (int I = 0; I < Item->childCount(); ++I) {
        Item->child(I)->setCheckState(0, State);
        tickBelow(Item->child(I), State);
    }
}

// Gathers names depth first. A ticked folder adds its stored list and ends the descent, while an
// unticked one is only searched for ticked folders below it. Seen drops duplicates, and the list
// beside it keeps the order in which names were first met, which a QSet alone would not.
void collect(const QTreeWidgetItem *Item, QStringList &Names, QSet<QString> &Seen)
{
    if (Item->checkState(0) == Qt::Checked) {
        for (const QString &N : Item->data(0, kNamesRole).toStringList()) {
            if (!Seen.contains(N)) {
                Seen.insert(N);
                Names << N;
            }
        }
        return;
    }
    for (int I = 0; I < Item->childCount(); ++I)
        collect(Item->child(I), Names, Seen);
}

} // namespace

TTemplateDialog::TTemplateDialog(const TParamNode &Root, const QStringList &Changed, QWidget *Parent)
    : QDialog(Parent), Changed(Changed)
{
    // Remembers which names belong to the single device while the tree is at hand, because
    // ChosenNames later has only names to filter by.
    ForEachSavedParam(Root, [this](const TParamNode &N) {
        if (IsDeviceOwnParam(N))
            DeviceOwn.insert(CommandName(N));
    });
    setWindowTitle(QStringLiteral("Сохранить как шаблон"));
    setAccessibleName(windowTitle());
    // It covers the program's window, as the comparison list does.
    if (Parent)
        setGeometry(Parent->window()->geometry());
    auto *Layout = new QVBoxLayout(this);

    auto *Intro = new QLabel(QStringLiteral("Шаблон годится для любого прибора этой модели: в него входят только "
                                            "выбранные строки, серийного номера в нём нет."),
                             this);
    Intro->setWordWrap(true);
    Layout->addWidget(Intro);

    Folders = new QRadioButton(QStringLiteral("Папки целиком:"), this);
    Folders->setAccessibleName(QStringLiteral("Папки целиком"));
    Layout->addWidget(Folders);
    Tree = new QTreeWidget(this);
    Tree->setAccessibleName(QStringLiteral("Папки шаблона"));
    Tree->setHeaderHidden(true);
    Tree->header()->setStretchLastSection(true);
    Tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The tree is filled before itemChanged is connected, so setting the initial check states does
    // not call onItemChanged for each folder.
    addFolders(Root, nullptr);
    Layout->addWidget(Tree, 1);

    ChangedRows = new QRadioButton(QStringLiteral("Только изменённые строки (%1)").arg(Changed.size()), this);
    ChangedRows->setAccessibleName(QStringLiteral("Только изменённые строки"));
    ChangedRows->setEnabled(!Changed.isEmpty());
    Layout->addWidget(ChangedRows);

    Secrets = new QCheckBox(QStringLiteral("включить пароли и ключи"), this);
    Secrets->setAccessibleName(QStringLiteral("включить пароли, ключи и привязанные датчики"));
    Layout->addWidget(Secrets);
    auto *SecretsHint = new QLabel(QStringLiteral("Без отметки пароли, коды ключей и привязанных датчиков остаются "
                                                  "у прибора, с которого взят шаблон."),
                                   this);
    SecretsHint->setWordWrap(true);
    Layout->addWidget(SecretsHint);

    Count = new QLabel(this);
    Count->setObjectName(QStringLiteral("TemplateCount"));
    Layout->addWidget(Count);

    auto *Buttons = new QHBoxLayout;
    Buttons->addStretch(1);
    SaveButton = new QPushButton(QStringLiteral("Сохранить…"), this);
    SaveButton->setAccessibleName(QStringLiteral("Сохранить шаблон"));
    SaveButton->setDefault(true);
    auto *Cancel = new QPushButton(QStringLiteral("Отмена"), this);
    Cancel->setAccessibleName(Cancel->text());
    Buttons->addWidget(SaveButton);
    Buttons->addWidget(Cancel);
    Layout->addLayout(Buttons);

    // Both buttons only close the dialog with a result code; nothing is written here, and the
    // caller reads the choice afterwards.
    connect(SaveButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Tree, &QTreeWidget::itemChanged, this, &TTemplateDialog::onItemChanged);
    connect(Folders, &QRadioButton::toggled, this, &TTemplateDialog::updateButtons);
    connect(ChangedRows, &QRadioButton::toggled, this, &TTemplateDialog::updateButtons);
    connect(Secrets, &QCheckBox::toggled, this, &TTemplateDialog::updateButtons);

    // What was changed is what a template usually carries; without changes, folders.
    (Changed.isEmpty() ? Folders : ChangedRows)->setChecked(true);
    updateButtons();
}

// Adds an item for each subfolder and recurses into it. A folder without saved parameters is left
// out together with everything under it, as ticking it would add nothing to the template.
void TTemplateDialog::addFolders(const TParamNode &Node, QTreeWidgetItem *Parent)
{
    for (const TParamNode *Child : Node.Children) {
        if (Child->Type != Group)
            continue;
        const QStringList Names = SavedParamNames(*Child);
        if (Names.isEmpty())
            continue;
        const QString Caption = folderCaption(*Child);
        auto *Item = Parent ? new QTreeWidgetItem(Parent, {Caption}) : new QTreeWidgetItem(Tree, {Caption});
        // The path is built from the parent item's stored path, so parents must get theirs before
        // the recursion. SetFolderTicked compares the whole string, including this separator.
        const QString Path = Parent ? Parent->data(0, kPathRole).toString() + QStringLiteral(" › ") + Caption : Caption;
        Item->setData(0, kNamesRole, Names);
        Item->setData(0, kPathRole, Path);
        // Automatic tristate is turned off so that Qt does not derive a parent's state from its
        // children. Ticks spread only downwards, through tickBelow.
        Item->setFlags((Item->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsAutoTristate);
        Item->setCheckState(0, Qt::Unchecked);
        Item->setToolTip(0, QStringLiteral("%1: строк %2").arg(Path).arg(Names.size()));
        addFolders(*Child, Item);
    }
}

void TTemplateDialog::onItemChanged(QTreeWidgetItem *Item)
{
    // A folder taken whole takes what is in it; choosing a folder means choosing folders.
    {
        // The blocker lives only to the end of this block. Signals of the tree work again before
        // the radio button and the count are updated.
        const QSignalBlocker Quiet(Tree);
        tickBelow(Item, Item->checkState(0));
    }
    Tree->viewport()->update();
    // Unticking a folder does not switch the mode. The explicit updateButtons below is needed
    // because setChecked emits nothing when the folder mode is already on.
    if (Item->checkState(0) == Qt::Checked)
        Folders->setChecked(true);
    updateButtons();
}

QStringList TTemplateDialog::chosen() const
{
    if (ChangedRows->isChecked())
        return Changed;
    QStringList Names;
    QSet<QString> Seen;
    for (int I = 0; I < Tree->topLevelItemCount(); ++I)
        collect(Tree->topLevelItem(I), Names, Seen);
    return Names;
}

// The filter for device-own names applies to both modes. With 10 rows chosen, 2 of them
// device-own, 8 remain while the box is unticked; if all are device-own, the list is empty and
// saving is disabled.
QStringList TTemplateDialog::ChosenNames() const
{
    QStringList Names = chosen();
    if (!Secrets->isChecked())
        Names.erase(std::remove_if(Names.begin(), Names.end(), [this](const QString &N) { return DeviceOwn.contains(N); }),
                    Names.end());
    return Names;
}

bool TTemplateDialog::WithSecrets() const
{
    return Secrets->isChecked();
}

bool TTemplateDialog::SetFolderTicked(const QString &Path, bool On)
{
    // Only the first folder with an equal path is changed. A real change of state emits
    // itemChanged and so takes the same route as a click, including the subtree and the switch to
    // folder mode. The ancestors are expanded to bring the folder into view, and an unknown path
    // changes nothing and returns false.
    for (QTreeWidgetItemIterator It(Tree); *It; ++It) {
        if ((*It)->data(0, kPathRole).toString() == Path) {
            (*It)->setCheckState(0, On ? Qt::Checked : Qt::Unchecked);
            for (QTreeWidgetItem *P = (*It)->parent(); P; P = P->parent())
                P->setExpanded(true);
            return true;
        }
    }
    return false;
}

void TTemplateDialog::updateButtons()
{
    const int N = ChosenNames().size();
    Count->setText(QStringLiteral("Строк в шаблоне: %1").arg(N));
    SaveButton->setEnabled(N > 0);
}
