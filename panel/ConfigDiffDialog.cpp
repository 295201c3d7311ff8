/*
 * Lists the differences between a configuration and the device and, when writing is allowed, sends
 * the ticked ones to the device. The tree items are the working state: buildList() stores each
 * row's command name and file value in them, and ticks, writes and results are all matched through
 * that name. OnWriteClick() hands the ticked rows to the job, onProgress() moves the bar, and
 * onWritten() removes the rows that succeeded and marks the others, which can then be written
 * again. updateButtons() derives what is enabled from the job's state and the ticks, so it has to
 * run after either changes.
 */
#include "panel/ConfigDiffDialog.h"

#include "panel/ConfigDiffDelegate.h"

#include "model/DvcParamsModel.h"
#include "model/ParamNames.h"
#include "model/ParamsJob.h"
#include "ui/KeyFocus.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Kept on the path column's item data: the command name that identifies a row, and below it the
// value to send, which is separate from the text shown.
constexpr int kNameRole = Qt::UserRole;
constexpr int kValueRole = Qt::UserRole + 1;
const QColor kFailedColour(160, 0, 0);
const QColor kWarningColour(150, 60, 0);
constexpr int kPathColumn = TConfigDiffDelegate::kPathColumn;
constexpr int kDeviceColumn = TConfigDiffDelegate::kDeviceColumn;
constexpr int kFileColumn = TConfigDiffDelegate::kFileColumn;
constexpr int kMaxListedCodes = 30; ///< unknown or invalid codes named one by one


// Plain text, so that a caption or name holding a character such as < is shown as it is and not
// taken for markup.
QLabel *wrappedLabel(QWidget *Parent)
{
    auto *L = new QLabel(Parent);
    L->setWordWrap(true);
    L->setTextFormat(Qt::PlainText);
    return L;
}

} // namespace

