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

/// A completed record as a link hands it back: the answer of a command (or of a monitoring
/// poll, with its mode in `Number`).
inline TCmdData result(const QString &Cmd, const QString &Answer, qint32 Number = 0)
{
    TCmdData C(Cmd);
    C.Number = Number;
    C.Answer = Answer;
    return C;
}
