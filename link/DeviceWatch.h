#pragma once

#include "link/DvcSelInfo.h"

#include <QObject>

class QTimer;

/// Tells a device that is gone from one that was away for a moment. A link announces its
/// device gone whenever an exchange fails so that it must open the port afresh (a reply too
/// long or too slow to read), and finds it again on its next probe if it is still there;
/// only a device not found again within kReturnMs is gone.
class TDeviceWatch : public QObject {
    Q_OBJECT
public:
    /// As long as finding a device at all may take: a few probes of the link.
    static constexpr int kReturnMs = 8000;

    explicit TDeviceWatch(QObject *Parent = nullptr);

    /// The device of the session from now on (by model and serial number).
    void Watch(const TDvcSelInfo &DI);
    /// No device watched any more.
    void Stop();

signals:
    /// Not found again within kReturnMs of being announced gone.
    void SignGone();

public slots:
    /// A link's announcement of a device, found or gone.
    void OnAddDevice(TDvcSelInfo DI);

private:
    QTimer *Away;
    qint32 DvcType = DvcModel::None;
    QString Number;
};
