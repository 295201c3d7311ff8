#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The monitoring replies the binding and sensor forms read. Pure functions: a reply that
// does not read in full is refused as a whole, so nothing is shown or bound from half a line.

/// A detected key, card, fob or radio sensor ("D", "W", "T", "S").
struct TDetection {
    QString Kind;
    QString Id;         ///< key, card or fob code; the sensor's decimal serial for "S"
    QString Owner;      ///< "N", or the user or zone number holding the identifier
    uint SensorType = 0;///< "S" only
};

/// Reads "kind identifier owner" (plus the sensor model for "S"). False for an unknown kind,
/// a missing or extra field, an owner that is neither "N" nor a number, and for "S" a
/// serial or model that is not a number.
bool ParseDetection(const QString &Answer, TDetection &D);

/// Whether the owner names a holder other than `Number` (compared as numbers, so "005"
/// is user 5).
bool IsOtherHolder(const QString &Owner, const QString &Number);

/// A radio sensor's status message ("P zone,type,version,signal,serial,status,battery,
/// mode,options...").
struct TSensorStatus {
    uint Zone = 0;
    uint Type = 0;
    QString Version;
    int Signal = 0;
    uint Serial = 0;
    uint Status = 0;
    uint BatteryMv = 0;
    uint ModeFlags = 0;
    QList<int> Options; ///< one byte each
};

/// More option bytes than any sensor has; a longer message is not a status message.
constexpr int kMaxSensorOptions = 32;

/// Reads a status message. False for another reply, fewer than eight elements, an element
/// that is not a number of its kind, an option that is not a byte, or too many options.
bool ParseSensorStatus(const QString &Answer, TSensorStatus &S);

/// The codes of the thermo sensors not bound to a slot, in the order of a "TS" reply.
/// Entries that do not read (no status, a code that is not a 64-bit number) are skipped.
QStringList UnboundThermoCodes(const QString &Answer);
/// More sensors than a 1-Wire line of a device carries; the rest are not listed.
constexpr int kMaxThermoSensors = 64;