TConfigDiffDialog::TConfigDiffDialog(TDvcParamsModel *Model, const TConfigComparison &Diff,
                                     const QStringList &Warnings, bool CanWrite, QWidget *Parent)
    : QDialog(Parent), Model(Model), Job(new TParamsJob(Model, this)), Warnings(Warnings), CanWrite(CanWrite)
{
    setWindowTitle(CanWrite ? QStringLiteral("Загрузка из файла") : QStringLiteral("Сравнение с файлом"));
    setAccessibleName(windowTitle());
    // The dialog destroys itself when closed, so whoever keeps a pointer to it needs one that
    // notices, such as QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    // It covers the program's window, which is all an installer's screen shows of it.
    if (Parent)
        setGeometry(Parent->window()->geometry());
    auto *Layout = new QVBoxLayout(this);

    Info = wrappedLabel(this);
    // One label holds both the warnings and the heading, so the colour applies to both.
    if (!Warnings.isEmpty()) {
        QPalette P = Info->palette();
        P.setColor(QPalette::WindowText, kWarningColour);
        Info->setPalette(P);
    }
    Layout->addWidget(Info);

    Rows = new QTreeWidget(this);
    Rows->setAccessibleName(QStringLiteral("Отличия от файла"));
    Rows->setRootIsDecorated(false);
    Rows->setHeaderLabels({QStringLiteral("Параметр"), QStringLiteral("В устройстве"), QStringLiteral("В файле")});
    // Three columns do not fit a narrow window: each row shows its path over its two values,
    // captioned in the row itself, so the value columns and the header stay out of sight.
    Rows->setItemDelegate(new TConfigDiffDelegate(Rows));
    Rows->setHeaderHidden(true);
    Rows->setColumnHidden(kDeviceColumn, true);
    Rows->setColumnHidden(kFileColumn, true);
    // The hidden header still sets the column widths: stretching makes the path column follow the
    // window, and that resize is what makes the delegate measure the rows again.
    Rows->header()->setSectionResizeMode(kPathColumn, QHeaderView::Stretch);
    Rows->header()->setStretchLastSection(false);
    Rows->setAlternatingRowColors(true);
    Rows->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Layout->addWidget(Rows, 1);
    buildList(Diff);
    showHeading();
    // An empty variant removes the tick box altogether, where Unchecked would draw an empty one.
    // checkState() then reads as Unchecked, so TickedNames() is empty in a plain comparison.
    for (int Row = 0; Row < Rows->topLevelItemCount(); ++Row)
        if (!CanWrite)
            Rows->topLevelItem(Row)->setData(kPathColumn, Qt::CheckStateRole, QVariant());

    Extra = wrappedLabel(this);
    Extra->setText(extraText(Diff));
    Extra->setVisible(!Extra->text().isEmpty());
    Layout->addWidget(Extra);

    Progress = new QProgressBar(this);
    Progress->setAccessibleName(QStringLiteral("Ход записи"));
    Progress->hide();
    Layout->addWidget(Progress);
    Status = wrappedLabel(this);
    Layout->addWidget(Status);

    auto *Buttons = new QHBoxLayout;
    Buttons->addStretch(1);
    // In a plain comparison WriteButton stays null, which updateButtons() checks for.
    if (CanWrite) {
        WriteButton = new QPushButton(QStringLiteral("Записать"), this);
        WriteButton->setAccessibleName(WriteButton->text());
        connect(WriteButton, &QPushButton::clicked, this, &TConfigDiffDialog::OnWriteClick);
        Buttons->addWidget(WriteButton);
    }
    CloseButton = new QPushButton(QStringLiteral("Закрыть"), this);
    CloseButton->setAccessibleName(CloseButton->text());
    // Closing while a write runs cancels the write (reject()); Alt+Left is the back key here
    // too, and Escape already comes to reject().
    connect(CloseButton, &QPushButton::clicked, this, &TConfigDiffDialog::reject);
    connect(AddBackKeys(this), &QAction::triggered, this, &TConfigDiffDialog::reject);
    Buttons->addWidget(CloseButton);
    Layout->addLayout(Buttons);

    connect(Job, &TParamsJob::SignProgress, this, &TConfigDiffDialog::onProgress);
    connect(Job, &TParamsJob::SignFinished, this, &TConfigDiffDialog::onWritten);
    // Connected only now: filling the list changes items too, and updateButtons() uses
    // CloseButton, which did not exist at that point.
    connect(Rows, &QTreeWidget::itemChanged, this, &TConfigDiffDialog::updateButtons);
    updateButtons();
}

void TConfigDiffDialog::reject()
{
    // While the job runs the dialog must stay, as the job still reports to it; onWritten() then
    // shows what was done before the stop, and the next call closes.
    if (Job->IsRunning())
        Job->Cancel();
    else
        QDialog::reject();
}

void TConfigDiffDialog::buildList(const TConfigComparison &Diff)
{
    for (const TConfigDiffRow &R : Diff.Rows) {
        // Giving the tree as parent appends the item and makes the tree its owner, so the list
        // keeps the order of Diff.Rows.
        auto *Item = new QTreeWidgetItem(Rows, {R.Path, R.DeviceText, R.FileText});
        Item->setData(kPathColumn, kNameRole, R.Name);
        // What gets written is this value, not the file text in the row, which is worded for
        // reading.
        Item->setData(kPathColumn, kValueRole, R.Value);
        Item->setFlags(Item->flags() | Qt::ItemIsUserCheckable);
        Item->setCheckState(kPathColumn, Qt::Checked);
        Item->setToolTip(kPathColumn, R.Path + QStringLiteral(" (") + R.Name + QLatin1Char(')'));
        // The row read out as it is drawn: the path over both values.
        Item->setData(kPathColumn, Qt::AccessibleTextRole,
                      QStringLiteral("%1. В устройстве: %2. В файле: %3").arg(R.Path, R.DeviceText, R.FileText));
    }
}

