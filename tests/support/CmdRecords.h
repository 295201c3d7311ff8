#pragma once

#include "link/CmdData.h"

#include <QString>

/// A command record as a screen or the model would send it.
inline TCmdData cmd(const QString &Cmd, const QString &Prm = QString(), const QString &Value = QString())
{
    TCmdData C(Cmd, Prm);
    C.Value = Value;
    return C;
}
