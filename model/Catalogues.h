#pragma once

#include "link/DeviceNames.h"

#include <QString>
#include <QtGlobal>

struct TPortFault;

// The fixed tables that turn the codes carried in the shared records into the texts the
// user sees. Nothing else in the program gives a code its words; the device models' names
// are the link's (link/DeviceNames.h), which reads them in identity replies.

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

/// What the user is told of a serial port that could not be opened, with the port's name
/// and what to do about it; plain text.
QString PortFaultText(const TPortFault &Fault);