void TConfigDiffDialog::showHeading()
{
    // Counted from the rows present, so calling this again after a write gives the new number: of
    // 5 rows with 3 written, the heading says 2. The warnings are put in front each time.
    const int Count = Rows->topLevelItemCount();
    QString Head = Count == 0 ? QStringLiteral("Отличий от файла нет") : QStringLiteral("Отличается от файла: %1").arg(Count);
    if (CanWrite && Count > 0)
        Head += QStringLiteral(". Снимите отметку с того, что нужно оставить как в устройстве.");
    Info->setText((Warnings + QStringList{Head}).join(QLatin1Char('\n')));
}

QString TConfigDiffDialog::named(const QStringList &Names) const
{
    QStringList Shown;
    // With 42 names, 30 are listed and the text ends with "(ещё 12)". A name the model does not
    // find is shown as the bare code.
    for (const QString &Name : Names.mid(0, kMaxListedCodes)) {
        const TParamNode *N = Model ? Model->FindByCmd(Name) : nullptr;
        Shown << (N ? ParamPath(*N) : Name);
    }
    // Captions may hold commas of their own.
    QString T = Shown.join(QStringLiteral("; "));
    if (Names.size() > kMaxListedCodes)
        T += QStringLiteral(" … (ещё %1)").arg(Names.size() - kMaxListedCodes);
    return T;
}

QString TConfigDiffDialog::extraText(const TConfigComparison &Diff) const
{
    // These parameters have no row in the list, so this text is where the installer learns of
    // them. A group without names adds no line, and with none at all the constructor hides the
    // label.
    QStringList Lines;
    if (!Diff.Unknown.isEmpty())
        Lines << QStringLiteral("Нет в этом устройстве, не записываются: ") + named(Diff.Unknown);
    if (!Diff.Invalid.isEmpty())
        Lines << QStringLiteral("Недопустимые значения, не записываются: ") + named(Diff.Invalid);
    if (!Diff.Unread.isEmpty())
        Lines << QStringLiteral("Не прочитаны, не сравниваются: ") + named(Diff.Unread);
    return Lines.join(QLatin1Char('\n'));
}

QStringList TConfigDiffDialog::ListedNames() const
{
    QStringList Names;
    for (int Row = 0; Row < Rows->topLevelItemCount(); ++Row)
        Names << Rows->topLevelItem(Row)->data(kPathColumn, kNameRole).toString();
    return Names;
}

QStringList TConfigDiffDialog::TickedNames() const
{
    QStringList Names;
    for (int Row = 0; Row < Rows->topLevelItemCount(); ++Row) {
        const QTreeWidgetItem *Item = Rows->topLevelItem(Row);
        if (Item->checkState(kPathColumn) == Qt::Checked)
            Names << Item->data(kPathColumn, kNameRole).toString();
    }
    return Names;
}

// A name that is not listed changes nothing. A changed tick raises itemChanged, so the write
// button follows as it does for a click.
void TConfigDiffDialog::SetTicked(const QString &Name, bool On)
{
    for (int Row = 0; Row < Rows->topLevelItemCount(); ++Row) {
        QTreeWidgetItem *Item = Rows->topLevelItem(Row);
        if (Item->data(kPathColumn, kNameRole).toString() == Name)
            Item->setCheckState(kPathColumn, On ? Qt::Checked : Qt::Unchecked);
    }
}

QString TConfigDiffDialog::StatusText() const
{
    return Status->text();
}

bool TConfigDiffDialog::IsWriting() const
{
    return Job->IsRunning();
}

