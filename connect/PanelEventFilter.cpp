/*
 * Returning true keeps the press from the watched widget; false lets other events continue.
 */
#include "connect/PanelEventFilter.h"

#include <QEvent>
#include <QWidget>

bool TPanelEventFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWidgetType() || event->type() != QEvent::MouseButtonPress)
        return false;
    emit SignIconStateClick();
    return true;
}
