/*
 * Walks one radio sensor through a small state machine: Start asks for the zone's status and
 * waits, the first matching report shows the options, saving writes them, and a confirmed write
 * leaves through SignBack. Replies enter at OnCmdResult, which uses FormState and the reply's
 * Number to decide what counts. Sensor.Options holds the values on screen, edits included, while
 * Reported holds the sensor's own, and their difference is the change announced on save. The rows
 * take their look from FormState and Sensor, so both must be set before rebuildOptions runs.
 */
#include "forms/SensParamWidget.h"

#include "forms/FormPieces.h"
#include "forms/SensorOptions.h"
#include "model/Catalogues.h"
#include "model/ValueCodecs.h"
#include "ui/Balloons.h"
#include "ui/KeyFocus.h"
#include "ui/ScreenParams.h"
#include "ui/SelectDialog.h"
#include "ui/Sound.h"
#include "ui/WidgetHelpers.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVariant>
#include <QVBoxLayout>

namespace {
const QString kPollCmd = QStringLiteral("GR");
const QString kDone = QStringLiteral("DONE");
const QString kWriteCmd = QStringLiteral("MA");
constexpr int kStatusMode = 5;
constexpr int kWriteMode = 6;
constexpr int kCaptionStretch = 5;
const QColor kSeparator(220, 200, 200);

/// The item an option byte chooses; a byte above 127 reads as below zero and shows the
/// first item.
QString optionItem(const QStringList &Option, int Byte)
{
    // The caption at index 0 is cut off, so byte 0 stands for the first item. A byte of 200
    // becomes -56 here.
    return ItemText(qint8(quint8(Byte)), Option.mid(1));
}

QString heading(const QString &Zone)
{
    return QStringLiteral("<U><FONT COLOR=#00A000>Параметры зоны ") + Zone + QStringLiteral("<FONT COLOR=BLACK></U><BR>");
}
} // namespace

TSensParamWidget::TSensParamWidget(QWidget *parent)
    : QWidget(parent), Title(MakeFormLabel(this)), Waiter(MakeWaiter(this)), Options(new QVBoxLayout),
      SaveButton(MakeFormButton(QStringLiteral("Сохранить"), this))
{
    PrepareForm(this, QStringLiteral("WaitLinkWidget"));
    const int U = ScreenParams->ControlPx();
    QVBoxLayout *Box = MakeFormLayout(this);
    Box->addWidget(Title, 0, Qt::AlignTop | Qt::AlignJustify);
    Box->addSpacing(U / 4);
    Box->addWidget(Waiter, 0, Qt::AlignHCenter);
    Box->addSpacing(U / 4);
    Options->setContentsMargins(0, 0, 0, 0);
    Options->setSpacing(0);
    Box->addLayout(Options);
    Box->addSpacing(U / 4);
    Box->addWidget(SaveButton, 0, Qt::AlignHCenter);
    Box->addStretch();
    SaveButton->hide();
    connect(SaveButton, &QPushButton::clicked, this, &TSensParamWidget::OnSaveClick);
}

void TSensParamWidget::setTitleBody(const QString &Body)
{
    Title->setText(heading(Zone) + Body);
    // Set again with each text, since FormWidth changes from the window's width to the form's once
    // the form is visible.
    Title->setFixedWidth(FormWidth(this));
}

void TSensParamWidget::requestStatus()
{
    TCmdData C(QStringLiteral("MP ") + Zone);
    // OnCmdResult accepts a status only with this number, which tells it from the reply to a
    // write.
    C.Number = kStatusMode;
    emit SignSendCmd(C);
}

void TSensParamWidget::Start(QString Number)
{
    Zone = Number;
    Sensor = TSensorStatus();
    Reported.clear();
    Editing = -1;
    setTitleBody(QStringLiteral("Ожидание сообщения от датчика..."));
    SaveButton->hide();
    ClearLayout(Options);
    RunWaiter(Waiter, true);
    // Must precede the request: in Idle, OnCmdResult would drop the answer.
    FormState = Waiting;
    requestStatus();
}

void TSensParamWidget::Stop()
{
    // Idle comes first, so replies still on their way are dropped. With Editing at -1, a finish
    // signal from the dialog closed below would change no option.
    FormState = Idle;
    Editing = -1;
    Zone.clear();
    RunWaiter(Waiter, false);
    ClearLayout(Options);
    HideScreenShadow();
    if (SelectDialog)
        SelectDialog->close();
    emit SignSendCmd(TCmdData(QStringLiteral("MS")));
}

