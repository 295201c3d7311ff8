#pragma once

#include <Qt>

class QIcon;
class QString;
class QWidget;

/// Replaces the balloon showing, if any, with a new one over the parent. With both title and
/// text empty only the old one goes. A negative time means the default time.
void ShowBalloon(const QIcon &Icon, const QString &Title, const QString &Text, Qt::Alignment Flags,
                 int TimeMs, QWidget *Parent);
/// Removes the balloon showing, if any.
void HideBalloon();

/// Dims the whole widget, unless a screen shadow is already up.
void ShowScreenShadow(QWidget *W);
/// Removes the screen shadow, if any.
void HideScreenShadow();
