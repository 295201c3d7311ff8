/*
 * Lists the sessions of a change history, shows the changes of the selected one, and asks before a
 * restore is requested. Show copies the sessions into Shown; the same index serves as the row in
 * List, the argument of RestoreQuestion and the number sent by SignRestore, so list and copy must
 * stay in step. Changes refer to tree rows by command name, looked up by find in the tree set with
 * SetSchema or else in the model. Nothing is written to the device here: agreeing to the question
 * only emits the signal.
 */
#include "panel/HistoryWidget.h"

#include "model/ConfigValues.h"
#include "model/DvcParamsModel.h"
#include "model/ParamNames.h"
#include "model/SchemaTree.h"
#include "model/RestoreDriver.h"
#include "ui/MessageBox.h"
#include "ui/ScreenParams.h"
#include "ui/Sound.h"
#include "ui/WidgetHelpers.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QColor kBackground(0xFE, 0xF9, 0xE1);
const QString kDateFormat = QStringLiteral("dd.MM.yyyy HH:mm:ss");
constexpr int kMaxAskedRows = 20; ///< rows the question names one by one

/// The bound radio sensor row of a zone, found by its flag and instance number.
const TParamNode *sensorRow(const TParamNode &Node, const QString &Zone)
{
    // Searches depth first, testing a child before its own children, and stops at the first match.
    // The zone is compared as text.
    for (const TParamNode *Child : Node.Children) {
        if (Child->HasFlag(BtRSens) && InstanceNumber(*Child) == Zone)
            return Child;
        if (const TParamNode *Found = sensorRow(*Child, Zone))
            return Found;
    }
    return nullptr;
}

/// A list of lines, cut after the first few.
QString someLines(const QStringList &Lines)
{
    // Of 23 lines the first 20 are kept and the last line says 3 more.
    QString T = QStringList(Lines.mid(0, kMaxAskedRows)).join(QLatin1Char('\n'));
    if (Lines.size() > kMaxAskedRows)
        T += QStringLiteral("\n… и ещё %1").arg(Lines.size() - kMaxAskedRows);
    return T;
}

/// A value as listed; an empty one is named so.
QString listed(const QString &Shown)
{
    return Shown.isEmpty() ? QStringLiteral("(пусто)") : Shown;
}

// Picks the Russian plural form: 1 and 21 give "изменение", 3 and 24 "изменения", 5, 11 and 112
// "изменений".
QString changesWord(int Count)
{
    const int Tens = Count % 100;
    const int Ones = Count % 10;
    // Tested before the last digit, or 11 would take the form for 1 and 12 the form for 2.
    if (Tens >= 11 && Tens <= 14)
        return QStringLiteral("изменений");
    if (Ones == 1)
        return QStringLiteral("изменение");
    if (Ones >= 2 && Ones <= 4)
        return QStringLiteral("изменения");
    return QStringLiteral("изменений");
}

} // namespace

THistoryWidget::THistoryWidget(TDvcParamsModel *Model, QWidget *Parent)
    : QWidget(Parent), Model(Model)
{
    setObjectName(QStringLiteral("HistoryWidget"));
    SetBackgroundColour(this, kBackground);
    // ScreenParams may be null; a fixed margin is used then.
    const int m = ScreenParams ? ScreenParams->Gap() * 2 : 4;
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(m, m, m, m);
    Layout->setSpacing(m);

    auto *Title = new QLabel(QStringLiteral("История изменений"), this);
    QFont F = Title->font();
    F.setWeight(QFont::DemiBold);
    Title->setFont(F);
    Title->setAlignment(Qt::AlignHCenter);
    Layout->addWidget(Title);

    Problem = new QLabel(this);
    // It names a file path, which is shown as it stands.
    Problem->setTextFormat(Qt::PlainText);
    Problem->setWordWrap(true);
    Problem->setStyleSheet(QStringLiteral("color: #A00000;"));
    Problem->hide();
    Layout->addWidget(Problem);

    Empty = new QLabel(QStringLiteral("Изменений этого устройства ещё не было"), this);
    Empty->setAlignment(Qt::AlignHCenter);
    Layout->addWidget(Empty);

    List = new QListWidget(this);
    List->setAccessibleName(QStringLiteral("Сеансы изменений"));
    List->setWordWrap(true);
    Layout->addWidget(List, 2);

    Changes = new QListWidget(this);
    Changes->setAccessibleName(QStringLiteral("Изменения сеанса"));
    Changes->setWordWrap(true);
    Changes->setAlternatingRowColors(true);
    // The stretch factors divide the spare height between sessions and changes as 2 to 3.
    Layout->addWidget(Changes, 3);

    Restore = new QPushButton(QStringLiteral("Вернуть"), this);
    Restore->setAccessibleName(QStringLiteral("Вернуть"));
    Layout->addWidget(Restore);

    // The row argument is ignored; both calls read the current row from the list themselves, so
    // they also work when called from elsewhere.
    connect(List, &QListWidget::currentRowChanged, this, [this] {
        showChanges();
        updateButton();
    });
    connect(Restore, &QPushButton::clicked, this, [this] {
        PlaySound(TSound::Switch);
        const int Row = List->currentRow();
        if (Row < 0 || Row >= Shown.size())
            return;
        // Nothing is written before the installer has seen what and agreed.
        if (ShowMessageBox(this, QMessageBox::Question, RestoreQuestion(Row)) == QMessageBox::Yes)
            emit SignRestore(Row);
    });
    // No row is selected yet, so the button starts disabled.
    updateButton();
}

