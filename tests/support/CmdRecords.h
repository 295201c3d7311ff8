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

/// A command record as a link hands it back.
inline TCmdData result(const QString &Cmd, const QString &Answer, int Error = 0)
{
    TCmdData C(Cmd);
    C.Answer = Answer;
    C.Error = Error;
    return C;
}

/// A monitoring poll's answer as the link hands it back, with the mode it was polled in.
inline TCmdData pollResult(const QString &Answer, qint32 Mode)
{
    TCmdData C(QStringLiteral("GR"));
    C.Number = Mode;
    C.Answer = Answer;
    return C;
}
