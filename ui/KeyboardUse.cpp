#include "ui/KeyboardUse.h"

#include "ui/KeyFocus.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace {

bool isPressKey(const QKeyEvent *E)
{
    const Qt::KeyboardModifiers Mods = E->modifiers() & ~Qt::KeypadModifier;
    return Mods == Qt::NoModifier && (E->key() == Qt::Key_Return || E->key() == Qt::Key_Enter);
}

/// A button pressed by Return: push and tool buttons; a switch or a radio button keeps
/// Space (Return would be taken for "done" there).
bool isPushButton(QObject *O)
{
    return qobject_cast<QPushButton *>(O) || qobject_cast<QToolButton *>(O);
}

/// The card (a dialog inside its parent's window) the widget is in, if any.
QDialog *cardOf(QObject *O)
{
    for (auto *W = qobject_cast<QWidget *>(O); W && !W->isWindow(); W = W->parentWidget())
        if (auto *D = qobject_cast<QDialog *>(W))
            return D;
    return nullptr;
}

} // namespace

TKeyboardUse::TKeyboardUse(QCoreApplication *App) : QObject(App)
{
    if (App)
        App->installEventFilter(this);
}

bool TKeyboardUse::eventFilter(QObject *Watched, QEvent *E)
{
    if (E->type() != QEvent::KeyPress || Watched != QApplication::focusWidget())
        return false;
    const auto *Key = static_cast<QKeyEvent *>(E);
    // The back keys in a card are the card's: a button inside would take Alt+Left for a move
    // of the focus.
    if (IsBackKey(Key)) {
        QDialog *Card = cardOf(Watched);
        if (Card == nullptr || Card == Watched)
            return false;
        QCoreApplication::sendEvent(Card, E);
        return true;
    }
    if (isPushButton(Watched) && isPressKey(Key)) {
        auto *Button = static_cast<QAbstractButton *>(Watched);
        if (Button->isEnabled())
            Button->click();
        return true;
    }
    auto *Label = qobject_cast<QLabel *>(Watched);
    if (Label && IsKeyLink(Label) && (isPressKey(Key) || (Key->key() == Qt::Key_Space && Key->modifiers() == Qt::NoModifier))) {
        const QString Target = FirstLinkTarget(Label->text());
        if (!Target.isEmpty())
            emit Label->linkActivated(Target);
        return true;
    }
    return false;
}
