#pragma once

#include <QObject>

class QCoreApplication;

/// What the keys do for every screen at once, on the whole application: Return or Enter
/// presses the focused button, Return, Enter or Space opens the link of a focused link label
/// (`MakeKeyLink`) as a tap on it does, and Escape or Alt+Left inside a card goes to the card
/// itself. Made once at start-up; it watches the application until it goes.
class TKeyboardUse : public QObject
{
    Q_OBJECT

public:
    explicit TKeyboardUse(QCoreApplication *App);

protected:
    bool eventFilter(QObject *Watched, QEvent *E) override;
};