void TSensParamWidget::OnCmdResult(TCmdData C)
{
    if (FormState == Idle)
        return;
    // A refused write brings the form back with the installer's edits intact, as Sensor.Options is
    // not touched. Shown has to be set before the rebuild, or the values would be drawn grey and
    // without links.
    if (C.Cmd.startsWith(kWriteCmd) && FormState == Writing && C.Error != 0) {
        setTitleBody(QStringLiteral("<FONT COLOR=#C00000>") + ErrorText(uint(C.Error)));
        FormState = Shown;
        SaveButton->setVisible(InBindingMode(Sensor));
        rebuildOptions();
        RunWaiter(Waiter, false);
        requestStatus();
        return;
    }
    if (C.Cmd != kPollCmd || C.Error != 0 || C.Answer.isEmpty())
        return;
    // Each reply counts only in the mode it was polled in.
    if (FormState == Writing) {
        if (C.Answer == kDone && C.Number == kWriteMode) {
            RunWaiter(Waiter, false);
            emit SignBack();
        }
        // Status reports that arrive during a write end here, so they cannot replace the values
        // being written.
        return;
    }
    TSensorStatus S;
    // Zones are compared as numbers, so the text "07" matches zone 7.
    if (C.Number != kStatusMode || !ParseSensorStatus(C.Answer, S) || S.Zone != Zone.toUInt())
        return;
    onStatus(S);
}

void TSensParamWidget::onStatus(const TSensorStatus &S)
{
    const bool WasShown = FormState == Shown;
    // This and Kept must both be read before Sensor is overwritten.
    const bool ModeChanged = InBindingMode(S) != InBindingMode(Sensor);
    // Values the installer is editing are not overwritten by the sensor's own.
    const QList<int> Kept = Sensor.Options;
    // Reported follows each report even while edits are kept. If the sensor reports 0,1 and the
    // installer has chosen 0,2, the screen stays at 0,2 and a save announces the second option
    // alone.
    Reported = S.Options;
    Sensor = S;
    if (WasShown)
        Sensor.Options = Kept;
    setTitleBody(SensorReportText(Sensor));
    RunWaiter(Waiter, false);
    // A repeated report renews the title only; the rows are rebuilt, and the sound played, for the
    // first report or when the binding mode flips.
    if (WasShown && !ModeChanged)
        return;
    FormState = Shown;
    SaveButton->setVisible(InBindingMode(Sensor));
    rebuildOptions();
    if (Sound)
        Sound->Play(TSound::Event);
}

void TSensParamWidget::rebuildOptions()
{
    // A rebuild takes the focused option away: the keys stay on this form, on its first
    // control (the first option) once there is one.
    const bool Held = HoldsFocus(this);
    fillOptions();
    // "Сохранить" was made before the options: Tab goes through them first.
    ChainTabOrder(this);
    if (Held && (hasFocus() || !HoldsFocus(this)))
        FocusFirstControl(this);
}

void TSensParamWidget::fillOptions()
{
    ClearLayout(Options);
    const QList<QStringList> Table = SensorOptions(Sensor.Type);
    if (Table.isEmpty())
        return;
    addSeparator();
    // The shorter list sets the number of rows: four known options and a report of three values
    // give three rows.
    for (int I = 0; I < Table.size() && I < Sensor.Options.size(); ++I) {
        addOptionRow(I, Table.at(I));
        // Row 0 is the power option for this model, so the note lands directly under it.
        if (Sensor.Type == kSensorWithAntennaNote && I == 0) {
            const int U = ScreenParams->ControlPx();
            auto *Note = new QLabel(QStringLiteral("<FONT COLOR=#606060><small>У датчика Сагил максимальная мощность может "
                                                   "быть использована только при подключении внешней антенны к датчику"),
                                    this);
            Note->setTextFormat(Qt::RichText);
            Note->setAlignment(Qt::AlignJustify | Qt::AlignVCenter);
            Note->setWordWrap(true);
            Note->setContentsMargins(U / 4, U / 8, U / 4, 0);
            Options->addWidget(Note);
        }
        addSeparator();
    }
}

QString TSensParamWidget::optionsText(const QList<int> &Values, const QList<int> &Other) const
{
    const QList<QStringList> Table = SensorOptions(Sensor.Type);
    QStringList Parts;
    // A value missing from Other reads as -1 and so counts as changed. For sensor type 16 with
    // Values 2,1 and Other 0,1 the result is "Чувствительность: Средняя"; with the lists swapped
    // it is "Чувствительность: Сверхвысокая".
    for (int I = 0; I < Table.size() && I < Values.size(); ++I)
        if (Values.at(I) != Other.value(I, -1))
            Parts << Table.at(I).value(0) + QLatin1Char(' ') + optionItem(Table.at(I), Values.at(I));
    return Parts.join(QStringLiteral("; "));
}

QString TSensParamWidget::valueText(int I) const
{
    const QList<QStringList> Table = SensorOptions(Sensor.Type);
    if (I < 0 || I >= Table.size() || I >= Sensor.Options.size())
        return QString();
    const QString Item = optionItem(Table.at(I), Sensor.Options.at(I)).toHtmlEscaped();
    // The link target is the option's index, which OnSelLinkActivated turns back into a number.
    if (FormState == Shown && InBindingMode(Sensor))
        return QStringLiteral("<a href=%1 style=text-decoration:none;>").arg(I) + QStringLiteral("<FONT COLOR=#0000FF>")
            + Item + QStringLiteral("</a>");
    return QStringLiteral("<FONT COLOR=#808080>") + Item;
}

