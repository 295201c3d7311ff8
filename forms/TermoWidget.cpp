/*
 * Asks the device for its temperature sensors, offers the free ones as radio buttons and writes
 * the chosen code into a parameter. Start sends the list command and sets Pending, which lets
 * OnCmdResult take one reply; that reply fills Codes and the buttons together. Each button keeps
 * its position in Codes, so selection and saving both go through that index. Stop drops all of
 * this, and a reply that comes after it is ignored.
 */
#include "forms/TermoWidget.h"

#include "forms/FormPieces.h"
#include "model/Catalogues.h"
#include "model/DvcParamsModel.h"
#include "model/MonitoringReplies.h"
#include "ui/KeyFocus.h"
#include "ui/ScreenParams.h"
#include "ui/Sound.h"
#include "ui/WidgetHelpers.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVariant>
#include <QVBoxLayout>

namespace {
const QString kListCmd = QStringLiteral("TS");
const QString kMessageColour = QStringLiteral("<FONT COLOR=#000070>");
const char *const kSelectIdxProp = "PropSelectIdx";
constexpr double kRadioHeightShare = 0.57;
} // namespace

TTermoWidget::TTermoWidget(QWidget *parent)
    : QWidget(parent), Title(MakeFormLabel(this)), Message(MakeFormLabel(this)), Radios(new QVBoxLayout),
      BindButton(MakeFormButton(QStringLiteral("Привязать"), this))
{
    PrepareForm(this, QStringLiteral("TTermoWidget"));
    const int U = ScreenParams->ControlPx();
    QVBoxLayout *Box = MakeFormLayout(this);
    Box->addWidget(Title, 0, Qt::AlignTop | Qt::AlignJustify);
    Box->addWidget(Message, 0, Qt::AlignTop | Qt::AlignJustify);
    Radios->setContentsMargins(U, 0, U, 0);
    Radios->setSpacing(0);
    Box->addLayout(Radios);
    Box->addSpacing(U / 4);
    Box->addWidget(BindButton, 0, Qt::AlignHCenter);
    Box->addStretch();
    BindButton->setEnabled(false);
    connect(BindButton, &QPushButton::clicked, this, &TTermoWidget::OnSaveClick);
}

void TTermoWidget::Start(QString Number)
{
    this->Number = Number;
    Codes.clear();
    ClearLayout(Radios);
    Title->setText(QStringLiteral("<U><FONT COLOR=#00A000>Привязка термодатчика ") + Number
                   + QStringLiteral("<FONT COLOR=BLACK></U><BR>"));
    Message->setText(kMessageColour + QStringLiteral("Опрос подключенных термодатчиков..."));
    Title->setFixedWidth(FormWidth(this));
    Message->setFixedWidth(FormWidth(this));
    BindButton->setEnabled(false);
    // Set before the command goes out, so that a reply delivered during the emit is still
    // accepted.
    Pending = true;
    emit SignSendCmd(TCmdData(kListCmd));
}

void TTermoWidget::Stop()
{
    Pending = false;
    Number.clear();
    Codes.clear();
    Title->clear();
    Message->clear();
    ClearLayout(Radios);
    BindButton->setEnabled(false);
}

void TTermoWidget::OnCmdResult(TCmdData C)
{
    if (C.Cmd != kListCmd || !Pending)
        return;
    // Cleared before the error check: a failed reply ends the wait as well, and another attempt
    // needs a new Start.
    Pending = false;
    if (C.Error != 0) {
        Message->setText(QStringLiteral("<FONT COLOR=#C00000>") + ErrorText(uint(C.Error)));
        return;
    }
    ClearLayout(Radios);
    Codes = UnboundThermoCodes(C.Answer);
    const int Height = TScreenParams::Scaled(ScreenParams->Unit, kRadioHeightShare);
    for (int I = 0; I < Codes.size(); ++I) {
        // The number is parsed only to build the shown name; saving uses the original text from
        // Codes.
        auto *Radio = new QRadioButton(ThermoSensorName(Codes.at(I).toULongLong()), this);
        Radio->setFixedHeight(Height);
        // The third sensor gets 2, and saving it then reads Codes.at(2).
        Radio->setProperty(kSelectIdxProp, I);
        Radio->setAccessibleName(Radio->text());
        connect(Radio, &QRadioButton::clicked, this, &TTermoWidget::OnClicked);
        Radios->addWidget(Radio);
    }
    Message->setText(kMessageColour + (Codes.isEmpty() ? QStringLiteral("Непривязанных термодатчиков не обнаружено")
                                                       : QStringLiteral("Обнаруженные датчики:")));
    // The sensors come after "Привязать" was made: Tab goes through them first, and the
    // keys move on to the first of them from the waiting form.
    ChainTabOrder(this);
    // Focus moves only if the form itself holds it, so a control the user is on elsewhere keeps
    // the keys.
    if (hasFocus())
        FocusFirstControl(this);
}

// Finds the checked button by walking the layout and returns its stored index, or -1 when none is
// checked. Layout items that are not radio buttons are passed over.
int TTermoWidget::selectedIndex() const
{
    for (int I = 0; I < Radios->count(); ++I) {
        auto *Radio = qobject_cast<QRadioButton *>(Radios->itemAt(I)->widget());
        if (Radio && Radio->isChecked())
            return Radio->property(kSelectIdxProp).toInt();
    }
    return -1;
}

void TTermoWidget::OnClicked(bool)
{
    const int I = selectedIndex();
    BindButton->setEnabled(I >= 0 && I < Codes.size());
}

void TTermoWidget::OnSaveClick()
{
    const int I = selectedIndex();
    // The slot is public, so it repeats the range check instead of relying on the button being
    // disabled.
    if (I < 0 || I >= Codes.size() || !DvcParamsModel)
        return;
    // For Number "3" the parameter written is "TMC-3".
    DvcParamsModel->SetParamValueByCmd(QStringLiteral("TMC-") + Number, Codes.at(I));
    if (Sound)
        Sound->Play(TSound::Switch);
    emit SignBack();
}