void TConfigDiffDialog::OnWriteClick()
{
    // The names and values are copied out of the rows before the job starts, so the job does not
    // depend on the items.
    QList<TParamsJob::TWrite> Writes;
    for (int Row = 0; Row < Rows->topLevelItemCount(); ++Row) {
        const QTreeWidgetItem *Item = Rows->topLevelItem(Row);
        if (Item->checkState(kPathColumn) == Qt::Checked)
            Writes << TParamsJob::TWrite{Item->data(kPathColumn, kNameRole).toString(),
                                         Item->data(kPathColumn, kValueRole).toString()};
    }
    // Also guards direct calls of this slot, which do not go through the button's enabled state.
    if (Writes.isEmpty() || Job->IsRunning())
        return;
    Progress->setRange(0, Writes.size());
    Progress->setValue(0);
    Progress->show();
    // Set before the job starts, so that the result text from onWritten() cannot be overwritten by
    // it, however soon it comes.
    Status->setText(QStringLiteral("Запись..."));
    Job->StartWrites(Writes);
    // After StartWrites(), because it asks the job whether it is running.
    updateButtons();
}

void TConfigDiffDialog::onProgress(int Done, int Total)
{
    Progress->setRange(0, Total);
    Progress->setValue(Done);
}

void TConfigDiffDialog::onWritten()
{
    const TSweepResult &R = Job->Result();
    // From the last row up, since deleting an item shifts the rows below it and a forward walk
    // would skip one.
    for (int Row = Rows->topLevelItemCount() - 1; Row >= 0; --Row) {
        QTreeWidgetItem *Item = Rows->topLevelItem(Row);
        const QString Name = Item->data(kPathColumn, kNameRole).toString();
        const bool Other = R.MismatchNames.contains(Name);
        if (R.DoneNames.contains(Name)) {
            // The item's destructor takes it out of the tree.
            delete Item;
            continue;
        }
        // Rows the job reports nothing about, such as those left unticked, keep their look.
        if (!Other && !Job->NotDone().contains(Name))
            continue;
        for (int Column = kPathColumn; Column <= kFileColumn; ++Column)
            Item->setForeground(Column, kFailedColour);
        if (Other) {
            // Confirmed, but the device holds another value: the row says which.
            const TParamNode *N = Model ? Model->FindByCmd(Name) : nullptr;
            const QString Held = N ? ShownValue(*N) : QString();
            // The delegate draws the device's line from this hidden column, so the new text
            // appears in the row.
            Item->setText(kDeviceColumn, Held);
            Item->setToolTip(kPathColumn, QStringLiteral("Не совпало: в устройстве %1").arg(Held));
        } else {
            Item->setToolTip(kPathColumn, QStringLiteral("Не записано"));
        }
    }
    // Laid out again at once: assistive tools told of the removal ask about the rows left
    // straight away, and a list waiting for its next layout has none (or gone ones) to tell.
    Rows->doItemsLayout();
    QString Text = QStringLiteral("Записано и проверено: %1, не записано: %2, не совпало: %3")
                       .arg(R.Done)
                       .arg(Job->NotDone().size())
                       .arg(R.Mismatched);
    // A cancelled write is named as such even if the result is also marked interrupted; one reason
    // is given at most.
    if (Job->Result().Cancelled)
        Text += QStringLiteral(" (запись прервана)");
    else if (Job->Result().Interrupted)
        Text += QStringLiteral(" (нет связи с устройством)");
    Status->setText(Text);
    Progress->hide();
    // The count has to be taken after the removals above.
    showHeading();
    updateButtons();
}

// Runs on every item change as well as at the start and end of a write. The close button doubles
// as cancel, so its caption and accessible name change together.
void TConfigDiffDialog::updateButtons()
{
    const bool Running = Job->IsRunning();
    if (WriteButton)
        WriteButton->setEnabled(!Running && !TickedNames().isEmpty());
    CloseButton->setText(Running ? QStringLiteral("Отмена") : QStringLiteral("Закрыть"));
    CloseButton->setAccessibleName(CloseButton->text());
    // Ticks cannot be changed during a write, which would have no effect on the values already
    // handed to the job.
    Rows->setEnabled(!Running);
}
