/*
 * Turns one set of feel values into the properties of a widget's QScroller. The current properties
 * are copied, changed and written back in one go, so a metric left out keeps the value the
 * scroller already had.
 */
#include "ui/KineticScroll.h"

#include <QScroller>
#include <QScrollerProperties>
#include <QVariant>
#include <QWidget>

void TKineticScroll::Apply(QWidget *Target) const
{
    QScroller::grabGesture(Target, QScroller::TouchGesture);
    QScroller *Scroller = QScroller::scroller(Target);
    QScrollerProperties P = Scroller->scrollerProperties();
    const QVariant Off = QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff);
    P.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy, Off);
    if (!VerticalOvershoot)
        P.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy, Off);
    P.setScrollMetric(QScrollerProperties::MousePressEventDelay, PressDelaySec);
    P.setScrollMetric(QScrollerProperties::DragStartDistance, DragStartMetres);
    P.setScrollMetric(QScrollerProperties::AxisLockThreshold, AxisLock);
    // Zero counts as given and is set; only a negative value skips the metric, so a DragResistance
    // of -1 leaves it alone while 0 overrides it.
    const auto setIfGiven = [&P](QScrollerProperties::ScrollMetric M, double V) {
        if (V >= 0)
            P.setScrollMetric(M, V);
    };
    setIfGiven(QScrollerProperties::OvershootDragResistanceFactor, DragResistance);
    setIfGiven(QScrollerProperties::OvershootDragDistanceFactor, OvershootDragDistance);
    setIfGiven(QScrollerProperties::MaximumVelocity, MaxVelocity);
    setIfGiven(QScrollerProperties::MaximumClickThroughVelocity, ClickThroughVelocity);
    Scroller->setScrollerProperties(P);
}
