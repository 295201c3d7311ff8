#pragma once

#include "tools/devsim/SimDevice.h"

#include <QObject>
#include <QTimer>

#include <memory>

/// What the demo's device reports on its own. `MakeDevice` gives a simulated device of one
/// model with a lived-in store (a journal, modules up, access points, thermo and radio
/// sensors); while the program holds that device in a monitoring mode, this object now
/// and then gives it what a device in the field would report: a key touch, a fob press, a
/// sensor trip, a sensor's status, fresh signal levels of the networks, and new journal
/// records. It watches only the device, never the program.
class TDemoEvents : public QObject
{
    Q_OBJECT

public:
    static constexpr int kTickMs = 1500; ///< how often the device looks what to report
    inline static const QString kSerial = QStringLiteral("00042");
    inline static const QString kPassword = QStringLiteral("1234");

    /// The demo's device of the model (DvcModel), serial kSerial, password kPassword.
    static std::shared_ptr<TSimDevice> MakeDevice(int DvcType);

    /// Reports to the device every kTickMs until the object goes; needs the event loop's thread.
    explicit TDemoEvents(std::shared_ptr<TSimDevice> Device, QObject *Parent = nullptr);

    /// One look at the device, as the timer takes it.
    void Tick();

private:
    void reportDetection(int Mode);
    void reportWiFiLevels();
    void addJournalRecord();

    std::shared_ptr<TSimDevice> Sim;
    QTimer Timer;
    int Ticks = 0;
    int LastMode = TSimDevice::ModeNone;
    int TicksInMode = 0;
};
