/*
 * Runs the cycle that binds a key, card, fob or radio sensor to a user or zone. Start turns the
 * parameter code into a mode, and startDetection sends that mode's command and waits. OnCmdResult
 * ignores polls until one parses as a detection, then shows it with the two buttons. Skipping
 * returns to waiting; saving sends the store command, announces the changed rows and leaves.
 * Waiting gates incoming polls and Detected gates saving, and at most one of them is set once a
 * step is complete.
 */
#include "forms/WaitLinkWiget.h"

#include "forms/FormPieces.h"
#include "model/Catalogues.h"
#include "model/MonitoringReplies.h"
#include "ui/KeyFocus.h"
#include "ui/ScreenParams.h"
#include "ui/Sound.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kPollCmd = QStringLiteral("GR");
const QString kHeading = QStringLiteral("<U><FONT COLOR=#00A000>");
const QString kPromptColour = QStringLiteral("<FONT COLOR=#000080>");
const QString kIdColour = QStringLiteral("<FONT COLOR=#0000A0>");
const QString kIdEnd = QStringLiteral("<FONT COLOR=BLACK>");
const QString kWarningColour = QStringLiteral("<BR><FONT COLOR=#600000>");

struct TModeInfo {
    const char *Code;
    int Mode;
    const char *Cmd;
};
// Searched in both directions: Start goes from code to mode, detectionCmd from mode to command. A
// new row also needs its own case in the title switch of Start and in prompt(), which otherwise
// leave the text empty.
const TModeInfo kModes[] = {
    {"UKF", WaitKey, "MK"},
    {"UTS", WaitFob, "MT"},
    {"ZSN", WaitRadioSensor, "MR"},
};

// Number "0" stands for the installer and is shown without a number; any other text is shown as a
// user's number.
QString holderText(const QString &Number)
{
    return Number == QLatin1String("0") ? QStringLiteral("установщика") : QStringLiteral("пользователя ") + Number;
}

// Builds rich text for the label, so the device's Id is escaped before it is put between the
// colour tags. Any kind other than "D", "W" or "T" is described as a radio sensor, whose Id is
// read as a decimal number.
QString detectionLine(const TDetection &D)
{
    const QString Id = D.Id.toHtmlEscaped();
    if (D.Kind == QLatin1String("D"))
        return QStringLiteral("Обнаружен ключ 1-Wire ") + kIdColour + Id + kIdEnd;
    if (D.Kind == QLatin1String("W"))
        return QStringLiteral("Обнаружена карта Wiegand ") + kIdColour + Id + kIdEnd;
    if (D.Kind == QLatin1String("T"))
        return QStringLiteral("Обнаружен брелок ") + kIdColour + Id + kIdEnd;
    return QStringLiteral("Обнаружен радиодатчик ") + RadioSensorName(D.SensorType) + QLatin1Char(' ') + kIdColour
        + SensorSerialText(D.Id.toUInt()) + kIdEnd;
}

// Each text names the holder twice through %1, and a single arg() call fills both places. The last
// text speaks of a zone, since sensors belong to zones and not to users.
QString warningText(const TDetection &D)
{
    const QString &O = D.Owner;
    if (D.Kind == QLatin1String("D"))
        return QStringLiteral("Данный ключ используется пользователем %1. Если Вы сейчас сохраните этот ключ, "
                              "у пользователя %1 он будет стерт").arg(O);
    if (D.Kind == QLatin1String("W"))
        return QStringLiteral("Данная карта используется пользователем %1. Если Вы сейчас сохраните эту карту, "
                              "у пользователя %1 она будет стерта").arg(O);
    if (D.Kind == QLatin1String("T"))
        return QStringLiteral("Данный брелок используется пользователем %1. Если Вы сейчас сохраните этот брелок, "
                              "у пользователя %1 он будет стерт").arg(O);
    return QStringLiteral("Данный датчик используется в зоне %1. Если Вы сейчас сохраните этот датчик, "
                          "в зоне %1 он будет стерт").arg(O);
}

TParamChange rowChange(const QString &Cmd, const QString &Value)
{
    TParamChange C;
    C.Cmd = Cmd;
    C.NewValue = Value;
    return C;
}
} // namespace

