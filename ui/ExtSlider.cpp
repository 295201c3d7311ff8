/*
 * Joins a slider to a label that repeats its position: the constructor fills the label itself, and
 * later changes pass through OnValueChanged(), which rewrites the label and plays a tick if there
 * is a sound object.
 */
#include "ui/ExtSlider.h"

#include "ui/ScreenParams.h"
#include "ui/Sound.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>

TExtSlider::TExtSlider(QWidget *Parent, int Start, int Minimum, int Maximum, bool ZeroAsNone)
    : QWidget(Parent), Label(new QLabel(this)), Slider(new QSlider(Qt::Horizontal, this)),
      ZeroAsNone(ZeroAsNone)
{
    Slider->setRange(Minimum, Maximum);
    Slider->setSingleStep(1);
    Slider->setPageStep(1);
    Slider->setTickPosition(QSlider::TicksAbove);
    // Comes after the range because the slider clamps to it: with 0 to 10 a Start of 12 becomes
    // 10, and the label is filled from that clamped value.
    Slider->setValue(Start);

    auto *Layout = new QHBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(ScreenParams->ControlPx() / 4);
    Layout->addWidget(Label, 0, Qt::AlignLeft | Qt::AlignVCenter);
    Layout->addWidget(Slider, 0, Qt::AlignRight | Qt::AlignVCenter);

    ShowValue(Slider->value());
    // Connected after the initial value, so that building the editor makes no sound.
    connect(Slider, &QSlider::valueChanged, this, &TExtSlider::OnValueChanged);
}

int TExtSlider::Value() const
{
    return Slider->value();
}

void TExtSlider::OnValueChanged(int value)
{
    ShowValue(value);
    if (Sound)
        Sound->Play(TSound::Tick);
}

void TExtSlider::ShowValue(int Position)
{
    const QString Shown = ZeroAsNone && Position == 0 ? QStringLiteral("Нет") : QString::number(Position);
    Label->setText(QStringLiteral("<FONT COLOR=#0000FF>") + Shown);
}
