#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>

/// Waits, running the main thread's events, until Done holds or Ms have passed.
inline bool SpinUntil(const std::function<bool()> &Done, int Ms = 10000)
{
    QElapsedTimer Clock;
    Clock.start();
    // The tick only bounds each wait, so that the deadline is seen; a result wakes it.
    QTimer Tick;
    Tick.start(50);
    while (!Done()) {
        if (Clock.hasExpired(Ms))
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}
