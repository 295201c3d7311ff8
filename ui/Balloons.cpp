/*
 * Shows and removes the message balloon and the screen shadow through one global pointer each: a
 * new balloon replaces the old one, while a second shadow is refused.
 */
#include "ui/Balloons.h"

#include "ui/BalloonTip.h"
#include "ui/ScreenShadow.h"

#include <QIcon>
#include <QString>

void ShowBalloon(const QIcon &Icon, const QString &Title, const QString &Text, Qt::Alignment Flags,
                 int TimeMs, QWidget *Parent)
{
    HideBalloon();
    if (Title.isEmpty() && Text.isEmpty())
        return;
    // A balloon lies over a window; without one there is nowhere to show it.
    if (Parent == nullptr)
        return;
    BalloonTip = new TBalloonTip(Icon, Title, Text, Flags, TimeMs, Parent);
}

void HideBalloon()
{
    if (BalloonTip == nullptr)
        return;
    TBalloonTip *Old = BalloonTip;
    // Cleared before the hide and the delete, so whatever these two set off already finds no
    // balloon showing.
    BalloonTip = nullptr;
    Old->hide();
    delete Old;
}

void ShowScreenShadow(QWidget *W)
{
    if (ScreenShadow != nullptr || W == nullptr)
        return;
    ScreenShadow = new TScreenShadow(W);
}

void HideScreenShadow()
{
    delete ScreenShadow;
}