TWaitLinkWiget::TWaitLinkWiget(QWidget *parent)
    : QWidget(parent), Title(MakeFormLabel(this)), Prompt(MakeFormLabel(this)), Waiter(MakeWaiter(this)),
      SkipButton(MakeFormButton(QStringLiteral("Продолжить поиск"), this)),
      SaveButton(MakeFormButton(QStringLiteral("Сохранить"), this))
{
    PrepareForm(this, QStringLiteral("WaitLinkWidget"));
    const int U = ScreenParams->ControlPx();
    QVBoxLayout *Box = MakeFormLayout(this);
    Box->addWidget(Title, 0, Qt::AlignTop | Qt::AlignJustify);
    Box->addSpacing(U / 4);
    Box->addWidget(Prompt, 0, Qt::AlignHCenter | Qt::AlignTop);
    Box->addSpacing(U / 4);
    Box->addWidget(Waiter, 0, Qt::AlignHCenter);
    Box->addSpacing(U / 4);
    // Side by side they look as one pair: the wider text sets both widths.
    const int ButtonWidth = qMax(SkipButton->width(), SaveButton->width());
    // Both widths are fixed only after the larger one was measured; fixing one earlier would
    // change what is compared.
    SkipButton->setFixedWidth(ButtonWidth);
    SaveButton->setFixedWidth(ButtonWidth);
    auto *Row = new QHBoxLayout;
    Row->setContentsMargins(U / 4, U / 4, U / 4, 0);
    Row->setSpacing(U / 4);
    Row->addWidget(SkipButton, 0, Qt::AlignHCenter);
    Row->addWidget(SaveButton, 0, Qt::AlignHCenter);
    Box->addLayout(Row);
    Box->addStretch();

    connect(SkipButton, &QPushButton::clicked, this, &TWaitLinkWiget::OnSkipClick);
    connect(SaveButton, &QPushButton::clicked, this, &TWaitLinkWiget::OnSaveClick);
}

// Start("UKF", "5") selects WaitKey, makes detectionCmd return "MK", and a later save changes the
// row "UKF-5".
void TWaitLinkWiget::Start(QString USBCm, QString Number)
{
    ParamCode = USBCm;
    NumberText = Number;
    for (const TModeInfo &M : kModes) {
        if (USBCm == QLatin1String(M.Code))
            Mode = M.Mode;
    }
    switch (Mode) {
    case WaitKey:
        Title->setText(kHeading + QStringLiteral("Привязка электронного ключа ") + holderText(Number) + QLatin1Char('.'));
        break;
    case WaitFob:
        Title->setText(kHeading + QStringLiteral("Привязка брелока ") + holderText(Number) + QLatin1Char('.'));
        break;
    case WaitRadioSensor:
        Title->setText(kHeading + QStringLiteral("Привязка радиодатчика к зоне ") + Number);
        break;
    default:
        // No detection belongs to the code: no title of an earlier binding stays on show.
        Title->clear();
        break;
    }
    Title->setFixedWidth(FormWidth(this));
    startDetection();
}

QString TWaitLinkWiget::prompt() const
{
    switch (Mode) {
    case WaitKey:
        return kPromptColour + QStringLiteral("Коснитесь ключом контактора или приложите карту к считывателю...");
    case WaitFob:
        return kPromptColour + QStringLiteral("Нажмите любую кнопку брелока...");
    case WaitRadioSensor:
        return kPromptColour + QStringLiteral("Вызовите срабатывание датчика. Датчик должен находиться в режиме "
                                              "привязки (джампер установлен)...");
    default:
        return QString();
    }
}

// An empty result means the mode has no command, and startDetection then sends nothing.
QString TWaitLinkWiget::detectionCmd() const
{
    for (const TModeInfo &M : kModes) {
        if (M.Mode == Mode)
            return QLatin1String(M.Cmd);
    }
    return QString();
}

