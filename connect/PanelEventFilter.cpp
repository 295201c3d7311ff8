#include "connect/PanelEventFilter.h"

#include "ui/KeyFocus.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace {

bool isPressKey(const QEvent *E)
{
    return E->type() == QEvent::KeyPress && IsActivateKey(static_cast<const QKeyEvent *>(E));
}

} // namespace

bool TPanelEventFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWidgetType() || (event->type() != QEvent::MouseButtonPress && !isPressKey(event)))
        return false;
    emit SignIconStateClick();
    return true;
}
