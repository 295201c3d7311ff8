#pragma once

#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <functional>

/// Runs the event loop until the condition holds or the time is up; true when it holds.
/// QTest::qWaitFor sleeps between its rounds, which a whole-device read of thousands of
/// commands, one round each, cannot afford.
inline bool WaitInEventLoop(const std::function<bool()> &Done, int Ms)
{
    if (Done())
        return true;
    QEventLoop Loop;
    QTimer Check;
    QObject::connect(&Check, &QTimer::timeout, &Loop, [&] {
        if (Done())
            Loop.quit();
    });
    QTimer::singleShot(Ms, &Loop, &QEventLoop::quit);
    constexpr int kCheckMs = 5;
    Check.start(kCheckMs);
    Loop.exec();
    return Done();
}