// Shared by Start and the skip button, so it forgets the previous detection's owner and value
// before waiting again.
void TWaitLinkWiget::startDetection()
{
    // The buttons go while it waits; the keys stay on the form (Escape takes it back).
    const bool Held = HoldsFocus(this);
    SkipButton->hide();
    SaveButton->hide();
    // Held was read before the buttons were hidden, because hiding a focused button makes Qt move
    // the focus away from it.
    if (Held)
        setFocus(Qt::OtherFocusReason);
    Owner.clear();
    BoundValue.clear();
    RunWaiter(Waiter, true);
    Prompt->setText(prompt());
    Prompt->setFixedWidth(FormWidth(this));
    // Both flags are set before the command is emitted, so that an answer arriving during the emit
    // finds the form already waiting.
    Waiting = true;
    Detected = false;
    // A code no detection belongs to puts the device in no mode.
    const QString Cmd = detectionCmd();
    if (Cmd.isEmpty())
        return;
    TCmdData C(Cmd);
    // The command carries the mode as its Number, the same field OnCmdResult compares with Mode in
    // a poll.
    C.Number = Mode;
    emit SignSendCmd(C);
}

// Failed, empty or unparsable polls change nothing, so the form simply goes on waiting for the
// next one.
void TWaitLinkWiget::OnCmdResult(TCmdData C)
{
    // A poll of another mode is a late reply of a detection left before.
    if (C.Cmd != kPollCmd || C.Number != Mode || C.Error != 0 || C.Answer.isEmpty() || !Waiting)
        return;
    TDetection D;
    if (!ParseDetection(C.Answer, D))
        return;
    Owner = D.Owner;
    // A zone holds its sensor's serial number; a key or fob row only that one is bound.
    BoundValue = Mode == WaitRadioSensor ? D.Id : QStringLiteral("1");
    QString Text = kPromptColour + detectionLine(D);
    // OnSaveClick repeats this test with the same Owner and NumberText, so the warning appears
    // exactly when the save will also clear the other holder's row.
    if (IsOtherHolder(Owner, NumberText))
        Text += kWarningColour + warningText(D);
    Prompt->setText(Text);
    // The buttons must be visible before the focus is moved, as a hidden one cannot take the keys.
    SkipButton->show();
    SaveButton->show();
    // The keys go on from the waiting form to the first button.
    if (hasFocus())
        FocusFirstControl(this);
    RunWaiter(Waiter, false);
    if (Sound)
        Sound->Play(TSound::Event);
    // From here further polls are ignored, so a second key touched meanwhile cannot replace the
    // one on show; only a new detection reopens the wait.
    Waiting = false;
    Detected = true;
}

void TWaitLinkWiget::OnSkipClick()
{
    if (Sound)
        Sound->Play(TSound::Switch);
    startDetection();
}

void TWaitLinkWiget::OnSaveClick()
{
    // Only what was detected is stored: a late click after leaving binds nothing.
    if (!Detected)
        return;
    // Cleared before anything is emitted, so a second click cannot send the store command twice.
    Detected = false;
    TCmdData Save(QStringLiteral("GS"));
    // Only the user or zone number goes along; the detected Id is not part of this command.
    Save.Value = NumberText;
    emit SignSendCmd(Save);
    if (Sound)
        Sound->Play(TSound::Switch);
    // The previous holder loses it, this user or zone has it, once the device says so.
    QList<TParamChange> Changes;
    // With code "UKF", owner "05" and number "12", the changes are "UKF-5" to "0" and then
    // "UKF-12" to "1". Going through toUInt drops the owner's leading zeros, so the text matches a
    // plain row number.
    if (IsOtherHolder(Owner, NumberText))
        Changes << rowChange(ParamCode + QLatin1Char('-') + QString::number(Owner.toUInt()), QStringLiteral("0"));
    Changes << rowChange(ParamCode + QLatin1Char('-') + NumberText, BoundValue);
    emit SignChangeSent(Save, Changes);
    emit SignBack();
}

// The flags drop before "MS" is emitted, so a poll arriving during the emit is ignored and a late
// save click does nothing. BoundValue may stay, since it is used only while Detected is set and
// startDetection empties it first.
void TWaitLinkWiget::Stop()
{
    Waiting = false;
    Detected = false;
    RunWaiter(Waiter, false);
    Mode = 0;
    NumberText.clear();
    ParamCode.clear();
    Owner.clear();
    emit SignSendCmd(TCmdData(QStringLiteral("MS")));
}