void TSensParamWidget::addOptionRow(int I, const QStringList &Option)
{
    const int U = ScreenParams->ControlPx();
    auto *Row = new QHBoxLayout;
    Row->setContentsMargins(U / 8, 0, U / 8, 0);
    Row->setSpacing(U / 4);
    auto *Caption = new QLabel(QStringLiteral("<FONT COLOR=#600000><I>") + Option.value(0), this);
    Caption->setTextFormat(Qt::RichText);
    Caption->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    Row->addWidget(Caption, kCaptionStretch, Qt::AlignLeft | Qt::AlignVCenter);
    auto *Value = new QLabel(valueText(I), this);
    Value->setTextFormat(Qt::RichText);
    // OnSelectFinish finds the label by this name to redraw one value without rebuilding the rows.
    Value->setProperty("PropParamName", QStringLiteral("P%1").arg(I));
    Value->setAccessibleName(Option.value(0));
    // Only a value that can be changed (a link) is a Tab stop.
    if (FormState == Shown && InBindingMode(Sensor))
        MakeKeyLink(Value);
    connect(Value, &QLabel::linkActivated, this, &TSensParamWidget::OnSelLinkActivated);
    Row->addWidget(Value, 0, Qt::AlignRight | Qt::AlignVCenter);
    Options->addLayout(Row);
}

void TSensParamWidget::addSeparator()
{
    auto *Line = new QFrame(this);
    Line->setFrameShape(QFrame::HLine);
    Line->setLineWidth(1);
    Line->setFixedHeight(ScreenParams->ControlPx() / 2);
    QPalette P = Line->palette();
    P.setColor(QPalette::WindowText, kSeparator);
    Line->setPalette(P);
    Options->addWidget(Line);
}

QWidget *TSensParamWidget::dialogParent()
{
    // The dialog and its shadow lie over the parent, so they can cover more than this form.
    return parentWidget() ? parentWidget() : this;
}

void TSensParamWidget::OnSelLinkActivated(QString link)
{
    bool Ok = false;
    const int I = link.toInt(&Ok, 10);
    const QList<QStringList> Table = SensorOptions(Sensor.Type);
    // A link acts only while no dialog is open and the values may be edited; the index is checked
    // against both lists, since either may be the shorter.
    if (!Ok || I < 0 || I >= Table.size() || I >= Sensor.Options.size() || SelectDialog || FormState != Shown
        || !InBindingMode(Sensor))
        return;
    if (Sound)
        Sound->Play(TSound::Switch);
    Editing = I;
    QWidget *Over = dialogParent();
    ShowScreenShadow(Over);
    const QStringList Option = Table.at(I);
    SelectDialog = new TSelectDialog(Over, Option.mid(1), Option.value(0));
    SelectDialog->SelectIndex(I < Sensor.Options.size() ? Sensor.Options.at(I) : -1);
    connect(SelectDialog, &TSelectDialog::SignFinish, this, &TSensParamWidget::OnSelectFinish);
    SelectDialog->show();
}

void TSensParamWidget::OnSelectFinish(bool ok, int val)
{
    HideScreenShadow();
    if (Sound)
        Sound->Play(TSound::Switch);
    if (ok && Editing >= 0) {
        while (Sensor.Options.size() <= Editing)
            Sensor.Options << 0;
        Sensor.Options[Editing] = val;
        if (auto *Value = qobject_cast<QLabel *>(FindParamWidget(Options, QStringLiteral("P%1").arg(Editing))))
            Value->setText(valueText(Editing));
    }
    Editing = -1;
}

void TSensParamWidget::OnSaveClick()
{
    if (FormState != Shown || !InBindingMode(Sensor))
        return;
    if (Sound)
        Sound->Play(TSound::Switch);
    Title->setText(QStringLiteral("<U><FONT COLOR=#00A000>Зона ") + Zone + QStringLiteral("<FONT COLOR=BLACK></U><BR>")
                   + QStringLiteral("Запись параметров в датчик..."));
    // Writing is set before the rebuild, so the rows turn into plain grey text and cannot be
    // edited during the write.
    FormState = Writing;
    SaveButton->hide();
    rebuildOptions();
    RunWaiter(Waiter, true);
    QString Cmd = kWriteCmd + QLatin1Char(' ') + Zone;
    // Every option is sent, changed or not: zone 5 with options 2 and 1 gives "MA 5,2,1".
    for (const int V : qAsConst(Sensor.Options))
        Cmd += QLatin1Char(',') + QString::number(V);
    TCmdData C(Cmd);
    C.Number = kWriteMode;
    emit SignSendCmd(C);
    // What changes is what the installer chose over what the sensor reported.
    TParamChange Change;
    Change.Cmd = ChangeName::SensorOptions(Zone);
    Change.NewValue = optionsText(Sensor.Options, Reported);
    Change.OldValue = optionsText(Reported, Sensor.Options);
    Change.OldKnown = true;
    // If the values equal the reported ones, the write still goes out but no change is announced.
    if (!Change.NewValue.isEmpty())
        emit SignChangeSent(C, {Change});
}
