/*
 * Delays the news of a lost device with a single-shot timer whose timeout is SignGone itself, so
 * stopping the timer in time suppresses the signal.
 */
#include "link/DeviceWatch.h"

#include <QTimer>

TDeviceWatch::TDeviceWatch(QObject *Parent)
    : QObject(Parent), Away(new QTimer(this))
{
    Away->setSingleShot(true);
    Away->setInterval(kReturnMs);
    connect(Away, &QTimer::timeout, this, &TDeviceWatch::SignGone);
}

void TDeviceWatch::Watch(const TDvcSelInfo &DI)
{
    // A countdown still running belongs to the device watched before.
    Away->stop();
    DvcType = DI.DvcType;
    Number = DI.Number;
}

void TDeviceWatch::Stop()
{
    Watch(TDvcSelInfo());
}

void TDeviceWatch::OnAddDevice(TDvcSelInfo DI)
{
    if (DvcType == DvcModel::None || DI.DvcType != DvcType || DI.Number != Number)
        return;
    // Repeated gone announcements do not restart a running countdown, so they cannot postpone
    // SignGone.
    if (DI.State == DvcPresence::Found)
        Away->stop();
    else if (DI.State == DvcPresence::Gone && !Away->isActive())
        Away->start();
}
