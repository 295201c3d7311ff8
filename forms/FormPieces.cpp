/*
 * Builds the common parts of the forms, so that they share one background, one set of margins and
 * sizes derived from ScreenParams, which must be set before the sizing functions are called. The
 * widgets are made as children of the form passed in, which therefore owns them. MakeWaiter
 * returns its animation as a plain label, and RunWaiter finds the real type again.
 */
#include "forms/FormPieces.h"

#include "ui/FrameAnimation.h"
#include "ui/ScreenParams.h"
#include "ui/WidgetHelpers.h"

#include <QColor>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QColor kFormBackground(255, 244, 255);
constexpr double kButtonWidthShare = 0.42;
constexpr double kWaiterShare = 1 / 2.5;
constexpr double kWaiterAspect = 1.4;
} // namespace

void PrepareForm(QWidget *Form, const QString &Name)
{
    Form->setObjectName(Name);
    Form->setAttribute(Qt::WA_ContentsMarginsRespectsSafeArea, false);
    SetBackgroundColour(Form, kFormBackground);
}

QVBoxLayout *MakeFormLayout(QWidget *Form)
{
    const int U = ScreenParams->ControlPx();
    auto *Box = new QVBoxLayout(Form);
    Box->setContentsMargins(0, U / 4, 0, 0);
    Box->setSpacing(0);
    return Box;
}

QLabel *MakeFormLabel(QWidget *Form)
{
    const int U = ScreenParams->ControlPx();
    auto *L = new QLabel(Form);
    L->setTextFormat(Qt::RichText);
    L->setWordWrap(true);
    L->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    L->setContentsMargins(U / 8, U / 8, U / 8, 0);
    return L;
}

QLabel *MakeWaiter(QWidget *Form)
{
    // In a window 400 wide the height is 400 / 2.5 = 160 and the width 160 * 1.4 = 224.
    const int m = TScreenParams::Scaled(ScreenParams->WinSize.width(), kWaiterShare);
    auto *L = new TFrameAnimation(QStringLiteral(":/Resource/Images/WaiterUOO.gif"),
                                  QSize(TScreenParams::Scaled(m, kWaiterAspect), m), Form);
    L->setAlignment(Qt::AlignCenter);
    L->hide();
    return L;
}

void RunWaiter(QLabel *Waiter, bool On)
{
    auto *Animation = qobject_cast<TFrameAnimation *>(Waiter);
    if (!On) {
        if (Animation)
            Animation->Stop();
        Waiter->hide();
        return;
    }
    Waiter->show();
    if (Animation)
        Animation->Start();
}

QPushButton *MakeFormButton(const QString &Text, QWidget *Form)
{
    const TScreenParams &SP = *ScreenParams;
    auto *B = new QPushButton(Text, Form);
    B->setFixedHeight(SP.ControlPx());
    // A longer text than the share holds ("Продолжить поиск" in a large font) widens it.
    B->ensurePolished();
    // Once polished, the button has its style sheet font when the hint is taken. In a window 400
    // wide the share is 168, so a hint of 210 wins and one of 150 does not.
    B->setFixedWidth(qMax(TScreenParams::Scaled(SP.WinSize.width(), kButtonWidthShare), B->sizeHint().width()));
    B->setAccessibleName(Text);
    return B;
}

int FormWidth(const QWidget *Form)
{
    return Form->isVisible() ? Form->width() : ScreenParams->WinSize.width();
}