void THistoryWidget::Show(const QList<THistorySession> &Sessions, const QString &ProblemText)
{
    // Set before the list is touched: clearing and selecting emit currentRowChanged, and
    // showChanges then reads Shown.
    Shown = Sessions;
    Problem->setText(ProblemText);
    Problem->setVisible(!ProblemText.isEmpty());
    // With a problem present an empty list does not prove there were no changes, so the note stays
    // hidden.
    Empty->setVisible(Sessions.isEmpty() && ProblemText.isEmpty());
    List->clear();
    for (const THistorySession &S : Sessions) {
        const QString When = S.Start().toLocalTime().toString(kDateFormat);
        List->addItem(QStringLiteral("%1 · %2 %3").arg(When).arg(S.Entries.size()).arg(changesWord(S.Entries.size())));
    }
    if (!Sessions.isEmpty())
        List->setCurrentRow(0);
    // With no sessions the selection may not change and no signal would come, so the changes and
    // the button are refreshed directly.
    showChanges();
    updateButton();
}

void THistoryWidget::SetBusy(bool On)
{
    Busy = On;
    updateButton();
}

QString THistoryWidget::ProblemText() const
{
    // isVisible is true only while the parents are shown too, so the text is empty while the page
    // is hidden.
    return Problem->isVisible() ? Problem->text() : QString();
}

const TParamNode *THistoryWidget::find(const QString &Cmd) const
{
    // Once a schema is set, the model is not asked, even for a command the schema lacks.
    if (Schema)
        return Schema->Find(Cmd);
    return Model ? Model->FindByCmd(Cmd) : nullptr;
}

// Tries the tree path first, then the names that belong to no row. What matches nothing comes back
// as the command itself, so an entry the tree does not know is still listed.
QString THistoryWidget::placeOf(const QString &Cmd) const
{
    const TParamNode *N = find(Cmd);
    if (N)
        return ParamPath(*N);
    // The text after the prefix is the zone number. If the tree has a bound sensor row for zone 5,
    // its path is used, otherwise "Радиодатчик зоны 5"; both are followed by the sensor parameters
    // caption.
    if (Cmd.startsWith(ChangeName::SensorPrefix)) {
        const QString Zone = Cmd.mid(ChangeName::SensorPrefix.size());
        const TParamNode *Root = Schema ? &Schema->RootNode() : Model ? &Model->RootNode() : nullptr;
        const TParamNode *Sensor = Root ? sensorRow(*Root, Zone) : nullptr;
        return (Sensor ? ParamPath(*Sensor) : QStringLiteral("Радиодатчик зоны ") + Zone)
            + QStringLiteral(" › Параметры датчика");
    }
    if (Cmd == ChangeName::WiFiCleared || Cmd == ChangeName::WpsStarted || Cmd == ChangeName::WiFiJoined)
        return QStringLiteral("Сети WiFi");
    return Cmd;
}

