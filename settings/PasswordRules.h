#pragma once

#include "link/DvcSelInfo.h"

#include <QString>

// Which devices are connected with the installer password, and the key a remembered one is
// kept under. The selection screen and the batch modes follow the same rules.

/// Whether a device type is connected with the installer password.
bool NeedsPassword(int DvcType);

/// The device key its remembered password is kept under: "<type>-<serial>".
QString PasswordKey(const TDvcSelInfo &DI);
