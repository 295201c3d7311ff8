#pragma once

#include <QMetaType>
#include <QString>

/// One write the device confirmed: the parameter's command name with its instance, and the
/// value it held before and holds now, in model form. A secret (a password, a bound key)
/// comes with both values empty.
struct TParamChange {
    QString Cmd;
    QString OldValue;
    QString NewValue;
    bool OldKnown = false; ///< the value before was read or written in this session
    bool Secret = false;
};

Q_DECLARE_METATYPE(TParamChange)

/// Names under which changes that are no row of the parameter tree are kept: what a command
/// other than a parameter write changed on the device.
namespace ChangeName {
/// The options of the radio sensor of a zone ("MA-3"); its values are the options as read
/// ("Мощность: -3дБ").
inline const QString SensorPrefix = QStringLiteral("MA-");
/// The device's stored WiFi networks were cleared.
inline const QString WiFiCleared = QStringLiteral("NC");
/// WPS was started on the device.
inline const QString WpsStarted = QStringLiteral("NW");
/// The device was told to join a network; the value is the network's name, never its key.
inline const QString WiFiJoined = QStringLiteral("WFI");

inline QString SensorOptions(const QString &Zone)
{
    return SensorPrefix + Zone;
}
} // namespace ChangeName
