#include "connect/PanelEventFilter.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace {

bool isPressKey(const QEvent *E)
{
    if (E->type() != QEvent::KeyPress)
        return false;
    const auto *K = static_cast<const QKeyEvent *>(E);
    if ((K->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    return K->key() == Qt::Key_Return || K->key() == Qt::Key_Enter || K->key() == Qt::Key_Space;
}

} // namespace

bool TPanelEventFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWidgetType() || (event->type() != QEvent::MouseButtonPress && !isPressKey(event)))
        return false;
    emit SignIconStateClick();
    return true;
}
