#pragma once

#include <QString>

// The device models' names: how devices name themselves in their identity reply, which the
// link reads to recognise a model, and how the program calls them.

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
