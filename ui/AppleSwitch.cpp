/*
 * A check box whose text follows its state. Any change, by hand or through SetOn, arrives as
 * stateChanged and renews the text. The sound hangs on clicked, which setting the state from code
 * does not emit, so SetOn is silent.
 */
#include "ui/AppleSwitch.h"

#include "ui/Sound.h"

#include <QPalette>

namespace {
const QColor kTextColour(0x00, 0x00, 0xFF);
}

TAppleSwitch::TAppleSwitch(QWidget *Parent, const QStringList &Texts) : QCheckBox(Parent)
{
    if (Texts.size() >= 2) {
        OffText = Texts.at(0);
        OnText = Texts.at(1);
    }

    QPalette Pal = palette();
    Pal.setColor(QPalette::All, QPalette::WindowText, kTextColour);
    setPalette(Pal);
    // The text stands left of the indicator.
    setLayoutDirection(Qt::RightToLeft);

    connect(this, &QCheckBox::stateChanged, this, &TAppleSwitch::OnStateChanged);
    connect(this, &QCheckBox::clicked, this, QOverload<bool>::of(&TAppleSwitch::OnClicked));
    // No stateChanged comes for the initial state, so the first text is set here.
    ShowStateText();
}

void TAppleSwitch::SetOn(bool On)
{
    setCheckState(On ? Qt::Checked : Qt::Unchecked);
}

bool TAppleSwitch::IsOn() const
{
    return checkState() == Qt::Checked;
}

void TAppleSwitch::OnStateChanged(int)
{
    ShowStateText();
}

void TAppleSwitch::OnClicked(bool)
{
    OnClicked();
}

void TAppleSwitch::OnClicked()
{
    if (Sound)
        Sound->Play(TSound::Switch);
}

void TAppleSwitch::ShowStateText()
{
    setText(IsOn() ? OnText : OffText);
}
