#pragma once

#include <QMetaType>
#include <QString>

/// What reading a written row back showed.
enum class TWriteCheck : int {
    /// The device confirmed it and nothing was read back: a change that is no value of a
    /// row (a binding, a network), a write of the same row followed before it could be read
    /// back, or a record of an older program.
    Confirmed = 0,
    Verified = 1,   ///< read back: the device holds what was written
    Mismatch = 2,   ///< read back: the device holds another value (`DeviceValue`)
    Unverified = 3, ///< confirmed, but the device would not give the value back
};

/// One write the device confirmed: the parameter's command name with its instance, and the
/// value it held before and holds now, in model form. A secret (a password, a bound key)
/// comes with its values empty.
struct TParamChange {
    QString Cmd;
    QString OldValue;
    QString NewValue;
    bool OldKnown = false; ///< the value before was read or written in this session
    bool Secret = false;
    TWriteCheck Check = TWriteCheck::Confirmed;
    QString DeviceValue; ///< what the read-back found, for a mismatch of a value that is no secret
    int Error = 0;       ///< why the read-back failed, when unverified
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
