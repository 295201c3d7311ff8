#pragma once

#include <QString>
#include <QtGlobal>

// The fixed tables that turn the codes carried in the shared records into the texts the
// user sees. Nothing else in the program gives a code its words.

/// Russian full name of a device model ("УОО Рамсел"), or the unknown-device text.
QString DeviceFullName(unsigned DvcType);

/// A device as the installer names it: the full name and, when known, its serial number
/// ("УОО Пелкан № 00042").
QString DeviceNumberedName(unsigned DvcType, const QString &Number);

/// Latin model name ("Ramsel"), as devices name themselves; "Unknown" for other codes.
QString DeviceLatinName(unsigned DvcType);

/// Device model from an identity reply such as "Pelkan 1.23": the first word, compared
/// case-sensitively with the Latin names; 0 when not recognised. `Second`, when given,
/// receives the second word (empty when there is none).
int DeviceTypeFromName(const QString &Text, QString *Second = nullptr);

/// Text of a link kind (TDvcLink); empty for other codes.
QString LinkName(int Link);

/// Name of a radio sensor model reported by a device.
QString RadioSensorName(unsigned Model);

/// Radio sensor serial number as shown: 1230045 gives "123-0045".
QString SensorSerialText(unsigned Number);

/// Thermo sensor: family prefix from the lowest byte of the 1-Wire ROM code, then the
/// 48-bit serial number as 12 upper-case hex digits. The CRC byte is not shown.
QString ThermoSensorName(quint64 RomCode);

/// Text of a device error (1-24) or link error (100-107); empty for 0.
QString ErrorText(unsigned Error);