QString THistoryWidget::ChangeText(const THistoryEntry &E) const
{
    const TParamNode *N = find(E.Cmd);
    const QString Where = placeOf(E.Cmd);
    // Actions tell what was done rather than a value.
    if (E.Cmd == ChangeName::WiFiCleared)
        return Where + QStringLiteral(": сохранённые сети удалены");
    if (E.Cmd == ChangeName::WpsStarted)
        return Where + QStringLiteral(": запущен WPS");
    if (E.Cmd == ChangeName::WiFiJoined)
        return Where + QStringLiteral(": подключение к сети «%1»").arg(E.NewValue);
    // Without a tree row the stored text is shown unconverted; an empty result reads "(пусто)"
    // either way.
    const auto shown = [N](const QString &V) { return listed(N ? ShownValue(*N, V) : V); };
    QString Text;
    // Tested before OldKnown, so a secret's old and new values stay out of the text whatever else
    // the entry holds.
    if (E.Secret)
        Text = QStringLiteral("%1: изменено (значение не хранится)").arg(Where);
    else if (!E.OldKnown)
        Text = QStringLiteral("%1: → %2").arg(Where, shown(E.NewValue));
    else
        Text = QStringLiteral("%1: %2 → %3").arg(Where, shown(E.OldValue), shown(E.NewValue));
    // What reading the row back showed, when it was not what was written.
    switch (E.Check) {
    // For example, 5 changed to 7 where the device then held 6 reads "5 → 7; не совпало: в
    // устройстве 6". For a secret only the fact of a difference is told.
    case TWriteCheck::Mismatch:
        return Text + (E.Secret ? QStringLiteral("; не совпало: в устройстве другое значение")
                                : QStringLiteral("; не совпало: в устройстве %1").arg(shown(E.DeviceValue)));
    case TWriteCheck::Unverified:
        return Text + QStringLiteral("; не проверено");
    default:
        return Text;
    }
}

void THistoryWidget::SetRestoreAllowed(bool On)
{
    Allowed = On;
    Restore->setToolTip(On ? QString() : QStringLiteral("Вернуть можно, когда это устройство подключено"));
    updateButton();
}

void THistoryWidget::SetSchema(const TSchemaTree *Tree)
{
    // The tree is not owned, so it must live until another one or null is set here. Only the
    // change lines name rows; the session captions hold just time and count and need no rebuild.
    Schema = Tree;
    showChanges();
}

QString THistoryWidget::RestoreQuestion(int Session) const
{
    // The question is planned against the model, so without one, or with an index outside the
    // list, it is empty.
    if (Session < 0 || Session >= Shown.size() || !Model)
        return QString();
    QStringList Written;
    QStringList Skipped;
    // The plan only sorts the rows for the text: those with a value to write, and those marked
    // Skip, which are named without a value. Values are formatted by the model's rows, while
    // places may come from the schema.
    for (const TRestoreDriver::TRestoreRow &R : TRestoreDriver::Plan(*Model, Shown.at(Session))) {
        const TParamNode *N = Model->FindByCmd(R.Cmd);
        if (R.Skip)
            Skipped << placeOf(R.Cmd);
        else
            Written << QStringLiteral("%1: %2").arg(placeOf(R.Cmd), listed(ShownValue(*N, R.Value)));
    }
    const QString When = Shown.at(Session).Start().toLocalTime().toString(kDateFormat);
    QString T = QStringLiteral("Вернуть значения, которые были до сеанса %1?").arg(When);
    if (!Written.isEmpty())
        T += QStringLiteral("\n\nБудет записано:\n") + someLines(Written);
    else
        T += QStringLiteral("\n\nЗаписывать нечего.");
    if (!Skipped.isEmpty())
        T += QStringLiteral("\n\nНе возвращаются (значение не сохранено):\n") + someLines(Skipped);
    return T;
}

void THistoryWidget::showChanges()
{
    Changes->clear();
    // The row is -1 when nothing is selected; the list of changes then stays empty.
    const int Row = List->currentRow();
    if (Row < 0 || Row >= Shown.size())
        return;
    for (const THistoryEntry &E : Shown.at(Row).Entries)
        Changes->addItem(ChangeText(E));
}

void THistoryWidget::updateButton()
{
    // The single place that decides on the button, so each change to Allowed, Busy or the
    // selection has to end with a call here.
    Restore->setEnabled(Allowed && !Busy && List->currentRow() >= 0 && List->currentRow() < Shown.size());
}
