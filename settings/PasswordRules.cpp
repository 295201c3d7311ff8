/*
 * Tests a device type against three fixed models and joins type and serial into keys.
 */
#include "settings/PasswordRules.h"

#include "link/LinkTypes.h"

bool NeedsPassword(int DvcType)
{
    return DvcType == DvcModel::Ramsel || DvcType == DvcModel::NembaIII || DvcType == DvcModel::Pelkan;
}

QString PasswordKey(const TDvcSelInfo &DI)
{
    return QStringLiteral("%1-").arg(DI.DvcType) + DI.Number;
}
